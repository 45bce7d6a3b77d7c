/*
 * Builds the shell's version from the three version macros of LumoraVersion.h.
 */
#include "ShellVersion.h"

#include "LumoraVersion.h"

AppVersion ShellVersion() { return {LUMORA_VERSION_MAJOR, LUMORA_VERSION_MINOR, LUMORA_VERSION_REVISION}; }
