/*
 * Finds the samples in a RIFF/WAVE byte array and checks that they are plain 8-bit or 16-bit PCM.
 * ParseWave walks the chunks in order, takes the format from "fmt " and returns at the first
 * "data" chunk after it. The result holds only an offset and a size, so the caller must keep the
 * bytes.
 */
#include "platform/quarn_wave.h"

#include <algorithm>
#include <cstring>

namespace quarn {

namespace {

constexpr std::uint16_t FormatPcm = 1;
// Far beyond any real waveform; keeps the sound server from refusing the stream.
constexpr std::uint16_t MaxChannels = 32;
constexpr std::uint32_t MaxSampleRate = 384000;

std::uint16_t Read16(const QByteArray& bytes, qsizetype at) {
    // Unsigned, so that bytes from 0x80 up are not sign-extended: 44 AC reads as 0xAC44, 44100.
    // The caller checks the bounds.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Read32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool IdIs(const QByteArray& bytes, qsizetype at, const char (&id)[5]) {
    return std::memcmp(bytes.constData() + at, id, 4) == 0;
}

}  // namespace

std::optional<WaveFormat> ParseWave(const QByteArray& wave) {
    const qsizetype size = wave.size();
    if (size < 12 || !IdIs(wave, 0, "RIFF") || !IdIs(wave, 8, "WAVE")) {
        return std::nullopt;
    }
    // The RIFF length may overstate a cut-off file; the bytes at hand are the limit.
    const qint64 end = std::min<qint64>(size, qint64{8} + Read32(wave, 4));

    std::optional<WaveFormat> format;
    // 64 bits, since a chunk size near 4 GiB would overflow a 32-bit position.
    qint64 at = 12;
    while (at + 8 <= end) {
        const qint64 chunkSize = Read32(wave, at + 4);
        const qint64 body = at + 8;
        if (IdIs(wave, at, "fmt ")) {
            if (chunkSize < 16 || body + 16 > end) {
                return std::nullopt;
            }
            WaveFormat f;
            const std::uint16_t tag = Read16(wave, body);
            f.channels = Read16(wave, body + 2);
            f.sampleRate = Read32(wave, body + 4);
            const std::uint16_t blockAlign = Read16(wave, body + 12);
            f.bitsPerSample = Read16(wave, body + 14);
            // The block size must agree with the other fields: 16-bit stereo needs 4. These checks
            // also keep the frame size below from being zero.
            if (tag != FormatPcm || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
                f.channels == 0 || f.channels > MaxChannels || f.sampleRate == 0 ||
                f.sampleRate > MaxSampleRate || blockAlign != f.channels * f.bitsPerSample / 8) {
                return std::nullopt;
            }
            format = f;
        } else if (IdIs(wave, at, "data")) {
            if (!format) {
                return std::nullopt;  // samples before their format
            }
            const qint64 frame = format->channels * format->bitsPerSample / 8;
            const qint64 available = std::min<qint64>(chunkSize, end - body);
            format->dataOffset = static_cast<qsizetype>(body);
            // Whole frames only: 4103 bytes of 16-bit stereo give 4100. An empty chunk gives size
            // 0, not nullopt.
            format->dataSize = static_cast<qsizetype>(available - available % frame);
            return format;
        }
        at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even lengths
    }
    return std::nullopt;
}

}  // namespace quarn
