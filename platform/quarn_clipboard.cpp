#include "platform/quarn_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quarn {

bool PutOnClipboard(const QString& text) {
    const bool wayland =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
    if (!wayland) {
        QGuiApplication::clipboard()->setText(text);
        return true;
    }
    // Data-control first, where the compositor offers it: it takes the text with or without
    // the focus, so a command from the tray cannot race the compositor's news of a lost focus.
    if (PutOnClipboardFromOutside(text))
        return true;
    if (QGuiApplication::focusWindow() == nullptr)
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

}  // namespace quarn
