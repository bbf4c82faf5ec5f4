// Starts a program and reports how long it took to map its first window, and how long until that
// window showed its first picture: the start-up a user sees. Prints
// "<pid> <microseconds-to-map> <microseconds-to-picture>" (-1 for no map within 60 s, or no
// picture within 10 s of it) and leaves the program running.
//
// The first map is the first MapNotify of a top-level window that is not override-redirect.
// The first picture is the program's first drawing into that window (or, under a window manager,
// into the client window reparented into it), seen through DAMAGE objects made on the window and
// on each of its subwindows as they are created. When a window is shown the server paints its
// background (xclock's windows have one; Qt's have none) and only then sends it an Expose, all in
// the one request, and a client draws in answer to an Expose: so on each window only damage
// reported after an Expose of that window counts, and the server's painting never does. A
// window may be shown before it is watched (xclock makes its clock window and shows it within a
// millisecond, and this probe is often too late): then its first Expose is missed, only drawing
// after a later Expose counts, and the map is logged as "shown before watched". Often xclock gets
// a second Expose right after the first and draws its face only after that one (seen in strace
// and in the log); when it draws after the first alone, its picture is -1. A background the server
// paints on a later exposure (a window covered and uncovered, or grown) would count too; on a bare
// display nothing covers or resizes these windows. Windows a window manager reparents a client into
// are its frames: their drawing is not the program's.
//
// Usage: quarn_map_wait PROGRAM [ARGUMENTS...]   (on $DISPLAY, which no other client is changing)
// With QUARN_MAP_WAIT_LOG set, what it sees goes to stderr, with the time.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

namespace quarn {
namespace {

long long Microseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
}

// Windows come and go while they are watched; a request naming one already gone is no fault.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

struct Watched {
    Window top = None;     // the top-level window it belongs to (itself for a top-level)
    bool exposed = false;  // an Expose is in: drawing from now on is the program's
    Window frame = None;   // a top-level's window manager frame, once reparented into it
};

class Watch {
public:
    Watch(Display* display, bool log)
        : display_(display), root_(DefaultRootWindow(display)), log_(log) {
        int error_base = 0;
        damage_ = XDamageQueryExtension(display, &damage_event_, &error_base) != 0;
        if (!damage_) {
            std::fprintf(stderr, "quarn_map_wait: no DAMAGE extension: no first picture\n");
        }
    }

    // The moment the program starts; times are counted from here.
    long long Start() { return start_ = Microseconds(); }

    long long mapped() const { return mapped_; }
    long long pictured() const { return pictured_; }

    // True once nothing more is to be learnt.
    bool Done() const {
        if (mapped_ < 0) {
            return false;
        }
        return pictured_ >= 0 || !damage_;
    }

    void Handle(const XEvent& event) {
        const long long now = Microseconds() - start_;
        switch (event.type) {
            case CreateNotify: {
                const XCreateWindowEvent& create = event.xcreatewindow;
                if (create.parent == root_) {
                    if (!create.override_redirect) {
                        Track(create.window, create.window, now);
                    }
                } else if (const auto parent = watched_.find(create.parent);
                           parent != watched_.end()) {
                    Track(create.window, parent->second.top, now);
                }
                break;
            }
            case DestroyNotify:
                watched_.erase(event.xdestroywindow.window);
                break;
            case ReparentNotify:
                Reparented(event.xreparent.window, event.xreparent.parent, now);
                break;
            case MapNotify:
                // The root reports its own children: the top-level windows.
                if (event.xmap.event != root_) {
                    break;
                }
                Log(now, "map", event.xmap.window, event.xmap.override_redirect ? " override" : "");
                mapped_tops_.insert(event.xmap.window);
                // Tooltips and menus are override-redirect; a program's window is not.
                if (mapped_ < 0 && !event.xmap.override_redirect) {
                    mapped_ = now;
                    mapped_window_ = event.xmap.window;
                }
                break;
            case Expose: {
                const XExposeEvent& expose = event.xexpose;
                LogArea(now, "expose", expose.window, expose.x, expose.y, expose.width,
                        expose.height);
                const auto found = watched_.find(expose.window);
                if (found != watched_.end()) {
                    found->second.exposed = true;
                }
                break;
            }
            default:
                if (damage_ && event.type == damage_event_ + XDamageNotify) {
                    Damaged(reinterpret_cast<const XDamageNotifyEvent&>(event), now);
                }
                break;
        }
    }

private:
    // Whether the top-level window is the first mapped one or the client inside that frame.
    bool Shown(Window top) const {
        if (mapped_ < 0 || frames_.count(top) != 0) {
            return false;
        }
        if (top == mapped_window_) {
            return true;
        }
        const auto found = watched_.find(top);
        return found != watched_.end() && found->second.frame == mapped_window_;
    }

