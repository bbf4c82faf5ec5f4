#include "platform/quarn_fonts.h"

namespace quarn {

// Qt takes Windows's fonts from the system itself: there is no configuration to read ahead.
struct FontsReadAhead::Reader {};

FontsReadAhead::FontsReadAhead() = default;
FontsReadAhead::~FontsReadAhead() = default;
void FontsReadAhead::Wait() {}

}  // namespace quarn
