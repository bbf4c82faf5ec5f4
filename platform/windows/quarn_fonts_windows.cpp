#include "platform/quarn_fonts.h"

namespace quarn {

// Qt takes Windows's fonts from the system itself: there is no configuration to read ahead.
FontsReadAhead::FontsReadAhead() = default;

}  // namespace quarn
