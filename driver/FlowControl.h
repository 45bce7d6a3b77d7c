#pragma once

#include <QtGlobal>

#include "hrv2100_export.h"

// Software flow control of the database image download: the instrument is paused (XOFF) when the characters
// waiting near the receive buffer's 10000, and resumed (XON) once most of them are read.
namespace FlowControl {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr qint64 kPauseAbove = 9000;
constexpr qint64 kResumeBelow = 3000;

enum class Action { None, Pause, Resume };

// What to send, given whether the instrument is paused and how many characters are waiting.
HRV2100_EXPORT Action next(bool paused, qint64 waiting);

}  // namespace FlowControl
