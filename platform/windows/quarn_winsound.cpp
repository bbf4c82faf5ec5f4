#include "platform/windows/quarn_winsound.h"

#include <mmsystem.h>

#include <utility>

namespace quarn {

MemoryWavePlayer::MemoryWavePlayer(PlaySoundCall call)
    : call_(call ? std::move(call) : PlaySoundCall(&::PlaySoundW)) {}

MemoryWavePlayer::~MemoryWavePlayer() {
    Stop();
}

void MemoryWavePlayer::Stop() {
    // A null sound stops the one playing; the call returns once the system has let go of it.
    call_(nullptr, nullptr, 0);
    playing_.clear();
}

void MemoryWavePlayer::Play(std::vector<std::uint8_t> wave) {
    Stop();
    if (wave.empty()) {
        return;
    }
    playing_ = std::move(wave);
    // SND_MEMORY: the pointer is the waveform itself, not a name.
    call_(reinterpret_cast<LPCWSTR>(playing_.data()), nullptr,
          SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace quarn
