// The system's wake source: a wake at the time asked for, at once when the zone file changes
// in any way it is changed, and the next change of the UTC offset.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/quarn_wake.h"

using namespace quarn;

Q_DECLARE_METATYPE(std::optional<std::chrono::milliseconds>)

namespace {

// How the zone file is changed while the clock runs.
enum class ZoneChange {
    RelinkByRename,     // ln -sf, dpkg-reconfigure
    RelativeRelink,     // timedatectl: a link relative to its folder, renamed over
    RemoveAndLink,      // rm, then ln -s
    TargetInPlace,      // cp over the file the link leads to
    TargetByPackage,    // the zone database's file replaced as dpkg does
    SecondLinkRenamed,  // a link on the way replaced by rename
    FileInPlace,        // cp over a zone file that is a file
    FileByRename,       // a new file renamed over it
    FileByLink,         // a link renamed over the file
};

}  // namespace

Q_DECLARE_METATYPE(ZoneChange)

namespace {

// The inodes watched by this process's inotify instances, from /proc/self/fdinfo.
std::set<quint64> WatchedInodes() {
    std::set<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) <
                0 ||
            std::strcmp(target, "anon_inode:inotify") != 0)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify "))
                continue;
            const int at = line.indexOf(" ino:");
            inodes.insert(
                line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5).toULongLong(nullptr, 16));
        }
    }
    return inodes;
}

// The inode of a path itself (a link, not what it leads to) or of the file it leads to.
quint64 InodeOf(const QString& path, bool follow) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return 0;
    return st.st_ino;
}

// Replaces path by a new link to target, made under another name and renamed over it.
bool RelinkByRename(const QString& target, const QString& path) {
    const QString next = path + QStringLiteral(".new");
    return QFile::link(target, next) &&
           ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes, makes, renames and removes files beside the zone file and the zone database's files.
bool WriteUnrelated(const QString& folder, const QString& zones) {
    const auto at = [&](const QString& name) { return QFile::encodeName(folder + u'/' + name); };
    return WriteFile(folder + QStringLiteral("/hostname"), "quarn") &&
           WriteFile(folder + QStringLiteral("/ld.so.cache~"), "cache") &&
           ::rename(at(QStringLiteral("ld.so.cache~")).constData(),
                    at(QStringLiteral("ld.so.cache")).constData()) == 0 &&
           QFile::link(QStringLiteral("hostname"), folder + QStringLiteral("/mtab")) &&
           QFile::remove(folder + QStringLiteral("/mtab")) &&
           QFile::remove(folder + QStringLiteral("/hostname")) &&
           WriteFile(zones + QStringLiteral("/Lima"), "TZif Lima again");
}

}  // namespace

