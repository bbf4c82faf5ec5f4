/*
 * One hash of the settings file's path yields both the lock file's path and the bus name, so two
 * starts with the same file meet without having spoken before. The constructor tries the lock, and
 * first_ keeps the outcome: it lets ServeWhenShown go on, while a later start turns to ShowFirst.
 * ServeWhenShown gathers visible windows not yet exposed, eventFilter waits on them, and ServeNow
 * then takes the name through the channel. A request comes in by RequestShow, which stores the
 * token and emits ShowRequested for BringBackOnRequest's connection.
 */
#include "platform/quarn_instance.h"

#include "platform/quarn_app.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "platform/quarn_instance_channel.h"
#include "platform/quarn_platform.h"

namespace quarn {

const char* const InstanceObjectPath = "/io/github/quarn/Quarn";

QString InstanceKey(const QString& settingsFile) {
    // The file may not exist yet; its folder does.
    const QFileInfo file(settingsFile);
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // canonicalFilePath gives an empty string for a folder that does not exist; the cleaned
    // absolute path then stands in, with links unresolved.
    if (folder.isEmpty())
        folder = QDir::cleanPath(file.absolutePath());
    const QByteArray path = (folder + QLatin1Char('/') + file.fileName()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(20));
}

QString InstanceBusName(const QString& settingsFile) {
    // An element of a bus name may not start with a digit; the key may.
    return QString::fromLatin1(AppId) + QStringLiteral(".Settings_") + InstanceKey(settingsFile);
}

SingleInstance::SingleInstance(const QString& settingsFile, const QString& runtimeFolder,
                               const QString& busAddress)
    : busName_(InstanceBusName(settingsFile)), channel_(MakeInstanceChannel(busAddress)) {
    QString folder = runtimeFolder;
    if (folder.isEmpty())
        folder = InstanceLockFolder();
    // Set before the lock is made, because LockPath builds on it.
    base_ = folder + QStringLiteral("/quarn-") + InstanceKey(settingsFile);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Only a dead owner makes a lock stale, never its age: Quarn runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return;
    // LockFailedError means that another holder has the lock. Other errors leave this start first,
    // merely without a lock.
    first_ = lock_->error() != QLockFile::LockFailedError;
    if (first_)
        qWarning("Quarn: cannot lock %s; not watching for a second start", qPrintable(LockPath()));
}

SingleInstance::~SingleInstance() {
    // The name is given up here, before lock_ is destroyed and frees the file.
    if (serving_)
        channel_->Withdraw(busName_);
}

QString SingleInstance::LockPath() const {
    return base_ + QStringLiteral(".lock");
}

void SingleInstance::ServeWhenShown() {
    if (serveAsked_ || !first_)
        return;
    serveAsked_ = true;
    // From the message loop, once the windows shown before it have been.
    QTimer::singleShot(0, this, [this] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && !window->isExposed()) {
                waitingFor_.append(window);
                window->installEventFilter(this);
            }
        }
        if (waitingFor_.isEmpty())
            ServeNow();
    });
}

bool SingleInstance::eventFilter(QObject* watched, QEvent* event) {
    const bool waited = waitingFor_.contains(watched);
    const bool onScreen =
        waited && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed();
    // The first awaited window to be exposed or hidden ends the wait for them all; clearing the
    // list keeps ServeNow from being queued twice. Hide counts because a window hidden before its
    // first picture may never be exposed.
    if (onScreen || (waited && event->type() == QEvent::Hide)) {
        for (const QPointer<QWindow>& window : std::as_const(waitingFor_)) {
            if (window)
                window->removeEventFilter(this);
        }
        waitingFor_.clear();
        // After the window's first picture has gone out.
        QTimer::singleShot(0, this, &SingleInstance::ServeNow);
    }
    return QObject::eventFilter(watched, event);
}

void SingleInstance::ServeNow() {
    QString why;
    if (!Serve(&why))
        std::fprintf(stderr, "quarn: a later start cannot ask this Quarn to show itself: %s\n",
                     qPrintable(why));
    emit ServeTried(serving_);
}

bool SingleInstance::Serve(QString* why) {
    if (serving_)
        return true;
    QString reason;
    serving_ = channel_->Serve(this, busName_, &reason);
    if (why != nullptr)
        *why = reason;
    return serving_;
}

bool SingleInstance::ShowFirst(int timeoutMs, QString* why) const {
    QString reason;
    const bool answered = channel_->Ask(busName_, timeoutMs, &reason);
    if (why != nullptr)
        *why = reason;
    return answered;
}

void SingleInstance::RequestShow(const QString& activationToken) {
    // Stored before the signal, since a directly connected slot takes the token during the emit.
    activationToken_ = activationToken;
    emit ShowRequested();
}

void BringBackOnRequest(SingleInstance& instance, Application& application) {
    // With the application as context, the connection ends when either object is destroyed, so the
    // captured references are not used afterwards.
    QObject::connect(
        &instance, &SingleInstance::ShowRequested, &application,
        [&instance, &application] { application.BringBack(instance.TakeActivationToken()); });
}

}  // namespace quarn
