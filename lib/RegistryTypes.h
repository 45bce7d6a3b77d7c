#pragma once

#include <QtGlobal>

// Public enumerations of the settings store; names and values are part of its interface.
// The root-key names are macros in <windows.h>: keep that header out of files that include this one.

enum CHOICE : qint32 { CHOICE_DO = 0, CHOICE_DONT = 1, CHOICE_USE_DEFAULT = 2 };

// Bits of an operation's outcome; 3 (both bits) is the usual "value read, written or deleted".
enum REG_RESULT : qint32 {
    RES_KEY_ACCESS_SUCCESS = 1,
    RES_KEY_READ_WRITE_SUCCESS = 2,
    RES_KEY_DELETE_SUCCESS = 3,
};

enum REG_ROOT_KEY : qint32 {
    HKEY_CLASSES_ROOT = -2147483647 - 1,
    HKEY_CURRENT_USER = -2147483647,
    HKEY_LOCAL_MACHINE = -2147483646,
    HKEY_USERS = -2147483645,
    HKEY_PERFORMANCE_DATA = -2147483644,
    HKEY_CURRENT_CONFIG = -2147483643,
    HKEY_DYN_DATA = -2147483642,
};

enum REG_OPTION : qint32 {
    REG_OPTION_NON_VOLATILE = 0,
    REG_OPTION_VOLATILE = 1,
    REG_OPTION_CREATE_LINK = 2,
    REG_OPTION_BACKUP_RESTORE = 4,
    REG_USE_DEFAULT = 5,
};

enum REG_SECURITY_TYPE : qint32 {
    KEY_USE_DEFAULT = -1,
    KEY_QUERY_VALUE = 1,
    KEY_SET_VALUE = 2,
    KEY_CREATE_SUB_KEY = 4,
    KEY_WRITE = 6,
    KEY_ENUMERATE_SUB_KEYS = 8,
    KEY_NOTIFY = 16,
    KEY_READ = 25,
    KEY_EXECUTE = 25,
    KEY_CREATE_LINK = 32,
    KEY_ALL_ACCESS = 983103,
    KEY_SYNCHRONIZE = 1048576,
    KEY_STANDARD_RIGHTS_ALL = 2031616,
};

enum REG_VALUE_TYPE : qint32 { REG_SZ = 1, REG_DWORD = 4 };
