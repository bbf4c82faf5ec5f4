// Windows: the program's sound player on the system's own call (see quarn_winsound.h).

#include <vector>

#include "platform/quarn_platform.h"
#include "platform/windows/quarn_winsound.h"

namespace quarn {

namespace {

class WindowsSoundPlayer final : public SoundPlayer {
public:
    void Play(const QByteArray& wave) override {
        player_.Play(std::vector<std::uint8_t>(wave.cbegin(), wave.cend()));
    }
    void Stop() override { player_.Stop(); }

private:
    MemoryWavePlayer player_;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
    return std::make_unique<WindowsSoundPlayer>();
}

}  // namespace quarn
