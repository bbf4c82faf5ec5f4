/*
 * Turns Linux file, folder and process calls into functions that report failure through Fail,
 * apart from lookups and clean-up steps that answer with false, an empty result or nothing. A File
 * owns one descriptor: the constructor opens and vets it, ReadSome and WriteSome make the single
 * transfers that File::Read and File::Write repeat, and fd_ is -1 once closed or moved away. The
 * errno value is shared by every call, so it is copied wherever another call comes between a
 * failure and its report.
 */
#include "settings/posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "settings/quarn_files.h"

namespace quarn::posix {

namespace {

bool Openable(mode_t mode) {
    return S_ISREG(mode) || S_ISCHR(mode);
}

// A file cannot be made because a folder on its way is missing: the first missing folder, and
// why it could not be made there (its parent's refusal, else that it is missing).
bool MissingFolder(const std::string& path, std::string& folder, int& error) {
    // Climbs from the file towards the root until a folder exists; missing then holds the one just
    // below it. For /home/u/.config/quarn/quarn.cfg with only a read-only /home/u present, folder
    // becomes /home/u/.config and error EACCES. If the file's own folder exists, missing is still
    // empty and the ENOENT has another cause, so the caller reports the file itself.
    std::string missing;
    std::string::size_type slash = path.rfind('/');
    struct stat info {};
    while (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        if (::stat(parent.c_str(), &info) == 0) {
            if (missing.empty())
                return false;
            folder = missing;
            error = ::access(parent.c_str(), W_OK | X_OK) != 0 ? errno : ENOENT;
            return true;
        }
        missing = parent;
        slash = parent.rfind('/');
    }
    return false;
}

}  // namespace

int LastError() {
    return errno;
}

const std::error_category& SystemErrors() {
    return std::generic_category();
}

bool ProcessRunning(long pid) {
    // kill gives zero and negative ids a different meaning, process groups or every process, so
    // they are turned away first. Signal 0 delivers nothing and only tests that the process
    // exists.
    if (pid <= 0) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long ProcessId() {
    return static_cast<long>(::getpid());
}

File::File(const std::string& path, int flags, std::string_view what) : path_(path) {
    // Non-blocking: opening a pipe would otherwise wait for its other end.
    do {
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int error = errno;
        struct stat info {};
        // ENXIO: a pipe with no reader, or a socket.
        if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !Openable(info.st_mode)) {
            Fail(what, path_, MakeErrorCode(FileProblem::NotRegular));
        }
        // "No such file" would hide the cause: the folder that could not be made.
        std::string folder;
        int cause = 0;
        // Without O_CREAT a missing file is an ordinary outcome, so the folders are examined only
        // when the file was to be made.
        if (error == ENOENT && (flags & O_CREAT) != 0 && MissingFolder(path, folder, cause)) {
            Fail(what, folder, cause);
        }
        Fail(what, path_, error);
    }
    // The check is made on the descriptor, not the path, so it describes what was really opened
    // even if the path has changed since. A throwing constructor runs no destructor, hence the
    // close by hand before each Fail below.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        Fail(what, path_, error);
    }
    if (!Openable(info.st_mode)) {
        ::close(std::exchange(fd_, -1));
        Fail(what, path_, MakeErrorCode(FileProblem::NotRegular));
    }
}

// The source is left with -1, so that only one of the two objects closes the descriptor.
File::File(File&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File::~File() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t File::ReadSome(std::uint8_t* buffer, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, n);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            Fail("Cannot read", path_, errno);
        }
    }
}

std::size_t File::WriteSome(const std::uint8_t* data, std::size_t n) {
    for (;;) {
        const ssize_t put = ::write(fd_, data, n);
        if (put > 0) {
            return static_cast<std::size_t>(put);
        }
        // A zero count becomes an error because File::Write adds up the counts and would otherwise
        // loop without progress.
        if (put == 0) {
            Fail("Cannot write", path_, ENOSPC);
        }
        if (errno != EINTR) {
            Fail("Cannot write", path_, errno);
        }
    }
}

void File::Sync() {
    if (::fsync(fd_) != 0) {
        Fail("Cannot write", path_, errno);
    }
}

bool File::IsDevice() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode);
}

void File::CopyAccessOf(const std::string& model) {
    struct stat info {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100600 gives
    // 0600. fchmod ignores the umask, which the 0666 given to open does not. A failure on either
    // side is reported under this file's path, not the model's.
    if (::stat(model.c_str(), &info) != 0 || ::fchmod(fd_, info.st_mode & 07777) != 0) {
        Fail("Cannot create", path_, errno);
    }
}

void File::Close() {
    // Cleared before the close, so that when Fail throws the destructor does not close the same
    // number again.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        Fail("Cannot close", path_, errno);
    }
}

Kind KindAt(const std::string& path, std::string_view what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        // stat follows links, so a link that leads nowhere also counts as Missing. A folder comes
        // out as Other.
        if (error == ENOENT || error == ENOTDIR) {
            return Kind::Missing;
        }
        Fail(what, path, error);
    }
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
}

std::string LinkTarget(const std::string& path) {
    struct stat info {};
    // A path with nothing there is returned unchanged too, so a file yet to be created keeps its
    // name.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    // Resolves the whole chain of links to an absolute path, in memory that realpath allocates and
    // free must release.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string target(real);
    std::free(real);
    return target;
}

void Replace(const std::string& from, const std::string& to, std::string_view what) {
    // rename works only within one file system, so from has to be on the same one as to.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        Fail(what, to, errno);
    }
}

void SyncFolder(const std::string& folder, std::string_view what) {
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A folder Quarn may write in but not read cannot be synced; the rename stands.
        if (errno == EACCES || errno == EPERM) {
            return;
        }
        Fail(what, folder, errno);
    }
    const int synced = ::fsync(fd);
    // Saved before close can overwrite it; it means something only when synced is not 0.
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL) {
        Fail(what, folder, error);
    }
}

void Remove(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    const std::string open = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(open.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        // Some file systems leave the type as DT_UNKNOWN, and only then is the entry itself
        // examined.
        const bool regular =
            entry->d_type == DT_REG ||
            (entry->d_type == DT_UNKNOWN &&
             ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(info.st_mode));
        if (regular) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // is treated as unknown.
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
               ? std::string(buffer, static_cast<std::size_t>(n))
               : std::string();
}

const char* const PathSeparators = "/";

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative HOME would depend on the current folder, so it is passed over for the effective
    // user's account entry.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

bool FolderRefusesWrites(const std::string& folder) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    // The effective user's rights: those every later open of a file there has.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return false;
    }
    // A missing folder gives ENOENT and so false, which makes QuarnFolder stay with it.
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

void MakeFolders(const std::string& path) {
    // Starts at 1 to skip the root, and makes only what a slash follows: a/b/ makes both, a/b only
    // a. Folders already there fail harmlessly, and a real failure shows when the file is opened.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

std::string UserConfigFolder() {
    return ConfigHome() + "/quarn/";
}

}  // namespace quarn::posix
