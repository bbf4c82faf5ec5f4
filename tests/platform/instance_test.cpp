// One Quarn per settings file: the key and the bus name, the lock, the "show yourself" call on a
// private session bus this test starts, a Quarn that died; the application's start in the tray
// and its way back; and real Quarn processes asked to end by a signal.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>

#include "engine/quarn_quarn.h"
#include "platform/quarn_app.h"
#include "platform/quarn_instance.h"
#include "settings/config.h"

using namespace quarn;

namespace {

const QString ApplicationInterface = QStringLiteral("org.freedesktop.Application");

// The grammar of a well-known bus name: two or more elements of [A-Za-z0-9_-], none starting
// with a digit, at most 255 characters.
bool ValidBusName(const QString& name) {
    static const QRegularExpression element(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*$"));
    const QStringList elements = name.split(QLatin1Char('.'));
    if (name.size() > 255 || elements.size() < 2)
        return false;
    for (const QString& e : elements) {
        if (!element.match(e).hasMatch())
            return false;
    }
    return true;
}

// A settings file for a zone: +1 asks nothing at start and the window comes up; ZoneUnset
// opens the error box at start.
QByteArray SettingsFor(std::int8_t zone) {
    ConfigRecord record;
    SetDefaults(record);
    record.TimeZone = zone;
    const ConfigFileBytes bytes = EncodeConfigFile(record);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray PlainSettings() {
    return SettingsFor(1);
}

// A Quarn process in miniature: it holds the lock and the name until it is killed.
int Hold(const QString& settings, const QString& runtime, const QString& address) {
    int argc = 1;
    char name[] = "holder";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SingleInstance instance(settings, runtime, address);
    QString why;
    if (!instance.First() || !instance.Serve(&why)) {
        std::fprintf(stderr, "holder: %s\n", qPrintable(why));
        return 1;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    QProcess daemon_;
    QString address_;

    QString Settings(const QString& sub = QStringLiteral("a")) {
        QDir(folder_.path()).mkpath(sub);
        return folder_.filePath(sub + QStringLiteral("/quarn.cfg"));
    }

    // A caller that is not a Quarn: a connection of its own to the same bus.
    QDBusConnection Stranger() {
        return QDBusConnection::connectToBus(address_, QStringLiteral("stranger"));
    }

    static QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                             const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(arguments);
        return call;
    }

    // The answer's owner serves from this thread: wait with the message loop running.
    QDBusMessage Ask(const QDBusMessage& call) {
        return Stranger().call(call, QDBus::BlockWithGui, 20000);
    }

    // A later start with the settings file is not first, and its call reaches `first`, which
    // serves it and shows once. The later start blocks on its call, as a second process would;
    // `first` answers from this thread's message loop.
    void LaterStartShows(SingleInstance& first, const QString& settings) {
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        SingleInstance later(settings, runtime_.path(), address_);
        QVERIFY(!later.First());
        auto answered = std::async(std::launch::async, [&later] { return later.ShowFirst(); });
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(answered.get());
    }

    // The names that Quarns own on the bus.
    QStringList QuarnNames() {
        QDBusConnectionInterface* bus = Stranger().interface();
        const QStringList names =
            bus != nullptr ? bus->registeredServiceNames().value() : QStringList();
        return names.filter(QStringLiteral(QUARN_APP_ID "."));
    }

    bool Owned(const QString& name) {
        QDBusConnectionInterface* bus = Stranger().interface();
        return bus != nullptr && bus->isServiceRegistered(name).value();
    }

    // A real Quarn: a copy in a folder of its own, its settings beside it (none when settings
    // is null), on this test's bus and runtime folder. Signals as a shell with job control
    // leaves them, except SIGHUP ignored (as by nohup) when asked.
    void StartQuarn(QProcess& quarn, const QByteArray* settings, bool hangupIgnored = false) {
        PrepareQuarn(quarn, settings, hangupIgnored);
        if (QTest::currentTestFailed())
            return;
        quarn.start(RealExecutable(), {});
        QVERIFY(quarn.waitForStarted(30000));
        // Its name is taken once what it shows first (the window, or a box at start) is on
        // screen, from its running message loop.
        QTRY_VERIFY_WITH_TIMEOUT(
            Owned(InstanceBusName(RealSettings())) || quarn.state() == QProcess::NotRunning, 60000);
        QVERIFY2(quarn.state() == QProcess::Running, quarn.readAll().constData());
    }

    QString RealExecutable() { return folder_.filePath(QStringLiteral("real/quarn")); }

    // The copy, its settings and its environment, for StartQuarn.
    void PrepareQuarn(QProcess& quarn, const QByteArray* settings, bool hangupIgnored) {
        const QString folder = folder_.filePath(QStringLiteral("real"));
        QDir(folder).mkpath(QStringLiteral("."));
        const QString executable = folder + QStringLiteral("/quarn");
        if (!QFile::exists(executable))
            QVERIFY(QFile::copy(QStringLiteral(QUARN_EXECUTABLE), executable));
#ifdef QUARN_WINDOW_PROGRAM
        // Its window program beside it, as in a portable copy.
        const QString window = folder + QStringLiteral("/quarn-window");
        if (!QFile::exists(window))
            QVERIFY(QFile::copy(QStringLiteral(QUARN_WINDOW_PROGRAM), window));
#endif
        QFile::remove(RealSettings());
        if (settings != nullptr) {
            QFile file(RealSettings());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(*settings), settings->size());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("HOME"), folder_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        quarn.setProcessEnvironment(env);
        quarn.setProcessChannelMode(QProcess::MergedChannels);
        quarn.setChildProcessModifier([hangupIgnored] {
            sigset_t three;
            sigemptyset(&three);
            for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
                std::signal(number, SIG_DFL);
                sigaddset(&three, number);
            }
            sigprocmask(SIG_UNBLOCK, &three, nullptr);
            if (hangupIgnored)
                std::signal(SIGHUP, SIG_IGN);
        });
    }

    QString RealSettings() {
        return folder_.filePath(QStringLiteral("real/quarn.cfg"));
    }

    // The settings file's bytes; empty when there is none.
    QByteArray RealSettingsBytes() {
        QFile file(RealSettings());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lock file of the Quarn that holds the real settings file, asked as a later start.
    QString HeldLock() {
        SingleInstance later(RealSettings(), runtime_.path(), address_);
        return later.First() ? QString() : later.LockPath();
    }

    // Ended by itself with status 0, within a guard that a loaded machine or a sanitizer
    // build meets.
    static void EndsWithZero(QProcess& quarn) {
        // Returns as soon as it ends; the guard only bounds a Quarn that never does.
        const bool ended = quarn.waitForFinished(60000);
        const QByteArray output = quarn.readAll();
        QVERIFY2(ended, "still running a minute after the signal");
        QVERIFY2(quarn.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(quarn.exitCode() == 0, output.constData());
    }

    // Nothing left behind: no lock, no name, and the next start is the first and serves.
    void LeavesNothing(const QString& lockPath) {
        QVERIFY2(!QFile::exists(lockPath), qPrintable(lockPath));
        // Released by Quarn itself before it ended, not dropped later by the bus.
        QVERIFY(!Owned(InstanceBusName(RealSettings())));
        SingleInstance next(RealSettings(), runtime_.path(), address_);
        QVERIFY(next.First());
        QString why;
        QVERIFY2(next.Serve(&why), qPrintable(why));
    }

    // The signals this process has ignored and caught, from the system's own account.
    static quint64 SignalMask(qint64 pid, const char* field) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(static_cast<int>(std::strlen(field)))
                    .trimmed()
                    .toULongLong(nullptr, 16);
        }
        return 0;
    }
    static quint64 Bit(int number) {
        return quint64{1} << (number - 1);
    }

    // Connections on the bus, this test's own included.
    int Connections() {
        QDBusConnectionInterface* bus = Stranger().interface();
        const QStringList names =
            bus != nullptr ? bus->registeredServiceNames().value() : QStringList();
        return static_cast<int>(std::count_if(names.begin(), names.end(), [](const QString& name) {
            return name.startsWith(QLatin1Char(':'));
        }));
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY(runtime_.isValid());
        QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("a")));
        QFile::link(folder_.filePath(QStringLiteral("a")),
                    folder_.filePath(QStringLiteral("link")));
        // A session bus of the test's own (dbus-daemon, installed by the scripts).
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        QVERIFY2(daemon_.waitForStarted(30000), "dbus-daemon did not start; is it installed?");
        while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running)
            daemon_.waitForReadyRead(30000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY2(!address_.isEmpty(), qPrintable(daemon_.readAllStandardError()));
        QVERIFY(Stranger().isConnected());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        daemon_.kill();
        daemon_.waitForFinished(30000);
    }

