// Linux: a window needs a Wayland compositor or an X server that answers; asked once Qt found
// none.

#include "platform/quarn_display.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace quarn {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers need only
// test for empty.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Only the socket is tried: a connection that is accepted counts as an answer, and no Wayland
// message is exchanged. A bare name is taken relative to the runtime folder, so "wayland-0" with
// XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/wayland-0; an absolute path is used as it
// is.
bool WaylandAnswers(const std::string& display) {
    std::string path = display;
    if (path.empty())
        return false;
    if (path.front() != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + path;
    }
    sockaddr_un address{};
    // The copy below includes the terminating null: with Linux's 108-byte sun_path, 107 characters
    // still fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Through libxcb, as Qt's X11 platform connects: it knows every form of DISPLAY and the
// authority file.
bool X11Answers(const std::string& display) {
    if (display.empty())
        return false;
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (xcb == nullptr)
        return true;  // cannot tell: let Qt try
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool ok = true;
    // A symbol that is missing leaves ok true, the same "cannot tell" answer as a missing library.
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* connection = connect(display.c_str(), nullptr);
        // xcb_connect reports failure through a connection object in an error state, so the error
        // check decides, and even a failed connection has to be disconnected to free it.
        ok = connection != nullptr && hasError(connection) == 0;
        if (connection != nullptr)
            disconnect(connection);
    }
    return ok;
}

}  // namespace

// Empty when a display answered or none is needed, otherwise the text to show the user.
std::string NoDisplayReason() {
    const std::string platform = Env("QT_QPA_PLATFORM");
    // A prefix is enough, so "wayland-egl" counts as Wayland too.
    const bool wantsWayland = platform.starts_with("wayland");
    const bool wantsX11 = platform.starts_with("xcb");
    if (!platform.empty() && !wantsWayland && !wantsX11)
        return {};  // offscreen and the like need no display

    const std::string wayland = Env("WAYLAND_DISPLAY");
    const std::string x11 = Env("DISPLAY");
    // With no platform asked for, both are tried, Wayland first, and one answer is enough.
    if (!wantsX11 && WaylandAnswers(wayland))
        return {};
    if (!wantsWayland && X11Answers(x11))
        return {};

    // When both variables are set and neither display answered, the X display is the one named,
    // unless Wayland was asked for.
    if (wantsWayland || (!wayland.empty() && x11.empty()))
        return "cannot connect to the Wayland display \"" + wayland + "\"";
    if (!x11.empty())
        return "cannot connect to the X display \"" + x11 + "\"";
    return "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

}  // namespace quarn
