#pragma once
// Windows's wide-character calls on Quarn's UTF-8 text, and the system's wording of its error
// codes.

#include <string>
#include <string_view>

namespace quarn {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// FormatMessageW's text for a GetLastError() or registry code, in UTF-8 and without the line
// break the system ends it with; "Error N" when the system has none.
std::string SystemText(unsigned long code);

}  // namespace quarn
