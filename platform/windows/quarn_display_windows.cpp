// Windows: every session has its desktop to show a window on.

#include "platform/quarn_display.h"

namespace quarn {

std::string NoDisplayReason() {
    return {};
}

}  // namespace quarn
