#include "engine/quarn_quarn.h"

#include "engine/quarn_date.h"
#include "engine/quarn_quarn_detail.h"

namespace quarn {

namespace detail {

EngineState Engine;

bool TakeMoment(std::int8_t zone, std::uint8_t flavor, bool clockChoice) {
    Engine.zone = zone;
    Engine.flavor = flavor;
    const Moment moment = clockChoice ? ReadLocalClock() : SuppliedMoment;
    Engine.localHour = moment.hour;
    Engine.localMinute = moment.minute;
    Engine.localSecond = moment.second;
    const bool timeOfDay = moment.hour < 24 && moment.minute < 60 && moment.second < 60;
    Engine.utcHour = timeOfDay ? static_cast<std::uint16_t>(ComputeUtcHour(zone, moment.hour)) : 0;
    const Split split =
        timeOfDay ? SplitErisian(CountMinutes(Engine.utcHour, moment.minute), moment.second)
                  : Split{};
    Engine.thud = split.thud;
    Engine.resultHour = static_cast<std::uint16_t>(split.hour);
    Engine.resultMinute = static_cast<std::uint16_t>(split.minute);
    Engine.resultSecond = static_cast<std::uint16_t>(split.second);
    return timeOfDay;
}

}  // namespace detail

void ComputeErisianTime(ErisianTime& result, std::int8_t zone, std::uint8_t flavor,
                        bool clockChoice) {
    // A bad flavor or zone is reported before anything is read or stored.
    if (flavor != SupportedFlavor || !ZoneInRange(zone)) {
        result = ErisianTime{};
        return;
    }
    result.Valid = detail::TakeMoment(zone, flavor, clockChoice);
    result.Thud = detail::Engine.thud;
    result.Hour = detail::Engine.resultHour;
    result.Minute = detail::Engine.resultMinute;
    result.Second = detail::Engine.resultSecond;
}

BoundedText<112> FormatErisianTime(std::int8_t zone, std::uint8_t flavor, bool clockChoice) {
    BoundedText<112> text;
    if (flavor != SupportedFlavor) {
        text.Append("Unsupported flavor (").Append(DecimalText(flavor).view()).Append(")");
        return text;
    }
    if (!ZoneInRange(zone)) {
        text.Append("Invalid time zone (").Append(DecimalText(zone).view()).Append(")");
        return text;
    }
    ErisianTime time;
    ComputeErisianTime(time, zone, flavor, clockChoice);
    if (!time.Valid) {
        text.Append("Invalid time of day");
        return text;
    }
    text.Append(ErisianTimeLine(time, flavor).view()).Append(time.Thud ? " (THUD!)" : " (no thud)");
    return text;
}

BoundedText<32> ErisianTimeLine(const ErisianTime& time, std::uint8_t flavor) {
    BoundedText<32> text;
    text.Append(DecimalText(time.Hour).view())
        .Append(":")
        .Append(PadTwoDigits(DecimalText(time.Minute).view()).view())
        .Append(":")
        .Append(PadTwoDigits(DecimalText(time.Second).view()).view())
        .Append(" (")
        .Append(DecimalText(flavor).view())
        .Append(")");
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
