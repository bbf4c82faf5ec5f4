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

long SystemOffsetAt(std::time_t moment) {
    // The zone in force now, with its summer-time rule; a change of zone counts from now on.
    TIME_ZONE_INFORMATION zone{};
    if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return 0;
    // FILETIME counts 100 ns from 1601-01-01 UTC.
    const auto ticks = (static_cast<std::uint64_t>(moment) + 11'644'473'600ULL) * 10'000'000ULL;
    FILETIME utcFile{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!::FileTimeToSystemTime(&utcFile, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local))
        return 0;
    FILETIME localFile{};
    if (!::SystemTimeToFileTime(&local, &localFile))
        return 0;
    const auto localTicks =
        (static_cast<std::uint64_t>(localFile.dwHighDateTime) << 32) | localFile.dwLowDateTime;
    return static_cast<long>(
        (static_cast<std::int64_t>(localTicks) - static_cast<std::int64_t>(ticks)) / 10'000'000);
}

}  // namespace quarn
