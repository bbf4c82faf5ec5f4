// Windows: no Wayland compositor to ask; every copy goes through Qt's clipboard.

#include "platform/quarn_clipboard.h"

namespace quarn {

bool PutOnClipboardFromOutside(const QString& text) {
    static_cast<void>(text);
    return false;
}

}  // namespace quarn
