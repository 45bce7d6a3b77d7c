#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#endif

// A disk that fills up, for this process only: while it lives, no file of the process may grow past
// `bytes`; a write beyond fails with "File too large" as one on a full disk fails with "No space left".
// Creating files and renaming them still work.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
#ifdef Q_OS_UNIX
        // The signal would end the process; without it the write reports its error.
        mOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        mActive = ::getrlimit(RLIMIT_FSIZE, &mOld) == 0;
        if (!mActive) return;
        struct rlimit limit = mOld;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        if (mOld.rlim_max != RLIM_INFINITY && limit.rlim_cur > mOld.rlim_max) limit.rlim_cur = mOld.rlim_max;
        mActive = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit() {
#ifdef Q_OS_UNIX
        if (mActive) ::setrlimit(RLIMIT_FSIZE, &mOld);
        ::signal(SIGXFSZ, mOldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False where the limit cannot be set (then the test skips).
    bool active() const { return mActive; }

private:
    bool mActive = false;
#ifdef Q_OS_UNIX
    struct rlimit mOld {};
    void (*mOldHandler)(int) = nullptr;
#endif
};
