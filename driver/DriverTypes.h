#pragma once

#include <QtGlobal>

// Public enumerations of the instrument driver; values are part of its interface.

enum RESPONSE : qint32 {
    RSP_NO_FIRMWARE = -4,
    RSP_TIMEOUT = -3,
    RSP_PORT_NOT_OPEN = -2,
    RSP_UNKNOWN_CODE = -1,
    RSP_OK = 0,
    RSP_SYNTAX_ERROR = 1,
    RSP_RANGE_INVALID = 4,
    RSP_PROTOCOL = 7,
};

enum OPEN_STATUS : qint32 {
    OPS_OK = 0,
    OPS_COMMUNICATION_ERROR = 1,
    OPS_WRONG_FIRMWARE = 2,
    OPS_NO_FIRMWARE = 3,
};

enum BAD_FIRMWARE_REASON : qint32 {
    FW_NONE = 0,
    FW_OK = 1,
    FW_BETA = 2,
    FW_OUT_DATED = 3,
};

enum COM_PARITY : qint32 { CPR_NONE = 0, CPR_EVEN = 1, CPR_ODD = 2, CPR_MARK = 3, CPR_SPACE = 4 };

enum COM_DATABITS : qint32 { CDB_4 = 4, CDB_5 = 5, CDB_6 = 6, CDB_7 = 7, CDB_8 = 8 };

// One and a half and two stop bits share one value on the wire settings.
enum COM_STOPBITS : qint32 { CSB_1 = 1, CSB_15 = 2, CSB_2 = 2 };

enum COM_HANDSHAKING : qint32 {
    CHS_NONE = 0,
    CHS_XONXOFF = 1,
    CHS_HARDWARE = 2,
    CHS_BOTH = 3,
    CHS_DEFAULT = 4,
};

enum COM_TERMINATION : qint32 { CMT_LF = 10, CMT_CR = 13 };

enum DRIVER_INFO : qint32 {
    _DRI_MODULE_CODE = -1,
    DRI_DRIVER_NAME = 0,
    DRI_DEVICE_NAME = 1,
    DRI_VERSION = 2,
    DRI_COPYRIGHT = 3,
    DRI_FIRMWARE = 4,
};
