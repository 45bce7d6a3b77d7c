#pragma once

// Helpers shared by the files that implement CDriver.

#include <QString>

#include "CDriver.h"
#include "ErrorNumbers.h"

// Sets a busy flag for the length of one operation.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~BusyScope() { mFlag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& mFlag;
};

template <typename Work>
inline void CDriver::guarded(const char* operation, Work&& work) {
    try {
        work();
    } catch (const SerialPortError& e) {
        emit Error(e.number(), e.description(), QLatin1String(operation));
    } catch (const std::exception& e) {
        emit Error(kInternalError, QString::fromLocal8Bit(e.what()), QLatin1String(operation));
    } catch (...) {
        emit Error(kInternalError, QStringLiteral("Internal error"), QLatin1String(operation));
    }
}
