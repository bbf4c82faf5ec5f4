#include "platform/quarn_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/quarn_platform.h"

#ifdef QUARN_HAVE_DBUS
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace quarn {

const char* const InstanceObjectPath = "/io/github/quarn/Quarn";

namespace {

#ifdef QUARN_HAVE_DBUS
const QString ApplicationInterface = QStringLiteral("org.freedesktop.Application");

// The desktop's standard way to ask a running application to come forward. Open and
// ActivateAction are not offered: the bus answers them as unknown methods.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* instance)
        : QDBusAbstractAdaptor(instance), instance_(instance) {}

public slots:
    // platform-data (a startup id, an activation token) is not needed to come forward here.
    void Activate(const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        // After the answer has gone out: the caller ends as soon as it has it.
        QMetaObject::invokeMethod(instance_, &SingleInstance::ShowRequested, Qt::QueuedConnection);
    }

private:
    SingleInstance* instance_;
};
#endif

}  // namespace

// The connection, made on first use: the session bus, or a bus of the caller's choosing (each
// object a connection of its own, as each Quarn process has).
class SingleInstance::Bus {
public:
    explicit Bus(const QString& address) : address_(address) {}
#ifdef QUARN_HAVE_DBUS
    ~Bus() {
        if (!name_.isEmpty())
            QDBusConnection::disconnectFromBus(name_);
    }

    QDBusConnection Connection() {
        if (address_.isEmpty())
            return QDBusConnection::sessionBus();
        if (name_.isEmpty()) {
            static std::atomic<int> made{0};
            name_ = QStringLiteral("quarn-instance-%1").arg(++made);
            QDBusConnection::connectToBus(address_, name_);
        }
        return QDBusConnection(name_);
    }

    // Why there is no connection, in a user's words.
    QString Unreachable(const QDBusConnection& bus) const {
        QString detail = bus.lastError().message();
        if (detail.isEmpty())
            detail = QStringLiteral("D-Bus is not reachable");
        // Without the address D-Bus guesses, and its message is about the guess.
        if (address_.isEmpty() && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            detail = QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set; ") + detail;
        return QStringLiteral("no session bus (%1)").arg(detail);
    }

private:
    QString name_;
#endif
    QString address_;
};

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

QString InstanceBusName(const QString& settingsFile) {
    // An element of a bus name may not start with a digit; the key may.
    return QString::fromLatin1(AppId) + QStringLiteral(".Settings_") + InstanceKey(settingsFile);
}

SingleInstance::SingleInstance(const QString& settingsFile, const QString& runtimeFolder,
                               const QString& busAddress)
    : busName_(InstanceBusName(settingsFile)), bus_(std::make_unique<Bus>(busAddress)) {
    QString folder = runtimeFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    base_ = folder + QStringLiteral("/quarn-") + InstanceKey(settingsFile);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Only a dead owner makes a lock stale, never its age: Quarn runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return;
    first_ = lock_->error() != QLockFile::LockFailedError;
    if (first_)
        qWarning("Quarn: cannot lock %s; not watching for a second start", qPrintable(LockPath()));
}

SingleInstance::~SingleInstance() {
#ifdef QUARN_HAVE_DBUS
    if (serving_) {
        QDBusConnection bus = bus_->Connection();
        bus.unregisterService(busName_);
        bus.unregisterObject(QString::fromLatin1(InstanceObjectPath));
    }
#endif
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
#ifdef QUARN_HAVE_DBUS
    QDBusConnection bus = bus_->Connection();
    const QString path = QString::fromLatin1(InstanceObjectPath);
    if (!bus.isConnected()) {
        reason = bus_->Unreachable(bus);
    } else {
        if (findChild<ApplicationAdaptor*>() == nullptr)
            new ApplicationAdaptor(this);
        if (!bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
            reason = QStringLiteral("%1 is in use on the session bus").arg(path);
        } else if (!bus.registerService(busName_)) {
            const QString detail = bus.lastError().message();
            reason = QStringLiteral("the name %1 on the session bus is another's%2")
                         .arg(busName_,
                              detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
            bus.unregisterObject(path);
        } else {
            serving_ = true;
        }
    }
#else
    reason = QStringLiteral("this Quarn was built without D-Bus");
#endif
    if (why != nullptr)
        *why = reason;
    return serving_;
}

bool SingleInstance::ShowFirst(int timeoutMs, QString* why) const {
    QString reason;
#ifdef QUARN_HAVE_DBUS
    const QDeadlineTimer deadline(timeoutMs);
    QDBusConnection bus = bus_->Connection();
    if (!bus.isConnected()) {
        if (why != nullptr)
            *why = bus_->Unreachable(bus);
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(busName_, QString::fromLatin1(InstanceObjectPath),
                                       ApplicationInterface, QStringLiteral("Activate"));
    call << QVariantMap();
    // Only a running Quarn may answer: the bus starts nothing in its place.
    call.setAutoStartService(false);
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            reason = QStringLiteral("nothing owned %1 on the session bus within %2 ms")
                         .arg(busName_)
                         .arg(timeoutMs);
            break;
        }
        const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(left));
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        const QString error = reply.errorName();
        // The first takes its name once its window is on screen: until then nobody owns it.
        if (error != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") &&
            error != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            reason =
                QStringLiteral("Activate on %1 failed: %2").arg(busName_, reply.errorMessage());
            break;
        }
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, left)));
    }
#else
    Q_UNUSED(timeoutMs);
    reason = QStringLiteral("this Quarn was built without D-Bus");
#endif
    if (why != nullptr)
        *why = reason;
    return false;
}

}  // namespace quarn

#ifdef QUARN_HAVE_DBUS
#include "quarn_instance.moc"
#endif
