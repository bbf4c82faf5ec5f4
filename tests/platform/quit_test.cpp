// The system's requests to end: a signal raised in this process reaches the watcher on the
// message loop with its number; a burst is answered and the watcher still hears the next one; a
// signal after the watcher is gone ends nothing and is not reported to the next watcher.

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "platform/quarn_quit.h"

using namespace quarn;

class QuitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Whatever started the test may have set one ignored; the watcher keeps such a one.
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    }

    void reportsTheSignal_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // Heard on the loop, not in the handler, and with the signal's own number.
    void reportsTheSignal() {
        QFETCH(int, number);
        QuitSignals watcher;
        QVERIFY(watcher.Watching());
        QSignalSpy received(&watcher, &QuitSignals::Received);
        QCOMPARE(std::raise(number), 0);
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), number);
    }

    // A thousand at once: the first one's number, far fewer reports than signals, and the
    // watcher still answers the next signal on its own.
    void burstThenOneMore() {
        QuitSignals watcher;
        QSignalSpy received(&watcher, &QuitSignals::Received);
        const int burst[] = {SIGHUP, SIGTERM, SIGINT};
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(std::raise(burst[i % 3]), 0);
        QTRY_VERIFY(received.count() >= 1);
        QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(std::raise(SIGINT), 0);
        QTRY_COMPARE(received.last().at(0).toInt(), SIGINT);
        QVERIFY2(received.count() < 100, qPrintable(QString::number(received.count())));
    }

    // Once the watcher is gone a request ends nothing (the program is ending already); the next
    // watcher does not take it for one of its own.
    void afterTheWatcherNothingEnds() {
        { QuitSignals gone; }
        QCOMPARE(std::raise(SIGTERM), 0);
        QuitSignals next;
        QSignalSpy received(&next, &QuitSignals::Received);
        QCOMPARE(std::raise(SIGHUP), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
    }
};

QTEST_GUILESS_MAIN(QuitTest)

#include "quit_test.moc"
