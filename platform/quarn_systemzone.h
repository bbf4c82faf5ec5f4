#pragma once
// The system's zone: whether the system knows it (each system's form in its folder), and its
// hours at a chosen moment.

#include <cstdint>
#include <optional>

namespace quarn {

// Whether the zone the system names is one it knows: a zone it does not know would be taken
// for UTC without a word.
bool SystemKnowsZone();

// The system's zone in whole hours at a moment in seconds since 1970-01-01 UTC; none as for
// QuerySystemZone.
std::optional<std::int32_t> QuerySystemZoneAt(std::int64_t epochSeconds);

}  // namespace quarn
