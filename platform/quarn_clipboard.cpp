#include "platform/quarn_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quarn {

bool PutOnClipboard(const QString& text) {
    const bool wayland =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
    if (!wayland || QGuiApplication::focusWindow() != nullptr) {
        QGuiApplication::clipboard()->setText(text);
        return true;
    }
    return PutOnClipboardFromOutside(text);
}

}  // namespace quarn
