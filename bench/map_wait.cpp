// Starts a program and reports how long it took to map its first window: the start-up a user
// sees. Prints "<pid> <microseconds>" and leaves the program running.
// Usage: quarn_map_wait PROGRAM [ARGUMENTS...]   (on $DISPLAY, which no other client is changing)
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long Microseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "quarn_map_wait: cannot open the display\n");
        return 2;
    }
    // Every top-level window mapped from now on.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const long long start = Microseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("quarn_map_wait: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        std::perror("quarn_map_wait: exec");
        _exit(127);
    }

    const long long limit = start + 60'000'000;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Tooltips and menus are override-redirect; a program's window is not.
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                std::printf("%d %lld\n", static_cast<int>(pid), Microseconds() - start);
                return 0;
            }
        }
        const long long now = Microseconds();
        if (now >= limit) {
            std::fprintf(stderr, "quarn_map_wait: %s mapped no window in 60 s\n", argv[1]);
            std::printf("%d -1\n", static_cast<int>(pid));
            return 1;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>((limit - now) / 1000) + 1);
    }
}
