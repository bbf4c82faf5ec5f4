#pragma once
// The format of a RIFF waveform held in memory, as the sound player needs it.

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace quarn {

struct WaveFormat {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
    qsizetype dataOffset = 0;         // where the samples start in the file
    qsizetype dataSize = 0;           // whole frames only, never past the end of the file
};

// Reads the RIFF header: "fmt " then "data", other chunks skipped. Plays uncompressed PCM of
// 8 or 16 bits only; anything else, or a damaged header, gives no format.
std::optional<WaveFormat> ParseWave(const QByteArray& wave);

}  // namespace quarn
