#pragma once
// Whether a window can be shown at all: without a display Qt ends the process (qFatal) while the
// application object is made.

#include <string>

namespace quarn {

// Empty when a display (Wayland or X11) answers, or when the platform chosen through
// QT_QPA_PLATFORM needs none (offscreen); otherwise one line saying what is missing.
std::string NoDisplayReason();

// Made just before the application object, ended just after it. When Qt ends the process in
// between, this says what is missing in one line on stderr ("quarn: " and NoDisplayReason()) and
// ends it with status 1, never an abort; when a display answers after all, with Qt's own words.
// The display is asked only then, so a start that finds one opens it once. Qt's other messages
// of that time wait, and follow when this ends.
class NoDisplayExit {
public:
    NoDisplayExit();
    ~NoDisplayExit();
    void End();

    NoDisplayExit(const NoDisplayExit&) = delete;
    NoDisplayExit& operator=(const NoDisplayExit&) = delete;
};

}  // namespace quarn
