// Windows: the waveform player on PlaySoundW. Its calls are recorded through the player's
// seam; the system's own call runs with Wine's sound drivers turned off, so no device exists.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/windows/quarn_winsound.h"

namespace quarn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A RIFF waveform: 8-bit mono at 8000 Hz, samples tenths of a second long.
Bytes Wave(std::size_t samples, std::uint8_t level) {
    auto put32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [](Bytes& b, std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, static_cast<std::uint32_t>(36 + samples));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);     // PCM
    put16(b, 1);     // mono
    put32(b, 8000);  // samples a second
    put32(b, 8000);  // bytes a second
    put16(b, 1);     // block
    put16(b, 8);     // bits
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, static_cast<std::uint32_t>(samples));
    b.insert(b.end(), samples, level);
    return b;
}

struct Call {
    bool stop = false;  // a null sound
    DWORD flags = 0;
    Bytes wave;  // what the pointer showed at the call
};

// Records each call, reading a waveform's bytes while the call lasts as the system does.
struct Recorder {
    std::vector<Call> calls;
    BOOL answer = TRUE;

    PlaySoundCall Seam() {
        return [this](LPCWSTR sound, HMODULE, DWORD flags) {
            Call call;
            call.stop = sound == nullptr;
            call.flags = flags;
            if (sound != nullptr) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(sound);
                std::uint32_t riffLength = 0;
                std::memcpy(&riffLength, bytes + 4, 4);
                call.wave.assign(bytes, bytes + 8 + riffLength);
            }
            calls.push_back(call);
            return answer;
        };
    }
};

constexpr DWORD PlayFlags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT;

TEST(MemoryWavePlayer, PlaysTheBytesFromMemoryWithoutWaitingOrDefaultSound) {
    Recorder recorder;
    {
        MemoryWavePlayer player(recorder.Seam());
        player.Play(Wave(800, 0x90));
        ASSERT_EQ(recorder.calls.size(), 2u);
        EXPECT_TRUE(recorder.calls[0].stop);
        EXPECT_FALSE(recorder.calls[1].stop);
        EXPECT_EQ(recorder.calls[1].flags, PlayFlags);
        EXPECT_EQ(recorder.calls[1].wave, Wave(800, 0x90));
    }
    // Ending the player stops the sound, which still reads the bytes the player holds.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_TRUE(recorder.calls[2].stop);
    EXPECT_EQ(recorder.calls[2].flags, 0u);
}

TEST(MemoryWavePlayer, ANewSoundStopsTheOneStillPlaying) {
    Recorder recorder;
    MemoryWavePlayer player(recorder.Seam());
    player.Play(Wave(800, 0x90));
    player.Play(Wave(400, 0x70));
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_TRUE(recorder.calls[2].stop);
    EXPECT_EQ(recorder.calls[3].flags, PlayFlags);
    EXPECT_EQ(recorder.calls[3].wave, Wave(400, 0x70));
}

TEST(MemoryWavePlayer, ARefusalIsNotReportedAndTheNextSoundPlays) {
    Recorder recorder;
    recorder.answer = FALSE;  // no device
    MemoryWavePlayer player(recorder.Seam());
    EXPECT_NO_THROW(player.Play(Wave(800, 0x90)));
    recorder.answer = TRUE;
    player.Play(Wave(400, 0x70));
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[3].wave, Wave(400, 0x70));
}

TEST(MemoryWavePlayer, NoBytesOnlyStops) {
    Recorder recorder;
    MemoryWavePlayer player(recorder.Seam());
    player.Play(Wave(800, 0x90));
    player.Play({});
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_TRUE(recorder.calls[2].stop);
}

// The system's own PlaySoundW, where there is no sound device at all: the system refuses the
// waveform, the player says nothing, and every stop lets go of the bytes before they go.
TEST(MemoryWavePlayer, NoDeviceIsNoError) {
    ASSERT_EQ(::waveOutGetNumDevs(), 0u) << "this case needs a system without a sound device";
    const Bytes wave = Wave(8000, 0x90);
    ASSERT_FALSE(::PlaySoundW(reinterpret_cast<LPCWSTR>(wave.data()), nullptr,
                              SND_MEMORY | SND_SYNC | SND_NODEFAULT))
        << "played without a device";
    std::vector<bool> stops;
    {
        MemoryWavePlayer player([&stops](LPCWSTR sound, HMODULE module, DWORD flags) {
            const BOOL answer = ::PlaySoundW(sound, module, flags);
            if (sound == nullptr) {
                stops.push_back(answer != FALSE);
            }
            return answer;
        });
        EXPECT_NO_THROW(player.Play(wave));
        EXPECT_NO_THROW(player.Play(Wave(8000, 0x70)));
        EXPECT_NO_THROW(player.Play(Bytes(100, 7)));  // no waveform at all
    }
    EXPECT_EQ(stops, std::vector<bool>(4, true));
    // The default player, the one the program makes, on the same system.
    MemoryWavePlayer system;
    EXPECT_NO_THROW(system.Play(wave));
}

}  // namespace
}  // namespace quarn
