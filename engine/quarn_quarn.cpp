#include "engine/quarn_quarn.h"

#include <charconv>

#include "engine/quarn_date.h"
#include "engine/quarn_quarn_detail.h"

namespace quarn {

namespace detail {

EngineState Engine;

void TakeMoment(std::int8_t zone, std::uint8_t flavor, bool clockChoice) {
    Engine.zone = zone;
    Engine.flavor = flavor;
    const Moment moment = clockChoice ? ReadLocalClock() : SuppliedMoment;
    Engine.localHour = moment.hour;
    Engine.localMinute = moment.minute;
    Engine.localSecond = moment.second;
    Engine.utcHour = static_cast<std::uint16_t>(ComputeUtcHour(zone, moment.hour));
    const Split split = SplitErisian(CountMinutes(Engine.utcHour, moment.minute), moment.second);
    Engine.thud = split.thud;
    Engine.resultHour = static_cast<std::uint16_t>(split.hour);
    Engine.resultMinute = static_cast<std::uint16_t>(split.minute);
    Engine.resultSecond = static_cast<std::uint16_t>(split.second);
}

}  // namespace detail

namespace {

constexpr std::uint8_t SupportedFlavor = 1;

// Decimal digits of a number in a small buffer: no heap.
class Decimal {
public:
    explicit Decimal(long value) {
        size_ = std::to_chars(buf_, buf_ + sizeof buf_, value).ptr - buf_;
    }
    std::string_view view() const { return {buf_, static_cast<std::size_t>(size_)}; }

private:
    char buf_[24] = {};
    std::ptrdiff_t size_ = 0;
};

}  // namespace

void ComputeErisianTime(ErisianTime& result, std::int8_t zone, std::uint8_t flavor,
                        bool clockChoice) {
    // A bad flavor or zone is reported before anything is read or stored.
    if (flavor != SupportedFlavor || !detail::ZoneInRange(zone)) {
        result = ErisianTime{};
        return;
    }
    detail::TakeMoment(zone, flavor, clockChoice);
    result.Valid = true;
    result.Thud = detail::Engine.thud;
    result.Hour = detail::Engine.resultHour;
    result.Minute = detail::Engine.resultMinute;
    result.Second = detail::Engine.resultSecond;
}

BoundedText<112> FormatErisianTime(std::int8_t zone, std::uint8_t flavor, bool clockChoice) {
    BoundedText<112> text;
    if (flavor != SupportedFlavor) {
        text.Append("Unsupported flavor (").Append(Decimal(flavor).view()).Append(")");
        return text;
    }
    if (!detail::ZoneInRange(zone)) {
        text.Append("Invalid time zone (").Append(Decimal(zone).view()).Append(")");
        return text;
    }
    detail::TakeMoment(zone, flavor, clockChoice);
    const detail::EngineState& e = detail::Engine;
    text.Append(Decimal(e.resultHour).view())
        .Append(":")
        .Append(PadTwoDigits(Decimal(e.resultMinute).view()).view())
        .Append(":")
        .Append(PadTwoDigits(Decimal(e.resultSecond).view()).view())
        .Append(" (")
        .Append(Decimal(flavor).view())
        .Append(")")
        .Append(e.thud ? " (THUD!)" : " (no thud)");
    return text;
}

BoundedText<6> PadTwoDigits(std::string_view text) {
    BoundedText<6> padded;
    if (text.size() < 2) {
        padded.Append("0");
    }
    padded.Append(text);
    return padded;
}

}  // namespace quarn
