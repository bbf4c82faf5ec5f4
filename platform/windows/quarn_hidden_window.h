#pragma once
// A window of Quarn's own that is never shown and hands what it receives to a handler: one
// window class for every such window, registered once.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace quarn {

class HiddenWindow {
public:
    // The answer to a message, or none for the system's default handling.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;
    // Message-only: a later start finds it by its title. Top-level: broadcasts such as
    // WM_TIMECHANGE and WM_SETTINGCHANGE reach it, as they reach no message-only window.
    enum class Kind { MessageOnly, TopLevel };

    HiddenWindow(Kind kind, const std::wstring& title, Handler handler);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    // Null when the system made none (GetLastError() says why).
    HWND Handle() const { return window_; }

    // A message-only window of this class with this title, of any process, or null.
    static HWND FindMessageOnly(const std::wstring& title);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace quarn
