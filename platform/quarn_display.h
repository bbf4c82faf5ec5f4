#pragma once
// Whether a window can be shown at all. Asked before the application object is made: without a
// display Qt would abort the process.

#include <string>

namespace quarn {

// Empty when a display (Wayland or X11) answers, or when the platform chosen through
// QT_QPA_PLATFORM needs none (offscreen); otherwise one line saying what is missing.
std::string NoDisplayReason();

}  // namespace quarn
