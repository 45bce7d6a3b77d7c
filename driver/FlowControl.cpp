/*
 * Pauses above 9000 and resumes below 3000 waiting characters; anything between leaves the state
 * unchanged.
 */
#include "FlowControl.h"

FlowControl::Action FlowControl::next(bool paused, qint64 waiting) {
    if (paused && waiting < kResumeBelow) return Action::Resume;
    if (!paused && waiting > kPauseAbove) return Action::Pause;
    return Action::None;
}
