#include "platform/quarn_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace quarn {

namespace {

const QByteArray ShowMessage = "show\n";
const QByteArray ShownAnswer = "shown\n";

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
    if (server_ != nullptr)
        server_->close();
}

QString SingleInstance::LockPath() const {
    return base_ + QStringLiteral(".lock");
}

QString SingleInstance::SocketPath() const {
    return base_ + QStringLiteral(".socket");
}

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

}  // namespace quarn
