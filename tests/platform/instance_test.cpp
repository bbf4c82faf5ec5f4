// One Quarn per settings file, in one process: the key, the lock, the "show yourself" message,
// a lock left by a dead Quarn; and the application's start in the tray and its way back.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <future>

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#endif

#include "platform/quarn_app.h"
#include "platform/quarn_instance.h"

using namespace quarn;

class InstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QTemporaryDir runtime_;

    QString Settings(const QString& sub = QStringLiteral("a")) {
        QDir(folder_.path()).mkpath(sub);
        return folder_.filePath(sub + QStringLiteral("/quarn.cfg"));
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY(runtime_.isValid());
        QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("a")));
        QFile::link(folder_.filePath(QStringLiteral("a")),
                    folder_.filePath(QStringLiteral("link")));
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

    // Two spellings of one settings file are one Quarn; two files are two.
    void keyNamesOneFile() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, same);
        QDir(folder_.path()).mkpath(QStringLiteral("a"));
        QDir(folder_.path()).mkpath(QStringLiteral("b"));
        const QString l = InstanceKey(folder_.filePath(left));
        const QString r = InstanceKey(folder_.filePath(right));
        QCOMPARE(l == r, same);
    }

    // A folder reached through a link is the folder itself.
    void linkedFolderIsTheSameFile() {
        const QString linked = folder_.filePath(QStringLiteral("link/quarn.cfg"));
        if (!QFileInfo(folder_.filePath(QStringLiteral("link"))).isSymLink())
            QSKIP("no symbolic links here");
        QCOMPARE(InstanceKey(linked), InstanceKey(Settings()));
    }

    // The second start with the same file is not first; its message reaches the first, which
    // answers, so the second can end.
    void secondStartShowsTheFirst() {
        SingleInstance first(Settings(), runtime_.path());
        QVERIFY(first.First());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);

        SingleInstance second(Settings(), runtime_.path());
        QVERIFY(!second.First());
        // The second blocks on its socket, as a second process would; the first answers from
        // this thread's event loop.
        auto answered =
            std::async(std::launch::async, [&second] { return second.ShowFirst(5000); });
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(answered.get());
    }

    // Copies with different settings files run side by side and hear only their own.
    void differentFilesRunSideBySide() {
        SingleInstance a(Settings(QStringLiteral("a")), runtime_.path());
        SingleInstance b(Settings(QStringLiteral("b")), runtime_.path());
        QVERIFY(a.First());
        QVERIFY(b.First());
        QSignalSpy shownA(&a, &SingleInstance::ShowRequested);
        QSignalSpy shownB(&b, &SingleInstance::ShowRequested);
        SingleInstance again(Settings(QStringLiteral("b")), runtime_.path());
        QVERIFY(!again.First());
        auto answered = std::async(std::launch::async, [&again] { return again.ShowFirst(5000); });
        QTRY_COMPARE(shownB.count(), 1);
        QVERIFY(answered.get());
        QCOMPARE(shownA.count(), 0);
    }

    // A Quarn that died left its lock and its socket: the next start is first all the same and
    // hears later starts.
    void lockOfADeadQuarnNeverBlocks() {
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted(10000));
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished(10000));
        QString lockPath;
        QString socketPath;
        {
            SingleInstance names(Settings(), runtime_.path());
            lockPath = names.LockPath();
            socketPath = names.SocketPath();
        }
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(deadPid) + "\nquarn\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QFile socket(socketPath);
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance next(Settings(), runtime_.path());
        QVERIFY(next.First());
        QSignalSpy shown(&next, &SingleInstance::ShowRequested);
        SingleInstance later(Settings(), runtime_.path());
        QVERIFY(!later.First());
        auto answered = std::async(std::launch::async, [&later] { return later.ShowFirst(5000); });
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(answered.get());
    }

#if !defined(Q_OS_WIN)
    // Only the user may reach the socket; a caller that says anything but "show" gets no answer
    // and shows nothing, and the next start is heard all the same.
    void strangerGetsNoAnswer() {
        SingleInstance first(Settings(), runtime_.path());
        QVERIFY(first.First());
        QCOMPARE(QFileInfo(first.SocketPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);

        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // A first that never closes fails the case instead of hanging it.
        const timeval patience{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(first.SocketPath());
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const QByteArray hello = "hello\n";
        QCOMPARE(::send(fd, hello.constData(), static_cast<std::size_t>(hello.size()), 0),
                 static_cast<ssize_t>(hello.size()));
        // The first closes the connection from its event loop: the read ends with nothing.
        auto answer = std::async(std::launch::async, [fd] {
            char byte = 0;
            return ::recv(fd, &byte, 1, 0);
        });
        QTRY_VERIFY(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(answer.get(), static_cast<ssize_t>(0));
        ::close(fd);
        QCOMPARE(shown.count(), 0);

        SingleInstance second(Settings(), runtime_.path());
        auto answered =
            std::async(std::launch::async, [&second] { return second.ShowFirst(5000); });
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(answered.get());
    }
#endif

    // A lock held by a Quarn that does not answer: the second start gives up in time.
    void silentHolderDoesNotHangTheSecondStart() {
        QString lockPath;
        {
            SingleInstance names(Settings(), runtime_.path());
            lockPath = names.LockPath();
        }
        QLockFile held(lockPath);
        QVERIFY(held.tryLock(0));
        SingleInstance second(Settings(), runtime_.path());
        QVERIFY(!second.First());
        QVERIFY(!second.ShowFirst(200));
    }

    // A start in the tray: with a notification area the window stays hidden and minimized;
    // a later start brings it back, with its restore event, once.
    void startInTheTrayThenBroughtBack() {
        QWidget window;
        Application application([] { return true; }, [] {});
        application.SetMainWindow(&window);
        QSignalSpy restored(&application, &Application::OnRestore);
        QSignalSpy minimized(&application, &Application::OnMinimize);
        application.StartMinimized();
        QVERIFY(application.Minimized());
        QVERIFY(!window.isVisible());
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

QTEST_MAIN(InstanceTest)
#include "instance_test.moc"
