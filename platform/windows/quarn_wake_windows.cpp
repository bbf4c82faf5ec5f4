// Windows's wake source: the precise timer, woken at once by a change of the clock
// (WM_TIMECHANGE) or of the system's settings, the zone among them (WM_SETTINGCHANGE), and
// timed to the next change of the UTC offset (summer time).

#include <windows.h>

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/quarn_wake.h"

namespace quarn {

namespace {

using std::chrono::milliseconds;

constexpr wchar_t WindowClass[] = L"QuarnWake";

class WindowsWake final : public TimedWake {
public:
    WindowsWake() {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW type{};
        type.lpfnWndProc = &WindowsWake::Procedure;
        type.hInstance = instance;
        type.lpszClassName = WindowClass;
        ::RegisterClassW(&type);  // fails harmlessly when another source registered it
        // A hidden top-level window: broadcasts reach top-level windows, not message-only ones.
        window_ = ::CreateWindowExW(0, WindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr);
        if (window_ != nullptr)
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    ~WindowsWake() override {
        if (window_ != nullptr)
            ::DestroyWindow(window_);
    }

    WindowsWake(const WindowsWake&) = delete;
    WindowsWake& operator=(const WindowsWake&) = delete;

protected:
    milliseconds Limit(milliseconds delay) override {
        // Without the window nothing says that the clock or the zone changed.
        if (window_ == nullptr)
            return TimedWake::Limit(delay);
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto seconds = static_cast<std::time_t>(now / 1000);
        const long nanoseconds = static_cast<long>(now % 1000) * 1'000'000;
        if (const auto change = OffsetChangeWithin(seconds, nanoseconds, delay, &SystemOffsetAt))
            return std::max(*change, milliseconds(1));
        return delay;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMECHANGE || message == WM_SETTINGCHANGE) {
            auto* self = reinterpret_cast<WindowsWake*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr)
                self->Fire();
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    static_cast<void>(zoneFile);
    return std::make_unique<WindowsWake>();
}

}  // namespace quarn
