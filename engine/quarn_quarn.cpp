/*
 * Turns a local time of day into Erisian time and lays it out as text. ComputeErisianTime does the
 * arithmetic and reports bad input as an invalid record, which the text functions then print or
 * replace with a message. Texts are returned by value in fixed-size buffers, and no state is kept
 * between calls.
 */
#include "engine/quarn_quarn.h"

namespace quarn {

ErisianTime ComputeErisianTime(const Moment& moment, std::int8_t zone, std::uint8_t flavor) {
    const bool timeOfDay = moment.hour < 24 && moment.minute < 60 && moment.second < 60;
    if (flavor != SupportedFlavor || !ZoneInRange(zone) || !timeOfDay) {
        return ErisianTime{};
    }
    // For 12:30:25 in zone 1 the UTC time is 11:30, 367 minutes after 05:23. That is 252 past
    // LastThudMinute, so hour 252 / 5 + 1 = 51, minute 2 and second 25 / 12 = 2.
    const Split split =
        SplitErisian(CountMinutes(ComputeUtcHour(zone, moment.hour), moment.minute), moment.second);
    return {true, split.thud, split.hour, split.minute, split.second};
}

BoundedText<112> FormatErisianTime(const Moment& moment, std::int8_t zone, std::uint8_t flavor) {
    BoundedText<112> text;
    if (flavor != SupportedFlavor) {
        text.Append("Unsupported flavor (").Append(DecimalText(flavor).view()).Append(")");
        return text;
    }
    if (!ZoneInRange(zone)) {
        text.Append("Invalid time zone (").Append(DecimalText(zone).view()).Append(")");
        return text;
    }
    const ErisianTime time = ComputeErisianTime(moment, zone, flavor);
    // Flavor and zone were ruled out above, so only a bad time of day can be left.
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

BoundedText<48> WindowTimeLine(const ErisianTime& time, std::uint8_t flavor) {
    BoundedText<48> line(" ");
    return time.Valid ? line.Append(ErisianTimeLine(time, flavor).view())
                      : line.Append(TimeErrorText);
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