    void cleanup() {
        QDir runtime(runtime_.path());
        for (const QString& name : runtime.entryList(QDir::Files | QDir::System))
            runtime.remove(name);
    }

    void keyNamesOneFile_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("same");
        QTest::newRow("dot in the path") << "a/quarn.cfg"
                                         << "a/./quarn.cfg" << true;
        QTest::newRow("dot-dot in the path") << "a/quarn.cfg"
                                             << "b/../a/quarn.cfg" << true;
        QTest::newRow("other folder") << "a/quarn.cfg"
                                      << "b/quarn.cfg" << false;
        QTest::newRow("other file") << "a/quarn.cfg"
                                    << "a/other.cfg" << false;
    }

    // Two spellings of one settings file are one Quarn; two files are two. The bus name follows.
    void keyNamesOneFile() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, same);
        QDir(folder_.path()).mkpath(QStringLiteral("a"));
        QDir(folder_.path()).mkpath(QStringLiteral("b"));
        const QString l = folder_.filePath(left);
        const QString r = folder_.filePath(right);
        QCOMPARE(InstanceKey(l) == InstanceKey(r), same);
        QCOMPARE(InstanceBusName(l) == InstanceBusName(r), same);
    }

    // A folder reached through a link is the folder itself.
    void linkedFolderIsTheSameFile() {
        const QString linked = folder_.filePath(QStringLiteral("link/quarn.cfg"));
        if (!QFileInfo(folder_.filePath(QStringLiteral("link"))).isSymLink())
            QSKIP("no symbolic links here");
        QCOMPARE(InstanceKey(linked), InstanceKey(Settings()));
    }

    // The name is the app id's, one element more, and a name the bus takes, also for files whose
    // key starts with a digit.
    void busNameIsValid() {
        int digitFirst = 0;
        for (int i = 0; i < 64; ++i) {
            const QString file = folder_.filePath(QStringLiteral("a/quarn%1.cfg").arg(i));
            const QString name = InstanceBusName(file);
            QVERIFY2(name.startsWith(QStringLiteral("io.github.quarn.Quarn.")), qPrintable(name));
            QCOMPARE(name.count(QLatin1Char('.')), 4);
            QVERIFY2(ValidBusName(name), qPrintable(name));
            if (InstanceKey(file).front().isDigit())
                ++digitFirst;
        }
        // 64 hashes: a key starting with a digit is all but certain among them.
        QVERIFY(digitFirst > 0);
    }

    // The second start with the same file is not first; its call reaches the first, which
    // answers, so the second can end.
    void secondStartShowsTheFirst() {
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.First());
        QString why;
        QVERIFY2(first.Serve(&why), qPrintable(why));
        QVERIFY(Owned(InstanceBusName(Settings())));
        LaterStartShows(first, Settings());
    }

    // A second start while the first is still on its way to the screen, its name not yet taken:
    // the call is made again until the first answers.
    void askedBeforeTheNameIsTaken() {
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.First());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        const int before = Connections();
        SingleInstance second(Settings(), runtime_.path(), address_);
        auto answered = std::async(std::launch::async, [&second] { return second.ShowFirst(); });
        // The second is on the bus, its first call right behind its greeting.
        QTRY_VERIFY(Connections() > before);
        QVERIFY(!Owned(first.BusName()));
        QVERIFY(first.Serve());
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(answered.get());
    }

    // What the desktop sees: org.freedesktop.Application with Activate(a{sv}) at the app id's path.
    void exportsTheStandardInterface() {
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.Serve());
        const QDBusMessage reply = Ask(Call(
            first.BusName(), QString::fromLatin1(InstanceObjectPath),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString xml = reply.arguments().value(0).toString();
        QVERIFY2(xml.contains(QStringLiteral("<interface name=\"org.freedesktop.Application\">")),
                 qPrintable(xml));
        QVERIFY2(xml.contains(QRegularExpression(
                     QStringLiteral("<method name=\"Activate\">\\s*<arg [^>]*type=\"a\\{sv\\}\""))),
                 qPrintable(xml));
        QCOMPARE(QString::fromLatin1(InstanceObjectPath), QStringLiteral("/io/github/quarn/Quarn"));
    }

    // Copies with different settings files run side by side under names of their own, and hear
    // only their own.
    void differentFilesRunSideBySide() {
        SingleInstance a(Settings(QStringLiteral("a")), runtime_.path(), address_);
        SingleInstance b(Settings(QStringLiteral("b")), runtime_.path(), address_);
        QVERIFY(a.First());
        QVERIFY(b.First());
        QVERIFY(a.BusName() != b.BusName());
        QVERIFY(a.Serve());
        QVERIFY(b.Serve());
        QSignalSpy shownA(&a, &SingleInstance::ShowRequested);
        LaterStartShows(b, Settings(QStringLiteral("b")));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shownA.count(), 0);
    }

    // A lock file left by a Quarn that died: the next start is first all the same and hears
    // later starts.
    void lockOfADeadQuarnNeverBlocks() {
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted(10000));
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished(10000));
        QString lockPath;
        {
            SingleInstance names(Settings(), runtime_.path(), address_);
            lockPath = names.LockPath();
        }
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(deadPid) + "\nquarn\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        SingleInstance next(Settings(), runtime_.path(), address_);
        QVERIFY(next.First());
        QVERIFY(next.Serve());
        LaterStartShows(next, Settings());
    }

    // A Quarn process killed outright: the bus drops its name, its lock is stale at once, and
    // the next start takes both and hears later starts.
    void deadQuarnLeavesNoNameAndAStaleLock() {
        const QString name = InstanceBusName(Settings());
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold"), Settings(), runtime_.path(), address_});
        QVERIFY(holder.waitForStarted(30000));
        while (!holder.canReadLine() && holder.state() == QProcess::Running)
            holder.waitForReadyRead(30000);
        QCOMPARE(holder.readLine(), QByteArray("serving\n"));
        QVERIFY(Owned(name));
        QString lockPath;
        {
            SingleInstance meanwhile(Settings(), runtime_.path(), address_);
            QVERIFY(!meanwhile.First());
            lockPath = meanwhile.LockPath();
        }

        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QTRY_VERIFY(!Owned(name));
        QVERIFY(QFile::exists(lockPath));

        SingleInstance next(Settings(), runtime_.path(), address_);
        QVERIFY(next.First());
        QString why;
        QVERIFY2(next.Serve(&why), qPrintable(why));
        LaterStartShows(next, Settings());
    }

    void strangerGetsNoShow_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        const QString path = QString::fromLatin1(InstanceObjectPath);
        QTest::newRow("Open") << path << ApplicationInterface << "Open"
                              << QVariantList{QStringList{QStringLiteral("file:///etc/passwd")},
                                              QVariantMap()};
        QTest::newRow("ActivateAction")
            << path << ApplicationInterface << "ActivateAction"
            << QVariantList{QStringLiteral("quit"), QVariantList(), QVariantMap()};
        QTest::newRow("Activate with a string")
            << path << ApplicationInterface << "Activate" << QVariantList{QStringLiteral("show")};
        QTest::newRow("Activate with nothing")
            << path << ApplicationInterface << "Activate" << QVariantList();
        QTest::newRow("Activate elsewhere")
            << "/" << ApplicationInterface << "Activate" << QVariantList{QVariantMap()};
        QTest::newRow("Activate of another interface") << path << "io.github.quarn.Quarn"
                                                       << "Activate" << QVariantList{QVariantMap()};
    }

    // A call that is not Activate(a{sv}) on org.freedesktop.Application gets an error and shows
    // nothing; the next start is heard all the same.
    void strangerGetsNoShow() {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.Serve());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);

        const QDBusMessage reply = Ask(Call(first.BusName(), path, interface, method, arguments));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        // A show would come from the message loop: let it turn.
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 0);

        const QDBusMessage activate =
            Ask(Call(first.BusName(), QString::fromLatin1(InstanceObjectPath), ApplicationInterface,
                     QStringLiteral("Activate"), {QVariantMap()}));
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(shown.count(), 1);
    }

    // The launcher's activation token reaches the first as platform-data's activation-token,
    // taken once; the X11 startup id goes along under its own name.
    void laterStartPassesItsActivationToken() {
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.Serve());
        qputenv("XDG_ACTIVATION_TOKEN", "sway-token-17");
        LaterStartShows(first, Settings());
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QCOMPARE(first.TakeActivationToken(), QStringLiteral("sway-token-17"));
        QCOMPARE(first.TakeActivationToken(), QString());
        // Without one nothing is passed.
        LaterStartShows(first, Settings());
        QCOMPARE(first.TakeActivationToken(), QString());
    }

    void activateCarriesAToken_data() {
        QTest::addColumn<QVariantMap>("platformData");
        QTest::addColumn<QString>("token");
        QTest::newRow("token") << QVariantMap{{QStringLiteral("activation-token"),
                                               QStringLiteral("abc 123")}}
                               << QStringLiteral("abc 123");
        QTest::newRow("token and startup id")
            << QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("id_TIME5")},
                           {QStringLiteral("activation-token"), QStringLiteral("t")}}
            << QStringLiteral("t");
        QTest::newRow("startup id only")
            << QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("id_TIME5")}}
            << QString();
        QTest::newRow("a token that is no string")
            << QVariantMap{{QStringLiteral("activation-token"), 42}} << QString();
        QTest::newRow("nothing") << QVariantMap() << QString();
    }

    // The desktop's own Activate, as a launcher calls it: the window is asked for with the
    // token in platform-data, and only a string counts.
    void activateCarriesAToken() {
        QFETCH(QVariantMap, platformData);
        QFETCH(QString, token);
        SingleInstance first(Settings(), runtime_.path(), address_);
        QVERIFY(first.Serve());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        const QDBusMessage reply =
            Ask(Call(first.BusName(), QString::fromLatin1(InstanceObjectPath), ApplicationInterface,
                     QStringLiteral("Activate"), {platformData}));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(first.TakeActivationToken(), token);
    }

    // A lock held by a Quarn that does not answer: the second start gives up in time and says
    // which name nobody owned.
    void silentHolderDoesNotHangTheSecondStart() {
        QString lockPath;
        {
            SingleInstance names(Settings(), runtime_.path(), address_);
            lockPath = names.LockPath();
        }
        QLockFile held(lockPath);
        QVERIFY(held.tryLock(0));
        SingleInstance second(Settings(), runtime_.path(), address_);
        QVERIFY(!second.First());
        QString why;
        QVERIFY(!second.ShowFirst(200, &why));
        QVERIFY2(why.contains(InstanceBusName(Settings())), qPrintable(why));
    }

    // No bus at all: the lock still keeps a second Quarn from starting, and both sides say why
    // they cannot talk.
    void noBusStillOneQuarn() {
        const QString nowhere =
            QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("no-bus"));
        SingleInstance first(Settings(), runtime_.path(), nowhere);
        QVERIFY(first.First());
        QString why;
        QVERIFY(!first.Serve(&why));
        QVERIFY2(why.startsWith(QStringLiteral("no session bus")), qPrintable(why));

        SingleInstance second(Settings(), runtime_.path(), nowhere);
        QVERIFY(!second.First());
        why.clear();
        QVERIFY(!second.ShowFirst(60000, &why));
        QVERIFY2(why.startsWith(QStringLiteral("no session bus")), qPrintable(why));
    }

    // The name is taken only once a window shown before has its first picture, and at the first
    // turn of the message loop when no window is shown (a start in the tray).
    void nameTakenOnceOnScreen_data() {
        QTest::addColumn<bool>("showWindow");
        QTest::newRow("window shown") << true;
        QTest::newRow("in the tray") << false;
    }

    void nameTakenOnceOnScreen() {
        QFETCH(bool, showWindow);
        QWidget window;
        window.resize(200, 100);
        if (showWindow)
            window.show();
        SingleInstance first(Settings(), runtime_.path(), address_);
        bool exposedThen = false;
        connect(&first, &SingleInstance::ServeTried, this, [&](bool) {
            exposedThen = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
        });
        QSignalSpy tried(&first, &SingleInstance::ServeTried);
        first.ServeWhenShown();
        QVERIFY(!first.Serving());
        QVERIFY(tried.wait(20000));
        QCOMPARE(tried.count(), 1);
        QCOMPARE(tried.at(0).at(0).toBool(), true);
        QVERIFY(first.Serving());
        QCOMPARE(exposedThen, showWindow);
        QVERIFY(Owned(first.BusName()));
    }

    void signalEndsQuarn_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("hasSettings");
        const QByteArray plain = PlainSettings();
        // No zone set: the error box at start, modal, waits for an answer.
        const QByteArray unsetZone = SettingsFor(ZoneUnset);
        const std::pair<const char*, int> numbers[] = {
            {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
        for (const auto& [name, number] : numbers) {
            QTest::addRow("%s, window", name) << number << plain << true;
            QTest::addRow("%s, zone box", name) << number << unsetZone << true;
            // No settings file: the box that says they are restored, which writes them once
            // answered.
            QTest::addRow("%s, restore box", name) << number << QByteArray() << false;
        }
    }

    // A signal ends a real Quarn as Exit does, also with a box open: status 0, the box gone
    // unanswered (nothing written), the lock removed, the bus name released, and the next start
    // is the first.
    void signalEndsQuarn() {
        QFETCH(int, number);
        QFETCH(QByteArray, settings);
        QFETCH(bool, hasSettings);
        QProcess quarn;
        StartQuarn(quarn, hasSettings ? &settings : nullptr);
        if (QTest::currentTestFailed())
            return;
        const QString lock = HeldLock();
        QVERIFY(!lock.isEmpty());
        QVERIFY(QFile::exists(lock));
        QCOMPARE(RealSettingsBytes(), settings);

        QCOMPARE(::kill(static_cast<pid_t>(quarn.processId()), number), 0);
        EndsWithZero(quarn);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(RealSettingsBytes(), settings);
        QCOMPARE(QFile::exists(RealSettings()), hasSettings);
        LeavesNothing(lock);
    }

#ifdef QUARN_WINDOW_FROM_BINDIR
    // Installed, quarn and its window program lie in two folders. The window still takes
    // quarn's place: its settings are the ones beside quarn, and so is its name on the bus.
    void installedWindowTakesQuarnsPlace() {
        const QByteArray plain = PlainSettings();
        QProcess quarn;
        PrepareQuarn(quarn, &plain, false);
        if (QTest::currentTestFailed())
            return;
        const QString bin = folder_.filePath(QStringLiteral("installed/bin"));
        const QString window = QDir::cleanPath(bin + QStringLiteral("/" QUARN_WINDOW_FROM_BINDIR));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(QFileInfo(window).path()));
        QVERIFY(QFile::copy(QStringLiteral(QUARN_EXECUTABLE), bin + QStringLiteral("/quarn")));
        QVERIFY(QFile::copy(QStringLiteral(QUARN_WINDOW_PROGRAM), window));
        const QString settings = bin + QStringLiteral("/quarn.cfg");
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(plain), plain.size());
        file.close();

        quarn.start(bin + QStringLiteral("/quarn"), {});
        QVERIFY(quarn.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!QuarnNames().isEmpty() || quarn.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(quarn.state() == QProcess::Running, quarn.readAll().constData());
        QCOMPARE(QuarnNames(), QStringList{InstanceBusName(settings)});
        QCOMPARE(::kill(static_cast<pid_t>(quarn.processId()), SIGTERM), 0);
        EndsWithZero(quarn);
    }
