// Linux: a later start reaches the first over the session bus, through the desktop's standard
// org.freedesktop.Application.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <atomic>

#include "platform/quarn_instance.h"
#include "platform/quarn_instance_channel.h"

namespace quarn {

namespace {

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
    // Of platform-data, the activation token lets a Wayland compositor bring the window forward.
    void Activate(const QVariantMap& platformData) {
        const QVariant token = platformData.value(QStringLiteral("activation-token"));
        const QString activationToken =
            token.typeId() == QMetaType::QString ? token.toString() : QString();
        // After the answer has gone out: the caller ends as soon as it has it.
        QMetaObject::invokeMethod(
            instance_,
            [instance = instance_, activationToken] { instance->RequestShow(activationToken); },
            Qt::QueuedConnection);
    }

private:
    SingleInstance* instance_;
};

// What the launcher gave this start to pass on to the Quarn that shows itself: the Wayland
// activation token and the X11 startup id, under the names the desktop's standard uses.
QVariantMap PlatformData() {
    QVariantMap data;
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), startupId);
    return data;
}

// The connection, made on first use: the session bus, or a bus of the caller's choosing (each
// object a connection of its own, as each Quarn process has).
class BusChannel final : public InstanceChannel {
public:
    explicit BusChannel(const QString& address) : address_(address) {}

    ~BusChannel() override {
        if (!name_.isEmpty())
            QDBusConnection::disconnectFromBus(name_);
    }

    BusChannel(const BusChannel&) = delete;
    BusChannel& operator=(const BusChannel&) = delete;

    bool Serve(SingleInstance* instance, const QString& busName, QString* why) override {
        QDBusConnection bus = Connection();
        const QString path = QString::fromLatin1(InstanceObjectPath);
        if (!bus.isConnected()) {
            *why = Unreachable(bus);
            return false;
        }
        if (instance->findChild<ApplicationAdaptor*>() == nullptr)
            new ApplicationAdaptor(instance);
        if (!bus.registerObject(path, instance, QDBusConnection::ExportAdaptors)) {
            *why = QStringLiteral("%1 is in use on the session bus").arg(path);
            return false;
        }
        if (!bus.registerService(busName)) {
            const QString detail = bus.lastError().message();
            *why = QStringLiteral("the name %1 on the session bus is another's%2")
                       .arg(busName,
                            detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
            bus.unregisterObject(path);
            return false;
        }
        return true;
    }

    void Withdraw(const QString& busName) override {
        QDBusConnection bus = Connection();
        bus.unregisterService(busName);
        bus.unregisterObject(QString::fromLatin1(InstanceObjectPath));
    }

    bool Ask(const QString& busName, int timeoutMs, QString* why) override {
        const QDeadlineTimer deadline(timeoutMs);
        QDBusConnection bus = Connection();
        if (!bus.isConnected()) {
            *why = Unreachable(bus);
            return false;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(busName, QString::fromLatin1(InstanceObjectPath),
                                           ApplicationInterface, QStringLiteral("Activate"));
        call << PlatformData();
        // Only a running Quarn may answer: the bus starts nothing in its place.
        call.setAutoStartService(false);
        for (;;) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                *why = QStringLiteral("nothing owned %1 on the session bus within %2 ms")
                           .arg(busName)
                           .arg(timeoutMs);
                return false;
            }
            const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(left));
            if (reply.type() == QDBusMessage::ReplyMessage)
                return true;
            const QString error = reply.errorName();
            // The first takes its name once its window is on screen: until then nobody owns it.
            if (error != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") &&
                error != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
                *why =
                    QStringLiteral("Activate on %1 failed: %2").arg(busName, reply.errorMessage());
                return false;
            }
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, left)));
        }
    }

private:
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

    QString name_;
    QString address_;
};

}  // namespace

std::unique_ptr<InstanceChannel> MakeInstanceChannel(const QString& address) {
    return std::make_unique<BusChannel>(address);
}

QString InstanceLockFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace quarn

#include "quarn_instance_linux.moc"
