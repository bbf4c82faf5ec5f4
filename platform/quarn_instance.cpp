#include "platform/quarn_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#if defined(_WIN32)
#include <QLocalServer>
#include <QLocalSocket>
#else
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#endif

namespace quarn {

namespace {

const QByteArray ShowMessage = "show\n";
const QByteArray ShownAnswer = "shown\n";

#if !defined(_WIN32)
// A caller's line longer than any message: it is not Quarn, so it gets no answer.
constexpr qsizetype LongestLine = 64;

// Fills address with path; false when the path does not fit.
bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

// A connection a later start made: reads its line, answers "shown" to "show", and closes.
class Caller : public QObject {
public:
    Caller(int fd, QObject* parent, std::function<void()> shown)
        : QObject(parent), fd_(fd), note_(fd, QSocketNotifier::Read), shown_(std::move(shown)) {
        connect(&note_, &QSocketNotifier::activated, this, &Caller::Read);
    }
    ~Caller() override { ::close(fd_); }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

private:
    void Read() {
        char chunk[LongestLine];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got > 0)
            line_.append(chunk, got);
        const qsizetype end = line_.indexOf('\n');
        if (got > 0 && end < 0 && line_.size() < LongestLine)
            return;
        note_.setEnabled(false);
        const bool show = end >= 0 && line_.left(end + 1) == ShowMessage;
        if (show)
            ::send(fd_, ShownAnswer.constData(), static_cast<std::size_t>(ShownAnswer.size()),
                   MSG_NOSIGNAL);
        deleteLater();
        if (show)
            shown_();
    }

    int fd_;
    QSocketNotifier note_;
    std::function<void()> shown_;
    QByteArray line_;
};
#endif

}  // namespace

QString InstanceKey(const QString& settingsFile) {
    // The file may not exist yet; its folder does.
    const QFileInfo file(settingsFile);
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(file.absolutePath());
    const QByteArray path = (folder + QLatin1Char('/') + file.fileName()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(20));
}

SingleInstance::SingleInstance(const QString& settingsFile, const QString& runtimeFolder) {
    QString folder = runtimeFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    base_ = folder + QStringLiteral("/quarn-") + InstanceKey(settingsFile);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Only a dead owner makes a lock stale, never its age: Quarn runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        Listen();
        return;
    }
    first_ = lock_->error() != QLockFile::LockFailedError;
    if (first_)
        qWarning("Quarn: cannot lock %s; not watching for a second start", qPrintable(LockPath()));
}

SingleInstance::~SingleInstance() {
#if defined(_WIN32)
    if (server_ != nullptr)
        server_->close();
#else
    if (listenFd_ >= 0) {
        delete listenNote_;
        ::close(listenFd_);
        ::unlink(QFile::encodeName(SocketPath()).constData());
    }
#endif
}

QString SingleInstance::LockPath() const {
    return base_ + QStringLiteral(".lock");
}

QString SingleInstance::SocketPath() const {
    return base_ + QStringLiteral(".socket");
}

#if defined(_WIN32)
void SingleInstance::Listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a Quarn that died; the lock says none runs now.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        qWarning("Quarn: cannot listen on %s: %s", qPrintable(SocketPath()),
                 qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const bool show = socket->readLine() == ShowMessage;
                if (show)
                    socket->write(ShownAnswer);
                socket->disconnectFromServer();
                if (show)
                    emit ShowRequested();
            });
        }
    });
}

bool SingleInstance::ShowFirst(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // The first Quarn listens right after it takes the lock; a start at the same moment may
    // find no socket yet.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(ShowMessage);
            while (!socket.canReadLine() && !deadline.hasExpired() &&
                   socket.state() == QLocalSocket::ConnectedState)
                socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            return socket.canReadLine() && socket.readLine() == ShownAnswer;
        }
        QThread::msleep(20);
    }
    return false;
}
#else
void SingleInstance::Listen() {
    const auto fail = [this](const char* what) {
        qWarning("Quarn: cannot listen on %s: %s: %s", qPrintable(SocketPath()), what,
                 std::strerror(errno));
    };
    sockaddr_un address;
    if (!SocketAddress(SocketPath(), address)) {
        errno = ENAMETOOLONG;
        fail("bind");
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail("socket");
        return;
    }
    // A socket left by a Quarn that died; the lock says none runs now.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail("bind");
        ::close(fd);
        return;
    }
    // Only the user's own programs may ask.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        fail("listen");
        ::close(fd);
        ::unlink(address.sun_path);
        return;
    }
    listenFd_ = fd;
    listenNote_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNote_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;  // none waiting (EAGAIN), or the caller gave up
        new Caller(fd, this, [this] { emit ShowRequested(); });
    }
}

bool SingleInstance::ShowFirst(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address;
    if (!SocketAddress(SocketPath(), address))
        return false;
    // The first Quarn listens right after it takes the lock; a start at the same moment may
    // find no socket yet.
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            QThread::msleep(20);
            continue;
        }
        QByteArray answer;
        bool sent =
            ::send(fd, ShowMessage.constData(), static_cast<std::size_t>(ShowMessage.size()),
                   MSG_NOSIGNAL) == static_cast<ssize_t>(ShowMessage.size());
        while (sent && !answer.contains('\n') && !deadline.hasExpired()) {
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char chunk[LongestLine];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            answer.append(chunk, got);
        }
        ::close(fd);
        return answer.left(answer.indexOf('\n') + 1) == ShownAnswer;
    }
    return false;
}
#endif

}  // namespace quarn
