// Linux: the zone the TZ variable names, else the system's (/etc/localtime), by Qt's reading of
// the zone database.

#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>

#include "platform/quarn_systemzone.h"

namespace quarn {

namespace {

// Whether id names a file of the zone database where Qt looks for it. Qt's own list of ids
// leaves out many good names (Etc/UTC, US/Eastern, Asia/Calcutta).
bool InZoneDatabase(const QByteArray& id) {
    if (id.isEmpty() || id.startsWith('/') || id.contains("..")) {
        return false;
    }
    QStringList folders{QStringLiteral("/usr/share/zoneinfo"), QStringLiteral("/usr/lib/zoneinfo"),
                        QStringLiteral("/usr/share/lib/zoneinfo")};
    const QString tzdir = qEnvironmentVariable("TZDIR");
    if (!tzdir.isEmpty()) {
        folders.prepend(tzdir);
    }
    const QString name = QString::fromLocal8Bit(id);
    return std::any_of(folders.begin(), folders.end(), [&name](const QString& folder) {
        return QFileInfo(folder + QLatin1Char('/') + name).isFile();
    });
}

// The zone the TZ variable names, or an invalid zone when it names none. Qt takes a name it
// cannot find as a POSIX rule, so a bare unknown word ("Nowhere") would pass as UTC.
QTimeZone ZoneFromTzVariable(QByteArray tz) {
    if (tz.startsWith(':')) {
        tz.remove(0, 1);
    }
    if (QTimeZone::isTimeZoneIdAvailable(tz) || InZoneDatabase(tz)) {
        return QTimeZone(tz);
    }
    // A path into the zone database names the zone under its id; a link such as
    // /etc/localtime is followed there first.
    const QByteArray file =
        tz.startsWith('/') ? QFileInfo(QString::fromLocal8Bit(tz)).canonicalFilePath().toLocal8Bit()
                           : QByteArray();
    const qsizetype database = file.indexOf("/zoneinfo/");
    if (database >= 0 && QFileInfo(QString::fromLocal8Bit(file)).isFile()) {
        const QByteArray id = file.mid(database + qsizetype(sizeof("/zoneinfo/")) - 1);
        if (QTimeZone::isTimeZoneIdAvailable(id) || InZoneDatabase(id)) {
            return QTimeZone(id);
        }
        return {};
    }
    // A POSIX rule always carries an offset ("EST5EDT", "<+0330>-3:30").
    if (!tz.startsWith('/') &&
        std::any_of(tz.begin(), tz.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return QTimeZone::systemTimeZone();
    }
    return {};
}

QTimeZone SystemZone() {
    const QByteArray tz = qgetenv("TZ");
    if (!tz.isEmpty()) {
        return ZoneFromTzVariable(tz);
    }
    return QTimeZone::systemTimeZone();
}

}  // namespace

bool SystemKnowsZone() {
    return SystemZone().isValid();
}

}  // namespace quarn
