#pragma once

#include "AppVersion.h"

// The shell's own version: the tool set's.
AppVersion ShellVersion();
