// Windows: the one class of Quarn's hidden windows, and each window's handler behind it.

#include "platform/windows/quarn_hidden_window.h"

#include <utility>

namespace quarn {

namespace {

constexpr wchar_t ClassName[] = L"QuarnHidden";

// Registered at the first window; a second registration would fail.
const wchar_t* WindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSW type{};
        type.lpfnWndProc = procedure;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = ClassName;
        return ::RegisterClassW(&type) != 0;
    }();
    static_cast<void>(registered);  // CreateWindowExW reports a class that is missing
    return ClassName;
}

}  // namespace

HiddenWindow::HiddenWindow(Kind kind, const std::wstring& title, Handler handler)
    : handler_(std::move(handler)) {
    window_ = ::CreateWindowExW(0, WindowClass(&HiddenWindow::Procedure), title.c_str(),
                                kind == Kind::TopLevel ? WS_POPUP : 0, 0, 0, 0, 0,
                                kind == Kind::MessageOnly ? HWND_MESSAGE : nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
}

HiddenWindow::~HiddenWindow() {
    if (window_ != nullptr)
        ::DestroyWindow(window_);
}

HWND HiddenWindow::FindMessageOnly(const std::wstring& title) {
    return ::FindWindowExW(HWND_MESSAGE, nullptr, ClassName, title.c_str());
}

LRESULT CALLBACK HiddenWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Known from the window's first message on, the one that carries the creation's argument.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<HiddenWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->handler_) {
        if (const std::optional<LRESULT> answer = self->handler_(message, wParam, lParam))
            return *answer;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quarn
