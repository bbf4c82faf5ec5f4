#pragma once
// Windows: a RIFF waveform held in memory, played by the system (PlaySoundW with SND_MEMORY and
// SND_ASYNC). No Qt here; the program's SoundPlayer hands its bytes to this player.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quarn {

// PlaySoundW's signature; tests pass one that records, the program the system's own.
using PlaySoundCall = std::function<BOOL(LPCWSTR sound, HMODULE module, DWORD flags)>;

class MemoryWavePlayer {
public:
    // PlaySoundW from winmm when call is empty.
    explicit MemoryWavePlayer(PlaySoundCall call = {});
    MemoryWavePlayer(const MemoryWavePlayer&) = delete;
    MemoryWavePlayer& operator=(const MemoryWavePlayer&) = delete;
    // Stops a sound still playing before its bytes go.
    ~MemoryWavePlayer();

    // Starts the waveform from its beginning and returns at once; a sound still playing is
    // stopped first. A refusal (no sound device, bytes that are no waveform) is not reported:
    // the program goes on without sound and never plays the system's default sound instead.
    void Play(std::vector<std::uint8_t> wave);
    // Ends a sound still playing.
    void Stop();

private:
    PlaySoundCall call_;
    // Read by the system while it plays: kept until the sound is stopped.
    std::vector<std::uint8_t> playing_;
};

}  // namespace quarn