class WakeTest : public QObject {
    Q_OBJECT

private slots:
    void systemWakeComes() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const std::unique_ptr<WakeSource> wake =
            MakeSystemWakeSource(dir.filePath(QStringLiteral("localtime")));
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        // A step of the machine's clock wakes at once, as it should; such a round is tried
        // again. The cancelled wake would come early in every round.
        qint64 elapsed = 0;
        for (int round = 0; round < 3 && elapsed < 200; ++round) {
            wakes.clear();
            QElapsedTimer clock;
            clock.start();
            wake->WakeIn(1ms);
            wake->Cancel();
            QVERIFY(!wake->Armed());
            wake->WakeIn(200ms);
            QVERIFY(wake->Armed());
            QTRY_COMPARE(wakes.count(), 1);
            elapsed = clock.elapsed();
            QVERIFY(!wake->Armed());
        }
        // Not the cancelled wake: that one was due after a millisecond.
        QVERIFY(elapsed >= 200);
    }

    // The zone file replaced by another link, or the file it leads to rewritten, wakes at once;
    // another file of the folder does not.
    void zoneFileWatched() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        write(QStringLiteral("Berlin"), "TZif one");
        write(QStringLiteral("Dublin"), "TZif two");
        const QString link = dir.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Berlin")), link));
        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        wake->WakeIn(1h);

        write(QStringLiteral("hostname"), "quarn");
        // inotify has queued the write's event before the write returned.
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);
        QVERIFY(wake->Armed());

        const QString next = dir.filePath(QStringLiteral("localtime.new"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Dublin")), next));
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()),
                 0);
        QTRY_COMPARE(wakes.count(), 1);

        wake->WakeIn(1h);
        write(QStringLiteral("Dublin"), "TZif three");
        QTRY_COMPARE(wakes.count(), 2);
        // Not armed: a change wakes nobody.
        write(QStringLiteral("Dublin"), "TZif four");
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 2);
    }

    // Each way a zone file is changed wakes once, and the watches follow the new file, so that a
    // further change wakes again. Writes beside it, in its folder or in the zone database, wake
    // nothing: the folder is not watched at all while the zone file is there.
    void zoneChangeWakesOnce_data() {
        QTest::addColumn<ZoneChange>("change");
        QTest::newRow("link replaced by rename") << ZoneChange::RelinkByRename;
        QTest::newRow("relative link replaced by rename") << ZoneChange::RelativeRelink;
        QTest::newRow("link removed and made again") << ZoneChange::RemoveAndLink;
        QTest::newRow("linked file rewritten in place") << ZoneChange::TargetInPlace;
        QTest::newRow("linked file updated by its package") << ZoneChange::TargetByPackage;
        QTest::newRow("second link replaced by rename") << ZoneChange::SecondLinkRenamed;
        QTest::newRow("file rewritten in place") << ZoneChange::FileInPlace;
        QTest::newRow("file replaced by rename") << ZoneChange::FileByRename;
        QTest::newRow("file replaced by a link") << ZoneChange::FileByLink;
    }

    void zoneChangeWakesOnce() {
        using namespace std::chrono_literals;
        QFETCH(ZoneChange, change);
        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc"));
        const QString zones = dir.filePath(QStringLiteral("zoneinfo"));
        QVERIFY(QDir().mkpath(etc) && QDir().mkpath(zones));
        const auto zone = [&](const char* name) { return zones + u'/' + QLatin1String(name); };
        QVERIFY(WriteFile(zone("Berlin"), "TZif Berlin") &&
                WriteFile(zone("Tokyo"), "TZif Tokyo") && WriteFile(zone("Lima"), "TZif Lima"));
        const QString link = etc + QStringLiteral("/localtime");
        const QString second = etc + QStringLiteral("/zone");
        const bool file = change == ZoneChange::FileInPlace || change == ZoneChange::FileByRename ||
                          change == ZoneChange::FileByLink;
        if (file)
            QVERIFY(QFile::copy(zone("Berlin"), link));
        else if (change == ZoneChange::SecondLinkRenamed)
            QVERIFY(QFile::link(zone("Berlin"), second) && QFile::link(second, link));
        else
            QVERIFY(QFile::link(zone("Berlin"), link));

        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        const auto watchesZoneOnly = [&] {
            const std::set<quint64> watched = WatchedInodes();
            return watched.count(InodeOf(link, false)) == 1 &&
                   watched.count(InodeOf(link, true)) == 1 &&
                   watched.count(InodeOf(etc, true)) == 0;
        };
        QVERIFY(watchesZoneOnly());
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        // inotify has queued the writes' events before the writes returned.
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);

        const auto at = [](const QString& path) { return QFile::encodeName(path); };
        switch (change) {
            case ZoneChange::RelinkByRename:
                QVERIFY(RelinkByRename(zone("Tokyo"), link));
                break;
            case ZoneChange::RelativeRelink:
                QCOMPARE(
                    ::symlink("../zoneinfo/Tokyo", at(link + QStringLiteral(".new")).constData()),
                    0);
                QCOMPARE(
                    ::rename(at(link + QStringLiteral(".new")).constData(), at(link).constData()),
                    0);
                QCOMPARE(QFileInfo(link).canonicalFilePath(),
                         QFileInfo(zone("Tokyo")).canonicalFilePath());
                break;
            case ZoneChange::RemoveAndLink:
                QVERIFY(QFile::remove(link) && QFile::link(zone("Tokyo"), link));
                break;
            case ZoneChange::TargetInPlace:
            case ZoneChange::FileInPlace:
                QVERIFY(WriteFile(link, "TZif Tokyo"));
                break;
            case ZoneChange::TargetByPackage:
                QVERIFY(WriteFile(zone("Berlin.dpkg-new"), "TZif Berlin updated"));
                QCOMPARE(
                    ::link(at(zone("Berlin")).constData(), at(zone("Berlin.dpkg-tmp")).constData()),
                    0);
                QCOMPARE(::rename(at(zone("Berlin.dpkg-new")).constData(),
                                  at(zone("Berlin")).constData()),
                         0);
                QVERIFY(QFile::remove(zone("Berlin.dpkg-tmp")));
                break;
            case ZoneChange::SecondLinkRenamed:
                QVERIFY(RelinkByRename(zone("Tokyo"), second));
                break;
            case ZoneChange::FileByRename:
                QVERIFY(WriteFile(link + QStringLiteral(".new"), "TZif Tokyo"));
                QCOMPARE(
                    ::rename(at(link + QStringLiteral(".new")).constData(), at(link).constData()),
                    0);
                break;
            case ZoneChange::FileByLink:
                QVERIFY(RelinkByRename(zone("Tokyo"), link));
                break;
        }
        QTRY_COMPARE(wakes.count(), 1);
        wake->WakeIn(1h);
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 1);
        QVERIFY(watchesZoneOnly());
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 1);

        // The watches moved to what the zone file is now.
        QVERIFY(WriteFile(QFileInfo(link).canonicalFilePath(), "TZif rewritten"));
        QTRY_COMPARE(wakes.count(), 2);
        wake->WakeIn(1h);
        QVERIFY(RelinkByRename(zone("Lima"), link));
        QTRY_COMPARE(wakes.count(), 3);
        QVERIFY(watchesZoneOnly());
    }

    // While the zone file is missing its folder is watched, for that name alone; once the file is
    // there again the folder is let go.
    void zoneFileMissing() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc"));
        const QString zones = dir.filePath(QStringLiteral("zoneinfo"));
        QVERIFY(QDir().mkpath(etc) && QDir().mkpath(zones));
        const QString berlin = zones + QStringLiteral("/Berlin");
        QVERIFY(WriteFile(berlin, "TZif Berlin"));
        const QString link = etc + QStringLiteral("/localtime");

        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        QVERIFY(WatchedInodes().count(InodeOf(etc, true)) == 1);
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);

        QVERIFY(QFile::link(berlin, link));
        QTRY_COMPARE(wakes.count(), 1);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{0});

        // Removed, and made again only after the wake: the folder is watched in between.
        wake->WakeIn(1h);
        QVERIFY(QFile::remove(link));
        QTRY_COMPARE(wakes.count(), 2);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{1});
        wake->WakeIn(1h);
        QVERIFY(WriteFile(link, "TZif Berlin as a file"));
        QTRY_COMPARE(wakes.count(), 3);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{0});
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 3);
    }

    // The next change of the UTC offset within a limit, from a moment with its fraction.
    void offsetChangeWithin_data() {
        QTest::addColumn<long>("beforeChange");  // whole seconds from now to the change
        QTest::addColumn<long>("nanoseconds");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<std::optional<std::chrono::milliseconds>>("expected");
        using std::chrono::milliseconds;
        QTest::newRow("ten seconds ahead")
            << 10L << 250'000'000L << 60'000 << std::optional(milliseconds(9750));
        QTest::newRow("just reached") << 10L << 0L << 10'000 << std::optional(milliseconds(10000));
        QTest::newRow("out of reach") << 10L << 0L << 9'999 << std::optional<milliseconds>();
        QTest::newRow("a day ahead")
            << 86'399L << 999'000'000L << 86'400'000 << std::optional(milliseconds(86'398'001));
        QTest::newRow("already past") << -5L << 0L << 60'000 << std::optional<milliseconds>();
    }

    void offsetChangeWithin() {
        QFETCH(long, beforeChange);
        QFETCH(long, nanoseconds);
        QFETCH(int, limitMs);
        QFETCH(std::optional<std::chrono::milliseconds>, expected);
        const std::time_t change = 1'711'846'800;
        const auto offsetAt = [&](std::time_t t) { return t < change ? 3600L : 7200L; };
        QCOMPARE(OffsetChangeWithin(change - beforeChange, nanoseconds,
                                    std::chrono::milliseconds(limitMs), offsetAt),
                 expected);
    }

    // Central Europe went to summer time at 01:00 UTC on 31 March 2024.
    void systemOffsetFollowsZone() {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(SystemOffsetAt(1'711'846'799), 3600L);
        QCOMPARE(SystemOffsetAt(1'711'846'800), 7200L);
        const auto change = OffsetChangeWithin(1'711'846'790, 500'000'000, std::chrono::minutes(1),
                                               &SystemOffsetAt);
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        QCOMPARE(change, std::optional(std::chrono::milliseconds(9500)));
    }
};

QTEST_MAIN(WakeTest)
#include "wake_test.moc"