    void Track(Window window, Window top, long long now) {
        if (watched_.count(window) != 0 || !damage_) {
            return;
        }
        // The damage object first, then the Expose it waits for: an Expose that reaches us
        // proves the object was there before the drawing that answers it.
        XDamageCreate(display_, window, XDamageReportRawRectangles);
        XSelectInput(display_, window, ExposureMask | SubstructureNotifyMask);
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
            return;  // gone already
        }
        watched_[window].top = top;
        Log(now, log_ && MapSeen(top) ? "created, shown before watched" : "created", window, "");
        // Subwindows made before it was watched; those made after come as CreateNotify.
        if (children != nullptr) {
            for (unsigned i = 0; i < count; ++i) {
                Track(children[i], top, now);
            }
            XFree(children);
        }
    }

    // Whether the top-level window (or its frame) is mapped by now, in the events handled or
    // queued: then a window just watched may have missed its first Expose.
    bool MapSeen(Window top) {
        Window frame = None;
        if (const auto found = watched_.find(top); found != watched_.end()) {
            frame = found->second.frame;
        }
        if (mapped_tops_.count(top) != 0 || (frame != None && mapped_tops_.count(frame) != 0)) {
            return true;
        }
        struct Look {
            Window root, top, frame;
            bool seen;
        } look{root_, top, frame, false};
        XEvent ignored;
        XCheckIfEvent(
            display_, &ignored,
            [](Display*, XEvent* event, XPointer pointer) {
                auto& look = *reinterpret_cast<Look*>(pointer);
                if (event->type == MapNotify && event->xmap.event == look.root &&
                    (event->xmap.window == look.top ||
                     (look.frame != None && event->xmap.window == look.frame))) {
                    look.seen = true;
                }
                return False;  // looks, takes nothing
            },
            reinterpret_cast<XPointer>(&look));
        return look.seen;
    }

    void Reparented(Window window, Window parent, long long now) {
        const auto found = watched_.find(window);
        if (found == watched_.end() || found->second.top != window) {
            return;
        }
        Window frame = parent;
        while (frame != root_) {
            Window root = None;
            Window up = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, frame, &root, &up, &children, &count) == 0) {
                return;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (up == root_) {
                break;
            }
            frame = up;
        }
        found->second.frame = frame == root_ ? None : frame;
        if (frame != root_) {
            frames_.insert(frame);
        }
        Log(now, "reparented", window, frame == root_ ? " to the root" : " into a frame");
    }

    void Damaged(const XDamageNotifyEvent& damage, long long now) {
        const XRectangle& area = damage.area;
        LogArea(now, "damage", damage.drawable, area.x, area.y, area.width, area.height);
        const auto found = watched_.find(damage.drawable);
        if (pictured_ < 0 && found != watched_.end() && found->second.exposed &&
            Shown(found->second.top)) {
            pictured_ = now;
        }
    }

    void Log(long long now, const char* what, Window window, const char* more) const {
        if (log_) {
            std::fprintf(stderr, "%10lld us  %s 0x%lx%s\n", now, what, window, more);
        }
    }

    void LogArea(long long now, const char* what, Window window, int x, int y, int width,
                 int height) const {
        if (log_) {
            std::fprintf(stderr, "%10lld us  %s 0x%lx %dx%d+%d+%d\n", now, what, window, width,
                         height, x, y);
        }
    }

    Display* display_;
    Window root_;
    long long start_ = 0;
    bool log_;
    bool damage_ = false;
    int damage_event_ = 0;
    std::unordered_map<Window, Watched> watched_;
    std::unordered_set<Window> frames_;
    std::unordered_set<Window> mapped_tops_;  // top-level windows mapped so far
    long long mapped_ = -1;
    Window mapped_window_ = None;
    long long pictured_ = -1;
};

}  // namespace
}  // namespace quarn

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
    XSetErrorHandler(quarn::IgnoreError);
    // Every top-level window created, reparented and mapped from now on.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    quarn::Watch watch(display, std::getenv("QUARN_MAP_WAIT_LOG") != nullptr);
    XSync(display, False);

    const long long start = watch.Start();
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

    // 60 s to map a window, then 10 s at most for its first picture.
    const long long map_limit = start + 60'000'000;
    for (;;) {
        const long long limit =
            watch.mapped() < 0 ? map_limit : start + watch.mapped() + 10'000'000;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            watch.Handle(event);
            if (watch.Done()) {
                std::printf("%d %lld %lld\n", static_cast<int>(pid), watch.mapped(),
                            watch.pictured());
                return watch.pictured() >= 0 ? 0 : 1;
            }
        }
        const long long now = quarn::Microseconds();
        if (now >= limit) {
            std::fprintf(stderr, "quarn_map_wait: %s\n",
                         watch.mapped() < 0
                             ? "no window mapped in 60 s"
                             : "no drawing seen in the window within 10 s of its map");
            std::printf("%d %lld -1\n", static_cast<int>(pid), watch.mapped());
            return 1;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>((limit - now) / 1000) + 1);
    }
}
