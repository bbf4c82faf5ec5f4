// Linux: the desktop's D-Bus tray (StatusNotifierItem), waited for where Qt takes no other way.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>

#include "platform/quarn_tray.h"

namespace quarn {

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

bool TrayWatcherReady() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(WatcherService))
        return false;
    QDBusInterface watcher(WatcherService, WatcherPath, WatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

void TrayIcon::WaitForWatcher() {
    if (watching_)
        return;
    watching_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The watcher comes first, its host registers a moment later.
    auto* watch = new QDBusServiceWatcher(WatcherService, bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
    connect(watch, &QDBusServiceWatcher::serviceRegistered, this, &TrayIcon::ShowNow);
    bus.connect(WatcherService, WatcherPath, WatcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(ShowNow()));
}

}  // namespace quarn
