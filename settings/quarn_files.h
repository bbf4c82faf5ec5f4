#pragma once
// Small text files beside the executable: lines ending in CR LF, every step checked.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quarn {

// Creates or truncates path and writes each line followed by CR LF. The first failing step
// raises std::system_error with errno; a file created before the failure may stay behind.
void WriteTextLines(const std::string& path, std::initializer_list<std::string_view> lines);

// The file name without its folder.
std::string_view FileNameOf(std::string_view path);

}  // namespace quarn
