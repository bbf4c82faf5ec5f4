// Preloaded into a real Quarn by the instance test: raises SIGTERM once, in the same call that
// makes the instance lock (QLockFile syncs the new file before it returns), so that the signal
// comes between the lock and Quarn's handlers for it.

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

bool IsLockFile(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string path(target, static_cast<std::size_t>(n));
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0;
}

}  // namespace

extern "C" int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    static bool raised = false;
    const int result = real(fd);
    if (!raised && IsLockFile(fd)) {
        raised = true;
        // To the process, as kill(1) sends it: any of its threads may take it.
        ::kill(::getpid(), SIGTERM);
    }
    return result;
}
