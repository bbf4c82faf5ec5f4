/*
 * Builds one-line JSON texts from strings and lists of strings. JsonObject appends each member to
 * a text that starts with an opening brace, and passes every name and value through JsonString.
 * JsonString walks its input with Utf8Length, which decides whether the next bytes are copied,
 * escaped or replaced.
 */
#include "cli/quarn_json.h"

#include <cstdint>

namespace quarn {

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        // A read past the end gives 0, which lies in no continuation range, so a sequence cut off
        // by the end of the text counts as malformed.
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
    };
    const unsigned first = byte(at);
    const auto follows = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF)
        return follows(at + 1) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        // The second byte alone rules out overlong forms (E0 80..9F) and surrogates (ED A0..BF).
        const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = first == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const unsigned low = first == 0xF0 ? 0x90 : 0x80;
        const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string JsonString(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // Skips a single byte, so decoding resumes at the next one: E2 82 41 gives two
        // replacements and then A.
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += Hex[c >> 4];
                    out += Hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

JsonObject& JsonObject::Add(std::string_view name, std::string_view value) {
    // A length of 1 means only the opening brace is there, so the first member gets no comma.
    if (text_.size() > 1)
        text_ += ',';
    text_ += JsonString(name) + ":" + JsonString(value);
    return *this;
}

JsonObject& JsonObject::AddList(std::string_view name,
                                const std::vector<std::string_view>& values) {
    if (text_.size() > 1)
        text_ += ',';
    text_ += JsonString(name) + ":[";
    // An empty list is written as [].
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text_ += ',';
        text_ += JsonString(values[i]);
    }
    text_ += ']';
    return *this;
}

}  // namespace quarn
