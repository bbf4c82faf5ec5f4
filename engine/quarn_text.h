#pragma once
// Fixed-capacity text: the engine hands out texts without touching the heap.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

template <std::size_t Limit>
class BoundedText {
public:
    constexpr BoundedText() = default;
    constexpr explicit BoundedText(std::string_view text) { Append(text); }

    // Characters beyond the limit are dropped: every field has a fixed size.
    constexpr BoundedText& Append(std::string_view text) {
        const std::size_t room = Limit - size_;
        const std::size_t n = std::min(room, text.size());
        std::copy_n(text.data(), n, data_ + size_);
        size_ += n;
        data_[size_] = '\0';
        return *this;
    }

    constexpr std::string_view view() const { return {data_, size_}; }
    constexpr std::size_t size() const { return size_; }
    static constexpr std::size_t limit() { return Limit; }
    std::string str() const { return std::string(view()); }

    friend constexpr bool operator==(const BoundedText& a, std::string_view b) {
        return a.view() == b;
    }

private:
    char data_[Limit + 1] = {};
    std::size_t size_ = 0;
};

// Decimal digits of a number in a small buffer: no heap.
class DecimalText {
public:
    explicit DecimalText(long value) {
        size_ = std::to_chars(buf_, buf_ + sizeof buf_, value).ptr - buf_;
    }
    std::string_view view() const { return {buf_, static_cast<std::size_t>(size_)}; }

private:
    char buf_[24] = {};
    std::ptrdiff_t size_ = 0;
};

// Table texts are code page 437 bytes (one word carries 0x82, e acute); the windows show UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace quarn