#endif

    // SIGTERM in the moment after the lock is made, before the message loop runs: Quarn still
    // ends as Exit does, with status 0, and leaves no lock behind.
    void signalJustAfterTheLock() {
        const QByteArray plain = PlainSettings();
        QProcess quarn;
        PrepareQuarn(quarn, &plain, false);
        if (QTest::currentTestFailed())
            return;
        QProcessEnvironment env = quarn.processEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUARN_SIGNAL_AFTER_LOCK));
        // Under AddressSanitizer the sanitizer's library must otherwise come first.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
        quarn.setProcessEnvironment(env);
        QString lock;
        {
            const SingleInstance probe(RealSettings(), runtime_.path(), address_);
            QVERIFY(probe.First());
            lock = probe.LockPath();
        }
        QVERIFY(!QFile::exists(lock));
        quarn.start(RealExecutable(), {});
        QVERIFY(quarn.waitForStarted(30000));
        const bool ended = quarn.waitForFinished(60000);
        const QByteArray output = quarn.readAll();
        QVERIFY2(ended, "still running a minute after the signal");
        QVERIFY2(quarn.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by signal %1; output: %2")
                                .arg(quarn.exitCode())
                                .arg(QString::fromLocal8Bit(output))));
        QVERIFY2(quarn.exitCode() == 0, output.constData());
        LeavesNothing(lock);
    }

    // Signals in a burst while Quarn is ending, all three kinds mixed: it still ends with 0
    // and leaves nothing behind.
    void burstOfSignals() {
        const QByteArray plain = PlainSettings();
        QProcess quarn;
        StartQuarn(quarn, &plain);
        if (QTest::currentTestFailed())
            return;
        const QString lock = HeldLock();
        const auto pid = static_cast<pid_t>(quarn.processId());
        const int kinds[] = {SIGTERM, SIGINT, SIGHUP};
        // Until it is gone, or a thousand: some land while it closes and tears down.
        int sent = 0;
        while (sent < 1000 && ::kill(pid, kinds[sent % 3]) == 0)
            ++sent;
        QVERIFY(sent > 0);
        EndsWithZero(quarn);
        if (QTest::currentTestFailed())
            return;
        LeavesNothing(lock);
    }

    // Started with SIGHUP ignored (nohup): it stays ignored and Quarn runs on; SIGTERM still
    // ends it cleanly.
    void ignoredHangupStaysIgnored() {
        const QByteArray plain = PlainSettings();
        QProcess quarn;
        StartQuarn(quarn, &plain, true);
        if (QTest::currentTestFailed())
            return;
        const QString lock = HeldLock();
        const qint64 pid = quarn.processId();
        QVERIFY(SignalMask(pid, "SigIgn:") & Bit(SIGHUP));
        const quint64 caught = SignalMask(pid, "SigCgt:");
        QVERIFY(caught & Bit(SIGTERM));
        QVERIFY(caught & Bit(SIGINT));
        QVERIFY(!(caught & Bit(SIGHUP)));
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGHUP), 0);
        // An answer from its loop after the hangup: it is still there and serving.
        const QDBusMessage reply =
            Ask(Call(InstanceBusName(RealSettings()), QString::fromLatin1(InstanceObjectPath),
                     ApplicationInterface, QStringLiteral("Activate"), {QVariantMap()}));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(quarn.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        EndsWithZero(quarn);
        if (QTest::currentTestFailed())
            return;
        LeavesNothing(lock);
    }

    // A start in the tray: with a notification area the window stays hidden and counts as
    // minimized; a later start brings it back, with its restore event, once.
    void startInTheTrayThenBroughtBack() {
        QWidget window;
        Application application([] { return true; }, [] {});
        application.SetMainWindow(&window);
        QSignalSpy restored(&application, &Application::OnRestore);
        QSignalSpy minimized(&application, &Application::OnMinimize);
        application.StartMinimized();
        QVERIFY(application.Minimized());
        QVERIFY(!window.isVisible());
        // Not put in the minimized state while hidden: X would map it iconic when brought back,
        // and the window manager could take it for a minimize (back to the tray, unseen).
        QVERIFY(!window.isMinimized());
        QCOMPARE(minimized.count(), 0);

        application.BringBack();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(!application.Minimized());
        QCOMPARE(restored.count(), 1);

        // Already on screen: brought to the front, no second restore.
        application.BringBack();
        QCOMPARE(restored.count(), 1);
        QVERIFY(window.isVisible());
    }

    // A later start brings back the window of a Quarn that started in the tray, through the
    // same wiring as the program's.
    void laterStartBringsBackTheWindow() {
        QWidget window;
        Application application([] { return true; }, [] {});
        application.SetMainWindow(&window);
        application.StartMinimized();
        QVERIFY(!window.isVisible());
        const QString settings = Settings(QStringLiteral("tray"));
        SingleInstance first(settings, runtime_.path(), address_);
        QVERIFY(first.First());
        BringBackOnRequest(first, application);
        QString why;
        QVERIFY2(first.Serve(&why), qPrintable(why));
        SingleInstance later(settings, runtime_.path(), address_);
        QVERIFY(!later.First());
        auto answered = std::async(std::launch::async, [&later] { return later.ShowFirst(); });
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 20000);
        QVERIFY(answered.get());
        QVERIFY(!application.Minimized());
    }

    // Where the platform cannot report a minimize (Wayland), a window on screen may still sit on
    // another workspace or be put away: a later start brings it back as the tray's click does,
    // and hands the token to Qt's Wayland plugin, which activates with it.
    void laterStartOnWaylandMapsAnewWithItsToken() {
        QWidget window;
        Application application([] { return true; }, [] {});
        application.SetMainWindow(&window);
        application.SetMinimizeReported(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy restored(&application, &Application::OnRestore);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        application.BringBack();
        QCOMPARE(restored.count(), 1);
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
        application.BringBack(QStringLiteral("token-9"));
        QCOMPARE(restored.count(), 2);
        QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-9"));
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QVERIFY(window.isVisible());

        // Where minimizes are reported the token is no one's to take: not left for children.
        application.SetMinimizeReported(true);
        application.BringBack(QStringLiteral("token-10"));
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
    }

    // Without a notification area a hidden window could not be reached: it starts minimized
    // to the taskbar instead.
    void startMinimizedWithoutTray() {
        QWidget window;
        Application application([] { return false; }, [] {});
        application.SetMainWindow(&window);
        application.StartMinimized();
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
    }
};

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], "--hold") == 0)
        return Hold(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                    QString::fromLocal8Bit(argv[4]));
    QApplication app(argc, argv);
    InstanceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "instance_test.moc"
