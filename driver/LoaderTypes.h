#pragma once

#include <QByteArray>
#include <QtGlobal>

// Public enumerations of the firmware loader; values are part of its interface.

enum FILE_TYPE : qint32 {
    FT_UNKNOWN = 0,
    FT_HEX = 1,  // S-record text, ".a20"
    FT_BIN = 2,  // binary with header and checksum, ".fwb"
};

enum DOWNLOAD_STATUS : qint32 {
    DLST_CHECK_FILE = 0,
    DLST_INIT_MONITOR = 1,
    DLST_ERASE_FLASH = 2,
    DLST_INIT_DOWNLOAD = 3,
    DLST_DOWNLOAD = 4,
    DLST_CHECK_FLASH = 5,
    DLST_COMPLETE = 6,
    DLST_FAILED = 7,
};

enum DOWNLOAD_ERROR : qint32 {
    DLES_NO_ERROR = 0,
    DLES_FILE_NOT_FOUND = 1,
    DLES_INVALID_FILE = 2,
    DLES_FBL_NOT_SUPPORTED = 3,
    DLES_FLASH_NOT_ERASED = 4,
    DLES_COMMUNICATION_ERROR = 5,
};

// Brings a generation-2 boot loader back in step wherever a cut-off download or bytes at the wrong speed left
// it: erased bytes complete a block without changing the flash (programming only clears bits) and fill any
// arguments, the zero ends a display text, XON releases a line held by an XOFF that stray data sent, and the
// terminator ends whatever line the rest began. The loader then answers with its prompt, which the caller
// discards.
inline const QByteArray kLoaderResync = QByteArray(16, '\xFF') + QByteArray(1, '\0') + '\x11' + '\r';
