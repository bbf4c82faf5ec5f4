// Windows: the taskbar's notification area is always there; there is no D-Bus tray to wait for.

#include "platform/quarn_tray.h"

namespace quarn {

bool TrayWatcherReady() {
    return true;
}

void TrayIcon::WaitForWatcher() {}

}  // namespace quarn
