// The stream's wake source on Windows: a plain sleep, at most a second, so that a change of the
// clock or the zone is still seen within a second.

#include <windows.h>

#include <algorithm>

#include "cli/stream_wake.h"

namespace quarn {

namespace {

class WindowsStreamWake final : public StreamWake {
public:
    Reason Wait(std::chrono::milliseconds delay) override {
        const auto capped = std::clamp<long long>(delay.count(), 1, 1000);
        ::Sleep(static_cast<DWORD>(capped));
        return Reason::Due;
    }
};

}  // namespace

std::unique_ptr<StreamWake> MakeStreamWake(int, const std::string&) {
    return std::make_unique<WindowsStreamWake>();
}

}  // namespace quarn
