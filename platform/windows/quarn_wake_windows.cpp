// Windows's wake source: the precise timer, woken at once by a change of the clock
// (WM_TIMECHANGE) or of the system's settings, the zone among them (WM_SETTINGCHANGE), and
// timed to the next change of the UTC offset (summer time).

#include <windows.h>

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

#include "platform/quarn_wake.h"
#include "platform/windows/quarn_hidden_window.h"

namespace quarn {

namespace {

using std::chrono::milliseconds;

class WindowsWake final : public TimedWake {
public:
    // A hidden top-level window: broadcasts reach top-level windows, not message-only ones.
    WindowsWake()
        : window_(HiddenWindow::Kind::TopLevel, L"",
                  [this](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                      if (message == WM_TIMECHANGE || message == WM_SETTINGCHANGE)
                          Fire();
                      return std::nullopt;
                  }) {}

protected:
    milliseconds Limit(milliseconds delay) override {
        // Without the window nothing says that the clock or the zone changed.
        if (window_.Handle() == nullptr)
            return TimedWake::Limit(delay);
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto seconds = static_cast<std::time_t>(now / 1000);
        const long nanoseconds = static_cast<long>(now % 1000) * 1'000'000;
        if (const auto change = OffsetChangeWithin(seconds, nanoseconds, delay, &SystemOffsetAt))
            return std::max(*change, milliseconds(1));
        return delay;
    }

private:
    HiddenWindow window_;
};

}  // namespace

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    static_cast<void>(zoneFile);
    return std::make_unique<WindowsWake>();
}

}  // namespace quarn
