// Windows's wake source: a change of the clock or of the system's settings (the zone among
// them), as Windows announces it to every top-level window, wakes it at once; other news does
// not.

#include <windows.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include "platform/quarn_wake.h"

class WakeWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void announcedChangeWakesAtOnce_data() {
        QTest::addColumn<uint>("message");
        QTest::addColumn<int>("wakes");
        QTest::newRow("clock set") << uint(WM_TIMECHANGE) << 1;
        QTest::newRow("settings changed") << uint(WM_SETTINGCHANGE) << 1;
        QTest::newRow("fonts changed") << uint(WM_FONTCHANGE) << 0;
    }

    void announcedChangeWakesAtOnce() {
        QFETCH(uint, message);
        QFETCH(int, wakes);
        const auto wake = quarn::MakeSystemWakeSource();
        QSignalSpy woken(wake.get(), &quarn::WakeSource::Wake);
        wake->WakeIn(std::chrono::hours(1));
        DWORD_PTR answer = 0;
        // As the system sends it: to every top-level window, waiting for each.
        QVERIFY(::SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                      &answer) != 0);
        QCoreApplication::processEvents();
        QCOMPARE(woken.count(), wakes);
    }
};

QTEST_MAIN(WakeWindowsTest)
#include "wake_windows_test.moc"
