#pragma once
// The few JSON texts the stream writes: strings and arrays of strings, one object per line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// text as a JSON string with its quotes. Quotes, backslashes and control characters are
// escaped; bytes that are not UTF-8 become U+FFFD, since JSON text is UTF-8.
std::string JsonString(std::string_view text);

// {"name":"value","list":["a","b"],...}, the members in the order added.
class JsonObject {
public:
    JsonObject& Add(std::string_view name, std::string_view value);
    JsonObject& AddList(std::string_view name, const std::vector<std::string_view>& values);
    std::string str() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

}  // namespace quarn
