#pragma once
// The clipboard a copy command fills. On Wayland a client may set the clipboard only while one of
// its windows has the keyboard focus; Quarn's copies go through the compositor's data-control
// protocol where it offers one (wlroots compositors such as sway, and KDE), so that a command
// from the tray works too, and through the focus elsewhere.

#include <QString>

namespace quarn {

// Puts text on the desktop's clipboard; false when the desktop takes none from Quarn now.
bool PutOnClipboard(const QString& text);

// On Wayland, with or without a window of Quarn's in focus: through the compositor's data-control
// protocol; false where it offers none. Each system's form (Linux: linux/).
bool PutOnClipboardFromOutside(const QString& text);

}  // namespace quarn
