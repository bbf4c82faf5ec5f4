// The main window on real widgets: start-up, the tick, the tray, the commands, copy and save.
// The clock is one the test sets; message boxes are scripted; the settings dialog is the real
// one, answered from its own modal loop.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/quarn_app.h"
#include "settings/config.h"
#include "settings/quarn_zone.h"
#include "tests/support/read_file.h"
#include "tests/support/scoped_tz.h"
#include "tests/support/special_files.h"
#include "tests/support/system_texts.h"
#include "tests/support/test_clock.h"
#include "tests/support/window_rig.h"
#include "ui/quarn_about.h"
#include "ui/quarn_convert.h"
#include "ui/quarn_labels.h"
#include "ui/quarn_main.h"
#include "ui/quarn_set.h"

using namespace quarn;
using quarn::test::FileIdentity;
using quarn::test::FolderInTheWayText;
using quarn::test::ScopedTestClock;
using quarn::test::TestClock;

Q_DECLARE_METATYPE(quarn::Moment)

namespace {

const QString RestoreText = QString::fromUtf8(RestoreMessage.data(), RestoreMessage.size());
const QString ZoneText = QStringLiteral(
    "Fnord be! Quarn cannot operate without correct time-zone setting.\r"
    "You'll now set the time-zone correctly. \r\r"
    "If you don't know your time-zone, send five tons of flax to:\r\r"
    "California State Bureau of Furniture and Bedding,\r"
    "1021 'D' Street, Sacramento CA 94814, Amnerika");
const QString LiesText = QStringLiteral(
    "Machine lies about Time Zone through its teeth. No good. Must set manually. Fnord.");
const QString ResetText = QStringLiteral("Quarn will be reset and terminated.\rIs this OK fnord?");

constexpr int NoFile = -1000;
constexpr int NoOffset = -100000;

using test::ScopedTz;

// Runs act on the first modal dialog of type D once its modal loop runs.
template <class D>
void WhenDialog(std::function<void(D*)> act, int tries = 500) {
    QTimer::singleShot(0, [act = std::move(act), tries]() mutable {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (tries > 0)
                WhenDialog<D>(std::move(act), tries - 1);
            return;
        }
        const QPointer<D> guard(dialog);
        act(dialog);
        // A failed check inside must not leave the test waiting on an open dialog.
        if (QTest::currentTestFailed() && guard && guard->isVisible())
            guard->reject();
    });
}

using test::ReadFile;
Moment FailingClock() {
    throw std::system_error(EIO, std::generic_category(), "clock");
}

// Runs act on a modal dialog of type D whenever one is open, as long as context lives.
template <class D>
void PollDialog(QObject* context, std::function<void(D*)> act) {
    QTimer::singleShot(0, context, [context, act = std::move(act)]() mutable {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            dialog != nullptr && dialog->isVisible())
            act(dialog);
        PollDialog<D>(context, std::move(act));
    });
}

using Rig = test::WindowRig;

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        MachineLies = false;
        QApplication::clipboard()->clear();
    }

    void cleanup() {
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    // ---- the display ----

    void tickTexts_data() {
        QTest::addColumn<Moment>("now");
        QTest::addColumn<bool>("bug");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QString>("thud");
        QTest::addColumn<QString>("dateLine");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("hint");

        QTest::newRow("23 May 2024 12:34:56")
            << test::MakeMoment(2024, 5, 23, 12, 34, 56) << false << " 52:01:04 (1)"
            << ""
            << " Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) "
            << ""
            << "Pungenday, Discord 70, 3190";
        QTest::newRow("5 January 2024 07:00:30, THUD and MungDay")
            << test::MakeMoment(2024, 1, 5, 7, 0, 30) << false << " 0:01:14 (1)"
            << "THUD"
            << " Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) "
            << "Today is MungDay, for HungMung, inventor of the Sacred Chao!"
            << "Setting Orange, Chaos 5, 3190";
        QTest::newRow("St. Tib's Day")
            << test::MakeMoment(2024, 2, 29, 12, 34, 56) << false << " 52:01:04 (1)"
            << ""
            << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
            << "Today is Saint Tib's Day!  Yeeeeehaa!"
            << "St. Tibs' Day,  0, 3190";
        QTest::newRow("bug compatible")
            << test::MakeMoment(2024, 5, 23, 12, 34, 56) << true << " 52:01:04 (1)"
            << ""
            << " Prickle-Prickle, day 70 of Discord, YOLD: 3190 "
               "(saucebox) "
            << ""
            << "Prickle-Prickle, Discord 70, 3190";
        QTest::newRow("Discord 41, a word in code page 437")
            << test::MakeMoment(2024, 4, 24, 12, 34, 56) << false << " 52:01:04 (1)"
            << ""
            << QString::fromUtf8(" Prickle-Prickle, day 41 of Discord, YOLD: 3190 (mépriser) ")
            << ""
            << "Prickle-Prickle, Discord 41, 3190";
    }

    // The five outputs at chosen instants, zone +1, on the real labels, panels and tray.
    void tickTexts() {
        QFETCH(Moment, now);
        QFETCH(bool, bug);
        ScopedTestClock clock;
        TestClock::Set(now);
        Rig rig;
        rig.WriteConfig(1, false, bug);
        rig.Start();
        QVERIFY(rig.messages.shown.empty());
        // Nothing is shown before the first refresh.
        QCOMPARE(rig.form->Label_Quarn->text(), QString());
        QCOMPARE(rig.form->Label_Date->text(), QString());
        QVERIFY(rig.Show());

        QTEST(rig.form->Label_Quarn->text(), "timeLine");
        QTEST(rig.Panel(1), "thud");
        QTEST(rig.form->Label_Date->text(), "dateLine");
        QTEST(rig.Panel(2), "greeting");
        QTEST(rig.form->TrayIcon->Hint(), "hint");
        QCOMPARE(rig.Panel(0), QStringLiteral("UTC + 1"));
        QCOMPARE(rig.form->windowTitle(), QStringLiteral("QUARN: Vantimor, ver 5.23-d-42"));
    }

    void transitions_data() {
        QTest::addColumn<Moment>("before");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("timeBefore");
        QTest::addColumn<QString>("thudBefore");
        QTest::addColumn<QString>("timeAfter");
        QTest::addColumn<QString>("thudAfter");
        QTest::addColumn<bool>("dateChanges");

        // 05:23 UTC opens the day with THUD; local 06:23 at zone +1.
        QTest::newRow("05:23 UTC") << test::MakeMoment(2024, 5, 23, 6, 22, 59) << 1 << ""
                                   << ""
                                   << " 0:00:00 (1)"
                                   << "THUD" << false;
        // 116 minutes later the marker goes.
        QTest::newRow("07:19 UTC") << test::MakeMoment(2024, 5, 23, 8, 18, 59) << 1 << ""
                                   << "THUD"
                                   << ""
                                   << "" << false;
        // The date follows local midnight, whatever the zone.
        QTest::newRow("local midnight, zone -8")
            << test::MakeMoment(2024, 5, 23, 23, 59, 59) << -8 << ""
            << ""
            << ""
            << "" << true;
    }

    void transitions() {
        QFETCH(Moment, before);
        QFETCH(int, zone);
        QFETCH(QString, timeBefore);
        QFETCH(QString, thudBefore);
        QFETCH(QString, timeAfter);
        QFETCH(QString, thudAfter);
        QFETCH(bool, dateChanges);
        ScopedTestClock clock;
        TestClock::Set(before);
        Rig rig;
        QVERIFY(rig.StartShown(zone));
        if (!timeBefore.isEmpty())
            QCOMPARE(rig.form->Label_Quarn->text(), timeBefore);
        QCOMPARE(rig.Panel(1), thudBefore);
        const QString date = rig.form->Label_Date->text();
        const QString time = rig.form->Label_Quarn->text();

        TestClock::Advance(1);
        rig.Tick();
        if (!timeAfter.isEmpty())
            QCOMPARE(rig.form->Label_Quarn->text(), timeAfter);
        QVERIFY(rig.form->Label_Quarn->text() != time);
        QCOMPARE(rig.Panel(1), thudAfter);
        QCOMPARE(rig.form->Label_Date->text() != date, dateChanges);
    }

    // Flavor 2 is unknown to the engine: the error line on every tick, the marker as it was.
    void unknownFlavor() {
        ScopedTestClock clock(2024, 1, 5, 7, 0, 30);
        Rig rig;
        // The file is valid: no box and no dialog at start. One that came anyway (the file taken
        // for damaged) is closed at once and counted, so that the test fails instead of waiting.
        QStringList dialogs;
        QObject watch;
        PollDialog<QDialog>(&watch, [&dialogs](QDialog* dialog) {
            dialogs << dialog->windowTitle();
            dialog->reject();
        });
        QVERIFY(rig.StartShown(1, false, false, 2));
        QCOMPARE(dialogs, QStringList());
        QCOMPARE(rig.messages.Texts(), QStringList());
        QCOMPARE(rig.form->Label_Quarn->text(),
                 QStringLiteral(" QUARN ERROR. Please turn yourself off."));
        QCOMPARE(rig.form->Label_Date->text(),
                 QStringLiteral(" Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) "));
        rig.form->StatusPanels[1]->setText(QStringLiteral("THUD"));
        TestClock::Advance(7200);
        rig.Tick();
        QCOMPARE(rig.form->Label_Quarn->text(),
                 QStringLiteral(" QUARN ERROR. Please turn yourself off."));
        QCOMPARE(rig.Panel(1), QStringLiteral("THUD"));
    }

    // A date the engine cannot place: the error line, no greeting, the tray hint still built
    // from the record; then the next real day is shown again.
    void invalidDate() {
        ScopedTestClock clock;
        TestClock::Set(test::MakeMoment(2024, 1, 0, 12, 0, 0));
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QCOMPARE(rig.form->Label_Date->text(), QStringLiteral(" ERROR while converting date!"));
        QCOMPARE(rig.Panel(2), QString());
        QCOMPARE(rig.form->TrayIcon->HintWrites(), 1);
        QVERIFY(rig.form->TrayIcon->Hint().contains(QStringLiteral(", ")));
        QVERIFY(!rig.form->Label_Quarn->text().isEmpty());

        TestClock::Set(2024, 1, 5, 12, 0, 0);
        rig.Tick();
        QCOMPARE(rig.form->Label_Date->text(),
                 QStringLiteral(" Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) "));
        QCOMPARE(rig.form->TrayIcon->Hint(), QStringLiteral("Setting Orange, Chaos 5, 3190"));
    }

    // The window hands the tray its hint on every tick; the tray's own test holds that an
    // unchanged hint is not written again. Here: a day's ticks write it once, the next day again.
    void trayHintOnlyOnChange() {
        ScopedTestClock clock(2024, 5, 23, 23, 59, 50);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QCOMPARE(rig.form->TrayIcon->HintWrites(), 1);
        for (int i = 0; i < 9; ++i) {
            TestClock::Advance(1);
            rig.Tick();
        }
        QCOMPARE(rig.form->TrayIcon->HintWrites(), 1);
        TestClock::Advance(1);
        rig.Tick();
        QCOMPARE(rig.form->TrayIcon->HintWrites(), 2);
        QCOMPARE(rig.form->TrayIcon->Hint(), QStringLiteral("Prickle-Prickle, Discord 71, 3190"));
    }

    // A tick that leaves a text as it was does not repaint it; the changed time line does.
    void unchangedTextNotRepainted() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));

        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } datePaints, timePaints;
        QCoreApplication::processEvents();
        rig.form->Label_Date->installEventFilter(&datePaints);
        rig.form->Label_Quarn->installEventFilter(&timePaints);

        TestClock::Advance(60);
        rig.Tick();
        QTRY_VERIFY(timePaints.paints > 0);
        QCoreApplication::processEvents();
        QCOMPARE(datePaints.paints, 0);
    }

    // A new date or time line repaints its label alone: nothing of the window is laid out again,
    // and each label fills its panel 5 pixels in from the edge whatever its text.
    void newLineLaysOutNothing_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("dateChanges");
        QTest::newRow("time") << 12 << false;
        QTest::newRow("date") << 86400 + 12 << true;
    }

    void newLineLaysOutNothing() {
        QFETCH(int, seconds);
        QFETCH(bool, dateChanges);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        struct LayoutCounter : QObject {
            QStringList laidOut;
            bool eventFilter(QObject* receiver, QEvent* event) override {
                auto* widget = qobject_cast<QWidget*>(receiver);
                if (event->type() == QEvent::LayoutRequest && widget && widget->layout())
                    laidOut << widget->objectName();
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        // What showing the window left to lay out, until a turn of the loop lays out nothing.
        for (int turn = 0;; ++turn) {
            QVERIFY2(turn < 20, qPrintable(counter.laidOut.join(",")));
            counter.laidOut.clear();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (counter.laidOut.isEmpty())
                break;
        }
        const QString date = rig.form->Label_Date->text();
        const QString time = rig.form->Label_Quarn->text();
        TestClock::Advance(seconds);
        rig.Tick();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);

        QCOMPARE(rig.form->Label_Date->text() != date, dateChanges);
        QVERIFY(rig.form->Label_Quarn->text() != time);
        QCOMPARE(counter.laidOut.join(","), QString());
        for (QWidget* panel : {rig.form->Panel_Date, rig.form->Panel_Quarn}) {
            QLabel* label =
                panel == rig.form->Panel_Date ? rig.form->Label_Date : rig.form->Label_Quarn;
            QCOMPARE(QRect(label->mapTo(panel, QPoint(0, 0)), label->size()),
                     panel->rect().adjusted(5, 5, -5, -5));
        }
    }

    // The window's tick runs on the shared timer: a clock error in it reaches the error box, the
    // line stays as it was, and the next tick works.
    void tickErrorKeepsTimer() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        const QString time = rig.form->Label_Quarn->text();

        InstallClock(&FailingClock);
        rig.messages.Queue(MsgAnswer::Ok);
        rig.Tick();
        InstallClock(&TestClock::Read);
        QCOMPARE(rig.messages.Texts(), QStringList{QStringLiteral("Input/output error")});
        QCOMPARE(rig.form->Label_Quarn->text(), time);

        TestClock::Advance(60);
        rig.Tick();
        QVERIFY(rig.form->Label_Quarn->text() != time);
        QVERIFY(rig.messages.AllAnswered());
    }

    // ---- start-up ----

    void startUp_data() {
        QTest::addColumn<int>("fileZone");
        QTest::addColumn<bool>("machine");
        QTest::addColumn<int>("systemZone");  // ZoneUnset: the query fails
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("settings");  // "", "cancel", "ok" or "ok:<zone>"
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("savedZone");
        QTest::addColumn<int>("savedMachine");
        QTest::addColumn<QString>("panel0");
        QTest::addColumn<bool>("ticking");
        // An Abort leaves the creation at once; a Cancel in the settings lets it finish.
        QTest::addColumn<bool>("creating");

        const int ok = int(MsgAnswer::Ok);
        const int abort = int(MsgAnswer::Abort);
        const int failed = ZoneUnset;

        QTest::newRow("first start: OK, then OK with +2")
            << NoFile << false << 1 << QList<int>{ok, ok} << "ok:2"
            << QStringList{RestoreText, ZoneText} << false << 2 << 0 << "UTC + 2" << true << false;
        QTest::newRow("first start: Abort")
            << NoFile << false << 1 << QList<int>{ok, abort} << ""
            << QStringList{RestoreText, ZoneText} << true << 127 << 0 << "TZ: " << false << true;
        QTest::newRow("first start: Cancel in the settings")
            << NoFile << false << 1 << QList<int>{ok, ok} << "cancel"
            << QStringList{RestoreText, ZoneText} << true << 127 << 0 << "UTC + 12" << false
            << false;
        QTest::newRow("zone 13 in the file")
            << 13 << false << 1 << QList<int>{ok} << "ok:-5" << QStringList{ZoneText} << false << -5
            << 0 << "UTC - 5" << true << false;
        QTest::newRow("valid file") << 1 << false << 1 << QList<int>{} << "" << QStringList{}
                                    << false << 1 << 0 << "UTC + 1" << true << false;
        // The first activation re-reads the zone, gets none and opens the settings, which
        // report it and hand back zone 0 with the machine switch off.
        QTest::newRow("zone from machine, query fails")
            << 3 << true << failed << QList<int>{ok} << "ok" << QStringList{LiesText} << false << 0
            << 0 << "UTC 0" << true << false;
        // Cancel there: the zone is read once more, stays unset and is saved so; the display
        // goes on with it.
        QTest::newRow("zone from machine, query fails, Cancel")
            << 3 << true << failed << QList<int>{ok} << "cancel" << QStringList{LiesText} << false
            << 127 << 1 << "UTC + 12" << true << false;
        // The saved machine zone +13 is out of range: the box, the settings re-read it, and
        // the first activation stops the display.
        QTest::newRow("zone from machine, system +13")
            << 13 << true << 13 << QList<int>{ok} << "ok" << QStringList{ZoneText} << false << 13
            << 1 << "UTC + 13" << false << false;
    }

    void startUp() {
        QFETCH(int, fileZone);
        QFETCH(bool, machine);
        QFETCH(int, systemZone);
        QFETCH(QList<int>, answers);
        QFETCH(QString, settings);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ends);
        QFETCH(int, savedZone);
        QFETCH(int, savedMachine);
        QFETCH(QString, panel0);
        QFETCH(bool, ticking);
        QFETCH(bool, creating);

        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.zone = systemZone == ZoneUnset ? std::nullopt : std::optional(systemZone);
        if (fileZone != NoFile)
            rig.WriteConfig(fileZone, machine);
        for (int answer : answers)
            rig.messages.Queue(static_cast<MsgAnswer>(answer));

        int dialogs = 0;
        if (!settings.isEmpty()) {
            WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
                ++dialogs;
                QCOMPARE(Form_Set, dialog);
                QVERIFY(qobject_cast<TForm_Quarn*>(dialog->parentWidget()) != nullptr);
                if (settings == QStringLiteral("cancel")) {
                    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
                    return;
                }
                if (settings.startsWith(QStringLiteral("ok:")))
                    dialog->TrackBar_TZ->setValue(-settings.mid(3).toInt());
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            });
        }
        rig.Start();
        QVERIFY(rig.Show());
        QTRY_COMPARE(rig.messages.shown.size(), std::size_t(boxes.size()));

        QCOMPARE(rig.messages.Texts(), boxes);
        QVERIFY(rig.messages.AllAnswered());
        QCOMPARE(dialogs, settings.isEmpty() ? 0 : 1);
        QVERIFY(Form_Set == nullptr);
        QCOMPARE(rig.app.Terminated(), ends);
        QTRY_COMPARE(rig.quits, ends ? 1 : 0);
        QCOMPARE(rig.form->Creating(), creating);
        QCOMPARE(rig.Panel(0), panel0);
        QCOMPARE(rig.form->Timer1->Enabled(), ticking);
        // The display runs exactly when the program goes on with a valid zone.
        QCOMPARE(rig.form->Label_Quarn->text().isEmpty(), ends || !ticking);

        ConfigRecord saved;
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.TimeZone), savedZone);
        QCOMPARE(int(saved.ZoneFromMachine), savedMachine);
        if (!boxes.isEmpty() && boxes.front() == ZoneText)
            QCOMPARE(rig.messages.shown.front().request.kind, MsgKind::Error);
    }

    // The kinds, buttons and default buttons of the two start-up boxes.
    void startUpBoxes() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.messages.Queue({MsgAnswer::Ok, MsgAnswer::Abort});
        rig.Start();
        QCOMPARE(rig.messages.shown.size(), std::size_t{2});
        const MessageRequest& restore = rig.messages.shown[0].request;
        QCOMPARE(restore.kind, MsgKind::Plain);
        QCOMPARE(restore.buttons, std::vector<MsgAnswer>{MsgAnswer::Ok});
        const MessageRequest& zone = rig.messages.shown[1].request;
        QCOMPARE(zone.kind, MsgKind::Error);
        QCOMPARE(zone.buttons, (std::vector<MsgAnswer>{MsgAnswer::Ok, MsgAnswer::Abort}));
        QCOMPARE(zone.defaultButton, MsgAnswer::Ok);
        // Terminated during creation: the window still shows once, the loop then ends.
        QVERIFY(rig.form->Creating());
        QVERIFY(rig.app.Terminated());
        QCOMPARE(rig.Panel(0), QStringLiteral("TZ: "));
    }

    // An error inside the creation (the settings file cannot be read: here a folder in its
    // place; every kind of file there is a row of tests/settings/attack_test.cpp) reaches the
    // error box, which names the file, and ends the creation there: the window still comes up,
    // still starting, unhooked.
    void errorDuringCreation() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = true;
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("quarn.cfg")));
        rig.messages.Queue(MsgAnswer::Ok);
        rig.Start();
        QCOMPARE(rig.messages.Texts(), QStringList{FolderInTheWayText() + QLatin1Char('\r') +
                                                   QDir::toNativeSeparators(rig.ConfigPath())});
        QCOMPARE(rig.messages.shown[0].request.kind, MsgKind::Error);
        QVERIFY(rig.form->Creating());
        QCOMPARE(rig.form->windowTitle(), QStringLiteral("QUARN: Vantimor, ver 5.23-d-42"));
        QCOMPARE(rig.Panel(0), QStringLiteral("TZ: "));
        QVERIFY(!rig.app.Terminated());
        QVERIFY(rig.Show());
        // The defaults' unset zone stops the display at the first activation.
        QVERIFY(!rig.form->Timer1->Enabled());
        // Minimize and restore were never hooked: the window stays where it is.
        rig.form->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(rig.form->isVisible());
        // Still starting: a Cancel in the settings ends the program.
        WhenDialog<TForm_Set>([](TForm_Set* dialog) { dialog->BitBtn2->click(); });
        rig.form->ToolButton1Click();
        QVERIFY(rig.app.Terminated());
        QVERIFY(rig.messages.AllAnswered());
    }

    void filesUnderAttack_data() {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QStringList>("boxes");  // "restore", "zone" or the system's text
        QTest::addColumn<bool>("waits");         // the start ends in an error: no zone asked for

        // Every kind of file at the settings path is a row of the file layer's table
        // (tests/settings/attack_test.cpp); here the window's two ways of taking its answer.
        QTest::newRow("damaged: 1 MiB of random bytes")
            << "random" << QStringList{QStringLiteral("restore"), QStringLiteral("zone")} << false;
        QTest::newRow("failed: a folder") << "folder" << QStringList{FolderInTheWayText()} << true;
    }

    // Whatever sits at the settings path at start: the boxes name the file, and the window goes
    // on ticking (once a zone is picked, where the start ended in an error).
    void filesUnderAttack() {
        QFETCH(QString, thing);
        QFETCH(QStringList, boxes);
        QFETCH(bool, waits);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        const QString path = rig.ConfigPath();
        if (thing == QStringLiteral("random")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes(1 << 20, '\0');
            quint32 state = 5023;
            for (char& byte : bytes) {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<char>(state >> 24);
            }
            QCOMPARE(file.write(bytes), bytes.size());
        } else {
            QVERIFY(QDir(rig.dir.path()).mkdir(QFileInfo(path).fileName()));
        }
        QStringList expected;
        for (const QString& box : boxes)
            expected << (box == QStringLiteral("restore") ? RestoreText
                         : box == QStringLiteral("zone")
                             ? ZoneText
                             : box + QLatin1Char('\r') + QDir::toNativeSeparators(path));
        for (qsizetype i = 0; i < boxes.size(); ++i)
            rig.messages.Queue(MsgAnswer::Ok);
        const auto pickZoneOne = [](TForm_Set* dialog) {
            dialog->TrackBar_TZ->setValue(-1);
            dialog->BitBtn1->click();
        };
        if (boxes.contains(QStringLiteral("zone")))
            WhenDialog<TForm_Set>(pickZoneOne);

        rig.Start();
        QVERIFY(rig.Show());
        QCOMPARE(rig.messages.Texts(), expected);
        QVERIFY(rig.messages.AllAnswered());
        if (waits) {
            // The display stands still until a zone is picked; each save of it fails again.
            QVERIFY(!rig.form->Timer1->Enabled());
            QCOMPARE(rig.form->Label_Quarn->text(), QString());
            rig.messages.Queue(MsgAnswer::Ok);
            WhenDialog<TForm_Set>(pickZoneOne);
            rig.form->ToolButton1Click();
            QCOMPARE(rig.messages.Texts().size(), expected.size() + 1);
            QCOMPARE(rig.messages.Texts().last(), expected.last());
        }
        QVERIFY(!rig.app.Terminated());
        QVERIFY(rig.form->Timer1->Enabled());
        rig.Tick();
        QCOMPARE(rig.form->Label_Quarn->text(), QStringLiteral(" 52:01:04 (1)"));
        TestClock::Advance(60);
        rig.Tick();
        const QString later = rig.form->Label_Quarn->text();
        QVERIFY2(later != QStringLiteral(" 52:01:04 (1)") &&
                     QRegularExpression(QStringLiteral("^ \\d+:\\d\\d:\\d\\d \\(1\\)$"))
                         .match(later)
                         .hasMatch(),
                 qPrintable(later));
        QVERIFY(rig.messages.AllAnswered());
    }

    // With the machine's zone differing from the saved one, the display and the status bar
    // follow the machine at once while the file keeps the saved zone.
    void machineZoneAtFirstActivation() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig reference;
        reference.WriteConfig(2);
        reference.Start();
        QVERIFY(reference.Show());

        Rig rig;
        rig.zone = 2;
        QVERIFY(rig.StartShown(3, true));
        const QByteArray bytes = ReadFile(rig.ConfigPath());
        QCOMPARE(rig.form->Label_Quarn->text(), reference.form->Label_Quarn->text());
        QCOMPARE(rig.Panel(0), QStringLiteral("UTC + 2"));
        ConfigRecord saved;
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.TimeZone), 3);
        QVERIFY(rig.messages.shown.empty());
        rig.Tick();
        QCOMPARE(ReadFile(rig.ConfigPath()), bytes);
    }

    void followsTheOffsetInForce_data() {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<int>("fileZone");
        QTest::addColumn<Moment>("before");
        QTest::addColumn<int>("minutesBefore");  // local time ahead of UTC
        QTest::addColumn<Moment>("after");
        QTest::addColumn<int>("minutesAfter");
        QTest::addColumn<QString>("timeBefore");
        QTest::addColumn<QString>("panelBefore");
        QTest::addColumn<QString>("timeAfter");
        QTest::addColumn<QString>("panelAfter");
        using test::MakeMoment;

        // Berlin, summer time begins at 01:00 UTC: 01:59:59 is followed by 03:00:00.
        QTest::newRow("summer time begins")
            << true << 7 << MakeMoment(2024, 3, 31, 1, 59, 59) << 60
            << MakeMoment(2024, 3, 31, 3, 0, 0) << 120 << " 213:01:04 (1)"
            << "UTC + 1"
            << " 213:02:00 (1)"
            << "UTC + 2";
        // And ends at 01:00 UTC: 02:59:59 is followed by 02:00:00 once more.
        QTest::newRow("summer time ends")
            << true << 7 << MakeMoment(2024, 10, 27, 2, 59, 59) << 120
            << MakeMoment(2024, 10, 27, 2, 0, 0) << 60 << " 213:01:04 (1)"
            << "UTC + 2"
            << " 213:02:00 (1)"
            << "UTC + 1";
        // The system's zone set from Berlin to Tokyo, 12 s later: 11:00:12 UTC.
        QTest::newRow("Berlin to Tokyo")
            << true << 7 << MakeMoment(2024, 1, 15, 12, 0, 0) << 60
            << MakeMoment(2024, 1, 15, 20, 0, 12) << 540 << " 45:02:00 (1)"
            << "UTC + 1"
            << " 45:02:01 (1)"
            << "UTC + 9";
        // Whole hours of the offset, toward zero: +5:30 is 5, -3:30 is -3.
        QTest::newRow("Berlin to Kolkata")
            << true << 7 << MakeMoment(2024, 1, 15, 12, 0, 0) << 60
            << MakeMoment(2024, 1, 15, 16, 30, 0) << 330 << " 45:02:00 (1)"
            << "UTC + 1"
            << " 51:02:00 (1)"
            << "UTC + 5";
        QTest::newRow("Berlin to St. John's")
            << true << 7 << MakeMoment(2024, 1, 15, 12, 0, 0) << 60
            << MakeMoment(2024, 1, 15, 7, 30, 0) << -210 << " 45:02:00 (1)"
            << "UTC + 1"
            << " 39:02:00 (1)"
            << "UTC - 3";
        // A system that cannot tell leaves the zone as it was.
        QTest::newRow("offset unknown")
            << true << 7 << MakeMoment(2024, 1, 15, 12, 0, 0) << 60
            << MakeMoment(2024, 1, 15, 12, 0, 12) << NoOffset << " 45:02:00 (1)"
            << "UTC + 1"
            << " 45:02:01 (1)"
            << "UTC + 1";
        // The zone set by hand stays: 03:00:00 is taken as 02:00:00 UTC.
        QTest::newRow("box unchecked")
            << false << 1 << MakeMoment(2024, 3, 31, 1, 59, 59) << 60
            << MakeMoment(2024, 3, 31, 3, 0, 0) << 120 << " 213:01:04 (1)"
            << "UTC + 1"
            << " 225:02:00 (1)"
            << "UTC + 1";
    }

    // With the zone from the machine, the zone is the offset in force, followed at the next
    // tick: the Erisian time goes on from UTC and the status bar shows the new zone; the
    // settings file is not touched. The system's own query answers, on the test's clock.
    void followsTheOffsetInForce() {
        QFETCH(bool, machine);
        QFETCH(int, fileZone);
        QFETCH(Moment, before);
        QFETCH(int, minutesBefore);
        QFETCH(Moment, after);
        QFETCH(int, minutesAfter);
        const ScopedTz tz("Europe/Berlin");
        ScopedTestClock clock;
        TestClock::Switch(before, minutesBefore * 60);
        Rig rig;
        rig.services.zoneQuery = &QuerySystemZone;
        QVERIFY(rig.StartShown(fileZone, machine));
        const QByteArray bytes = ReadFile(rig.ConfigPath());
        QCOMPARE(bytes.size(), 28);
        QTEST(rig.form->Label_Quarn->text(), "timeBefore");
        QTEST(rig.Panel(0), "panelBefore");

        TestClock::Set(after);
        TestClock::SetUtcOffset(minutesAfter == NoOffset ? std::nullopt
                                                         : std::optional(minutesAfter * 60));
        rig.Tick();
        QTEST(rig.form->Label_Quarn->text(), "timeAfter");
        QTEST(rig.Panel(0), "panelAfter");
        QCOMPARE(ReadFile(rig.ConfigPath()), bytes);
        QCOMPARE(int(rig.form->Settings().ZoneFromMachine), machine ? 1 : 0);
        QVERIFY(!MachineLies);
        QVERIFY(rig.messages.shown.empty());
    }

    // OK in the settings starts a stopped display; a later Cancel still rewrites the file.
    void settingsAfterStart() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.zone = 13;
        rig.WriteConfig(13, true);
        rig.messages.Queue(MsgAnswer::Ok);
        WhenDialog<TForm_Set>([](TForm_Set* dialog) { dialog->BitBtn1->click(); });
        rig.Start();
        QVERIFY(rig.Show());
        QVERIFY(!rig.form->Timer1->Enabled());
        QCOMPARE(rig.form->Label_Quarn->text(), QString());

        WhenDialog<TForm_Set>([](TForm_Set* dialog) {
            QVERIFY(dialog->CheckBox_Machine->isChecked());
            dialog->CheckBox_Machine->click();
            dialog->TrackBar_TZ->setValue(-3);
            dialog->BitBtn1->click();
        });
        QTest::mouseClick(rig.form->ToolButton1, Qt::LeftButton);
        QVERIFY(rig.form->Timer1->Enabled());
        QCOMPARE(rig.Panel(0), QStringLiteral("UTC + 3"));
        ConfigRecord saved;
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.TimeZone), 3);
        QCOMPARE(int(saved.ZoneFromMachine), 0);

        QVERIFY(QFile::remove(rig.ConfigPath()));
        WhenDialog<TForm_Set>([](TForm_Set* dialog) {
            dialog->TrackBar_TZ->setValue(5);
            dialog->BitBtn2->click();
        });
        rig.form->ToolButton1Click();
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.TimeZone), 3);
        QVERIFY(!rig.app.Terminated());
        QVERIFY(rig.messages.AllAnswered());
    }

    // The bug-compatibility switch set in the settings shows at the next tick.
    void bugSwitchFromSettings() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(rig.form->Label_Date->text().startsWith(QStringLiteral(" Pungenday, day 70")));
        WhenDialog<TForm_Set>([](TForm_Set* dialog) {
            QVERIFY(!dialog->CheckBox_Bug->isChecked());
            dialog->CheckBox_Bug->click();
            dialog->BitBtn1->click();
        });
        rig.form->ToolButton1Click();
        QCOMPARE(int(rig.form->Settings().BugCompatible), 1);
        rig.Tick();
        QCOMPARE(rig.form->Label_Date->text(),
                 QStringLiteral(" Prickle-Prickle, day 70 of Discord, YOLD: 3190 (saucebox) "));
        QCOMPARE(rig.form->TrayIcon->Hint(), QStringLiteral("Prickle-Prickle, Discord 70, 3190"));
        ConfigRecord saved;
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.BugCompatible), 1);
    }

    void startWithTheDesktop_data() {
#ifdef _WIN32
        QSKIP("the desktop entry is Linux's; Windows' Run value has the settings tests");
#endif
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("click");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("after");
        QTest::newRow("checked, OK") << false << true << true << true;
        QTest::newRow("checked, Cancel") << false << true << false << false;
        QTest::newRow("unchecked, OK") << true << true << true << false;
        QTest::newRow("unchecked, Cancel") << true << true << false << true;
        QTest::newRow("left on, OK") << true << false << true << true;
        QTest::newRow("left off, OK") << false << false << true << false;
    }

    // The box shows whether the autostart entry is there; OK writes or removes it, Cancel
    // leaves it; an entry left on stays as it was; the settings file is the same 28 bytes.
    void startWithTheDesktop() {
        QFETCH(bool, before);
        QFETCH(bool, click);
        QFETCH(bool, ok);
        QFETCH(bool, after);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        const QByteArray settings = ReadFile(rig.ConfigPath());
        QCOMPARE(settings.size(), 28);
        // This copy's entry, as the user may have written it.
        const QByteArray own("[Desktop Entry]\nType=Application\nName=Mine\nExec=" +
                             QFile::encodeName(QString::fromStdString(rig.exe)) + " --minimized\n");
        if (before) {
            QVERIFY(QDir().mkpath(rig.Path(QStringLiteral("config/autostart"))));
            QFile file(rig.AutostartPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own);
        }
        bool shown = !before;
        WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
            shown = dialog->CheckBox_Autostart->isChecked();
            if (click)
                dialog->CheckBox_Autostart->click();
            (ok ? dialog->BitBtn1 : dialog->BitBtn2)->click();
        });
        rig.form->ToolButton1Click();
        QCOMPARE(shown, before);
        QCOMPARE(QFile::exists(rig.AutostartPath()), after);
        if (after && !before) {
            const QByteArray exe = QFile::encodeName(QString::fromStdString(rig.exe));
            QCOMPARE(ReadFile(rig.AutostartPath()),
                     "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Quarn\n"
                     "Comment=Today's Discordian date and the Erisian time in the notification "
                     "area\n"
                     "Exec=" +
                         exe +
                         " --minimized\n"
                         "TryExec=" +
                         exe +
                         "\n"
                         "Icon=io.github.quarn.Quarn\n"
                         "Terminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n");
        } else if (after) {
            QCOMPARE(ReadFile(rig.AutostartPath()), own);
        }
        QCOMPARE(ReadFile(rig.ConfigPath()), settings);
        QVERIFY(rig.messages.shown.empty());
    }

    void startWithTheDesktopOtherCopy_data() {
#ifdef _WIN32
        QSKIP("the desktop entry is Linux's; Windows' Run value has the settings tests");
#endif
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked, OK: starts this copy") << true;
        QTest::newRow("left, OK: the other copy's stays") << false;
    }

    // An entry that starts another copy of Quarn is not this copy's: the box shows unticked;
    // ticking it and OK make the entry start this copy, OK alone leaves the other's entry.
    void startWithTheDesktopOtherCopy() {
        QFETCH(bool, tick);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        const QByteArray other(
            "[Desktop Entry]\nType=Application\nName=Quarn\nExec=/opt/quarn/bin/quarn "
            "--minimized\nTryExec=/opt/quarn/bin/quarn\n");
        QVERIFY(QDir().mkpath(rig.Path(QStringLiteral("config/autostart"))));
        {
            QFile file(rig.AutostartPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other);
        }
        bool shown = true;
        WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
            shown = dialog->CheckBox_Autostart->isChecked();
            if (tick)
                dialog->CheckBox_Autostart->click();
            dialog->BitBtn1->click();
        });
        rig.form->ToolButton1Click();
        QVERIFY(!shown);
        const QByteArray after = ReadFile(rig.AutostartPath());
        if (tick) {
            const QByteArray exe = QFile::encodeName(QString::fromStdString(rig.exe));
            QVERIFY2(after.contains("\nExec=" + exe + " --minimized\n"), after.constData());
            QVERIFY(!after.contains("/opt/quarn"));
        } else {
            QCOMPARE(after, other);
        }
        QVERIFY(rig.messages.shown.empty());
    }

    void resetForgetsStartWithTheDesktop_data() {
#ifdef _WIN32
        QSKIP("the desktop entry is Linux's; Windows' Run value has the settings tests");
#endif
        QTest::addColumn<bool>("thisCopy");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("this copy's entry, Yes") << true << int(MsgAnswer::Yes) << false;
        QTest::newRow("this copy's entry, No") << true << int(MsgAnswer::No) << true;
        QTest::newRow("another copy's entry, Yes") << false << int(MsgAnswer::Yes) << true;
    }

    // A reset forgets starting with the desktop: this copy's autostart entry goes with the
    // settings, so the next login does not open into the zone's question. Another copy's
    // entry is that copy's, and No keeps everything.
    void resetForgetsStartWithTheDesktop() {
        QFETCH(bool, thisCopy);
        QFETCH(int, answer);
        QFETCH(bool, kept);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(2));
        const QByteArray exe = thisCopy ? QFile::encodeName(QString::fromStdString(rig.exe))
                                        : QByteArray("/opt/quarn/bin/quarn");
        const QByteArray entry =
            "[Desktop Entry]\nType=Application\nName=Quarn\nExec=" + exe + " --minimized\n";
        QVERIFY(QDir().mkpath(rig.Path(QStringLiteral("config/autostart"))));
        {
            QFile file(rig.AutostartPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry);
        }
        rig.messages.Queue(static_cast<MsgAnswer>(answer));
        rig.form->ToolButton2Click();
        QCOMPARE(rig.messages.Texts(), QStringList{ResetText});
        QCOMPARE(QFile::exists(rig.AutostartPath()), kept);
        if (kept)
            QCOMPARE(ReadFile(rig.AutostartPath()), entry);
        QCOMPARE(rig.app.Terminated(), answer == int(MsgAnswer::Yes));
    }

    // An autostart entry that cannot be written is told, naming it; the zone chosen in the
    // same visit is still taken and saved, and the box shows the truth the next time.
    void startWithTheDesktopFails() {
#ifdef _WIN32
        QSKIP("the desktop entry is Linux's; Windows' Run value has the settings tests");
#endif
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(QDir().mkpath(rig.Path(QStringLiteral("config"))));
        {
            QFile blocker(rig.Path(QStringLiteral("config/autostart")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("keep");
        }
        rig.messages.Queue(MsgAnswer::Ok);
        WhenDialog<TForm_Set>([](TForm_Set* dialog) {
            dialog->TrackBar_TZ->setValue(-3);
            dialog->CheckBox_Autostart->click();
            dialog->BitBtn1->click();
        });
        rig.form->ToolButton1Click();
        QCOMPARE(rig.messages.shown.size(), std::size_t{1});
        QCOMPARE(rig.messages.shown[0].request.kind, MsgKind::Error);
        QCOMPARE(rig.messages.shown[0].request.text,
                 QStringLiteral("Not a directory\r") + rig.AutostartPath());
        QCOMPARE(rig.messages.shown[0].parent, rig.form.get());
        QCOMPARE(rig.Panel(0), QStringLiteral("UTC + 3"));
        ConfigRecord saved;
        QCOMPARE(rig.ReadSaved(saved), LoadVerdict::Loaded);
        QCOMPARE(int(saved.TimeZone), 3);
        QCOMPARE(ReadFile(rig.Path(QStringLiteral("config/autostart"))), QByteArray("keep"));

        bool shown = true;
        WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
            shown = dialog->CheckBox_Autostart->isChecked();
            dialog->BitBtn2->click();
        });
        rig.form->ToolButton1Click();
        QVERIFY(!shown);
        QVERIFY(rig.messages.AllAnswered());
    }

    void resetAll_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("resets");
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << true;
        QTest::newRow("No") << int(MsgAnswer::No) << false;
        // Closed by its frame, by Esc or by an exit: not a Yes.
        QTest::newRow("box closed") << int(MsgAnswer::Cancel) << false;
    }

    // Only Yes resets: defaults saved, display stopped, program ended; the next start asks
    // for a zone again.
    void resetAll() {
        QFETCH(int, answer);
        QFETCH(bool, resets);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.WriteConfig(2, false, true);
        const QByteArray before = ReadFile(rig.ConfigPath());
        rig.Start();
        QVERIFY(rig.Show());
        rig.messages.Queue(static_cast<MsgAnswer>(answer));
        QTest::mouseClick(rig.form->ToolButton2, Qt::LeftButton);

        QCOMPARE(rig.messages.Texts(), QStringList{ResetText});
        QCOMPARE(rig.messages.shown[0].request.kind, MsgKind::Question);
        QCOMPARE(rig.messages.shown[0].request.buttons,
                 (std::vector<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No}));
        QCOMPARE(rig.messages.shown[0].request.defaultButton, MsgAnswer::Yes);
        QCOMPARE(rig.form->Timer1->Enabled(), !resets);
        QCOMPARE(rig.form->isVisible(), !resets);
        QCOMPARE(rig.app.Terminated(), resets);
        if (!resets) {
            QCOMPARE(ReadFile(rig.ConfigPath()), before);
            return;
        }
        ConfigRecord defaults;
        SetDefaults(defaults);
        const ConfigFileBytes expected = EncodeConfigFile(defaults);
        QCOMPARE(ReadFile(rig.ConfigPath()),
                 QByteArray(reinterpret_cast<const char*>(expected.data()), expected.size()));

        rig.form.reset();
        Application next([] { return false; }, [] {});
        rig.messages.Clear();
        rig.messages.Queue(MsgAnswer::Abort);
        TForm_Quarn again(rig.services, next);
        QCOMPARE(rig.messages.Texts(), QStringList{ZoneText});
        QVERIFY(next.Terminated());
    }

    // ---- ending ----

    void endsProgram_data() {
        QTest::addColumn<QString>("how");
        // Esc in any control of any window is the windows' shared key preview's; this row is
        // the main window's wiring to it.
        QTest::newRow("Esc on a toolbar button") << "esc-child";
        QTest::newRow("toolbar Exit") << "ToolButton13";
        QTest::newRow("tray menu Exit") << "Exit1";
    }

    void endsProgram() {
        QFETCH(QString, how);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        const QByteArray before = ReadFile(rig.ConfigPath());

        // Other keys pass.
        QTest::keyClick(rig.form.get(), Qt::Key_A);
        QTest::keyClick(rig.form.get(), Qt::Key_Return);
        QVERIFY(rig.form->isVisible());
        QVERIFY(!rig.app.Terminated());

        if (how == QStringLiteral("esc-child"))
            QTest::keyClick(rig.form->ToolButton6, Qt::Key_Escape);
        else if (how == QStringLiteral("ToolButton13"))
            QTest::mouseClick(rig.form->ToolButton13, Qt::LeftButton);
        else
            rig.form->Exit1->trigger();

        QVERIFY(!rig.form->isVisible());
        QVERIFY(rig.app.Terminated());
        QTRY_COMPARE(rig.quits, 1);
        // Nothing is saved at exit.
        QCOMPARE(ReadFile(rig.ConfigPath()), before);
        QVERIFY(rig.messages.shown.empty());
    }

    // ---- tray and minimize ----

    // With a tray, minimizing leaves only the tray icon; a click, a double click or the
    // menu's Restore bring the window back. A click on a shown window changes nothing.
    void minimizeToTray() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = true;
        QVERIFY(rig.StartShown(1));

        rig.form->TrayIcon->Activated(QSystemTrayIcon::Trigger);
        QVERIFY(rig.form->isVisible());
        QVERIFY(!rig.form->isMinimized());

        const std::function<void()> restores[] = {
            [&] { rig.form->TrayIcon->Activated(QSystemTrayIcon::Trigger); },
            [&] { rig.form->TrayIcon->Activated(QSystemTrayIcon::DoubleClick); },
            [&] { rig.form->Restore1->trigger(); },
        };
        for (const auto& restore : restores) {
            rig.form->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(!rig.form->isVisible());
            QVERIFY(rig.app.Minimized());
            restore();
            QVERIFY(rig.form->isVisible());
            QVERIFY(!rig.form->isMinimized());
            QVERIFY(!rig.app.Minimized());
        }
    }

    // Without a tray the window keeps its ordinary minimize: it stays reachable.
    void minimizeWithoutTray() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = false;
        QVERIFY(rig.StartShown(1));
        rig.form->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(rig.form->isVisible());
        QVERIFY(rig.form->isMinimized());
        rig.form->TrayIcon->Activated(QSystemTrayIcon::Trigger);
        QVERIFY(!rig.form->isMinimized());
    }

    void restoreBringsBackTheDialog_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("mainMinimized");
        QTest::addColumn<bool>("dialogMinimized");
        QTest::addColumn<QString>("restore");
        for (const char* dialog : {"Set1", "Convert1"}) {
            for (const char* restore : {"click", "double click", "Restore1", "command"}) {
                QTest::addRow("%s open, both minimized, %s", dialog, restore)
                    << dialog << true << true << restore;
            }
            QTest::addRow("%s open, only it minimized, click", dialog)
                << dialog << false << true << "click";
            QTest::addRow("%s open, only it minimized, command", dialog)
                << dialog << false << true << "command";
            QTest::addRow("%s open, main window minimized, click", dialog)
                << dialog << true << false << "click";
        }
    }

    // A restore from the tray brings back the dialog that was open with the main window, also
    // when the window manager minimized it, and leaves it on top holding the input.
    void restoreBringsBackTheDialog() {
        QFETCH(QString, dialog);
        QFETCH(bool, mainMinimized);
        QFETCH(bool, dialogMinimized);
        QFETCH(QString, restore);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = true;
        QVERIFY(rig.StartShown(1));
        QAction* open = dialog == QStringLiteral("Set1") ? rig.form->Set1 : rig.form->Convert1;
        bool checked = false;
        WhenDialog<QDialog>([&](QDialog* shown) {
            if (mainMinimized) {
                rig.form->setWindowState(Qt::WindowMinimized);
                QTRY_VERIFY(!rig.form->isVisible());
                QVERIFY(rig.app.Minimized());
            }
            if (dialogMinimized) {
                shown->setWindowState(Qt::WindowMinimized);
                QVERIFY(shown->isMinimized());
            }
            // Another program in front meanwhile.
            QWidget other;
            other.show();
            other.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &other);
            if (restore == QStringLiteral("click"))
                rig.form->TrayIcon->Activated(QSystemTrayIcon::Trigger);
            else if (restore == QStringLiteral("double click"))
                rig.form->TrayIcon->Activated(QSystemTrayIcon::DoubleClick);
            else if (restore == QStringLiteral("Restore1"))
                rig.form->Restore1->trigger();
            else
                open->trigger();  // the dialog is open already: only the restore runs
            QVERIFY(rig.form->isVisible());
            QVERIFY(!rig.form->isMinimized());
            QVERIFY(!rig.app.Minimized());
            QVERIFY(shown->isVisible());
            QVERIFY(!shown->isMinimized());
            QCOMPARE(QApplication::activeModalWidget(), shown);
            QTRY_COMPARE(QApplication::activeWindow(), shown);
            checked = true;
            shown->reject();
        });
        open->trigger();
        QVERIFY(checked);
        QVERIFY(Form_Set == nullptr);
        QVERIFY(Form_Convert == nullptr);
    }

    // The copy and save items work from the tray while the window is hidden there.
    void copyAndSaveWhileMinimized() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = true;
        QVERIFY(rig.StartShown(1));
        rig.form->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!rig.form->isVisible());

        rig.form->Save1->trigger();
        QCOMPARE(ReadFile(rig.Path(QStringLiteral("quarn.now"))),
                 QByteArray(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) \r\n"
                            " 52:01:04 (1)\r\n"));
        QCOMPARE(rig.Panel(2), QStringLiteral("Saved to: quarn.now"));
        rig.form->CopyQuarn1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" 52:01:04 (1)"));
        QVERIFY(!rig.form->isVisible());
        QVERIFY(rig.app.Minimized());
    }

    // ---- command surfaces ----

    // The specified texts, as one table: {command, tray menu caption, toolbar tooltip}, nullptr
    // where the command has none.
    void specifiedTexts() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.WriteConfig(1);
        rig.Start();
        struct Shown {
            QAction* command;
            const char* text;
            const char* tooltip;
        };
        for (const Shown& row : {
                 Shown{rig.form->Restore1, "&Restore", nullptr},
                 Shown{rig.form->Set1, "&Set", "Set the Quarn"},
                 Shown{rig.form->ResetAction, nullptr, "Reset the Quarn"},
                 Shown{rig.form->Save1, "S&ave", "Save date and time to file"},
                 Shown{rig.form->CopyDate1, "Copy &Date", "Copy date"},
                 Shown{rig.form->CopyQuarn1, "Copy &Quarn", "Copy time"},
                 Shown{rig.form->Copy1, "&Copy Both", "Copy date and time"},
                 Shown{rig.form->Convert1, "Con&vert", "Convert date and time"},
                 Shown{rig.form->AboutAction, nullptr, "Fnord"},
                 Shown{rig.form->Exit1, "E&xit", "Exit"},
             }) {
            QVERIFY(row.command != nullptr);
            if (row.text != nullptr)
                QCOMPARE(row.command->text(), QString::fromUtf8(row.text));
            if (row.tooltip != nullptr)
                QCOMPARE(row.command->toolTip(), QString::fromUtf8(row.tooltip));
        }
    }

    // The toolbar's order and separators; each button shows its command's tooltip and a picture
    // of its own.
    void toolBar() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.WriteConfig(1);
        rig.Start();
        TForm_Quarn& form = *rig.form;
        // nullptr for a separator.
        const QList<QAction*> expected{form.Set1, form.ResetAction, nullptr,          form.Save1,
                                       nullptr,   form.CopyDate1,   form.CopyQuarn1,  form.Copy1,
                                       nullptr,   form.Convert1,    form.AboutAction, nullptr,
                                       form.Exit1};
        const QList<QAction*> actions = form.ToolBar->actions();
        QCOMPARE(actions.size(), expected.size());
        QSet<qint64> pictures;
        for (int i = 0; i < actions.size(); ++i) {
            const QString name = QStringLiteral("ToolButton%1").arg(i + 1);
            if (expected[i] == nullptr) {
                QVERIFY2(actions[i]->isSeparator(), qPrintable(name));
                continue;
            }
            auto* button = form.findChild<QToolButton*>(name);
            QVERIFY2(button != nullptr, qPrintable(name));
            QCOMPARE(button->defaultAction(), expected[i]);
            QCOMPARE(button->toolTip(), expected[i]->toolTip());
            QVERIFY(!button->icon().isNull());
            pictures.insert(button->icon().cacheKey());
        }
        QCOMPARE(pictures.size(), 9);
    }

    // The tray menu's order and separators; Restore, the default, in bold.
    void trayMenu() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.WriteConfig(1);
        rig.Start();
        TForm_Quarn& form = *rig.form;
        // nullptr for a separator.
        const QList<QAction*> expected{form.Restore1, nullptr,    form.CopyDate1, form.CopyQuarn1,
                                       form.Copy1,    form.Save1, nullptr,        form.Set1,
                                       form.Convert1, nullptr,    form.Exit1};
        QMenu* menu = form.TrayMenu;
        QCOMPARE(form.TrayIcon->Native()->contextMenu(), menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < actions.size(); ++i) {
            if (expected[i] == nullptr)
                QVERIFY(actions[i]->isSeparator());
            else
                QCOMPARE(actions[i], expected[i]);
            QCOMPARE(actions[i]->font().bold(), i == 0);
        }
        QCOMPARE(menu->defaultAction(), form.Restore1);
        QCOMPARE(form.TrayIcon->DefaultItem(), form.Restore1);
    }

    // ---- copy and save ----

    void copyCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<bool>("saves");

        const QString date =
            QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) ");
        const QString time = QStringLiteral(" 52:01:04 (1)");
        const QString both = date + QStringLiteral("\r\n") + time;
        const QString copied = QStringLiteral("Copied to clipboard.");
        const QString saved = QStringLiteral("Saved to: quarn.now");
        QTest::newRow("toolbar Copy date") << "ToolButton6" << date << copied << false;
        QTest::newRow("toolbar Copy time") << "ToolButton7" << time << copied << false;
        QTest::newRow("toolbar Copy date and time") << "ToolButton8" << both << copied << false;
        QTest::newRow("toolbar Save") << "ToolButton4" << both << saved << true;
        QTest::newRow("tray Copy Date") << "CopyDate1" << date << copied << false;
        QTest::newRow("tray Copy Quarn") << "CopyQuarn1" << time << copied << false;
        QTest::newRow("tray Copy Both") << "Copy1" << both << copied << false;
        QTest::newRow("tray Save") << "Save1" << both << saved << true;
    }

    void copyCommands() {
        QFETCH(QString, command);
        QFETCH(QString, clipboard);
        QFETCH(QString, feedback);
        QFETCH(bool, saves);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QApplication::clipboard()->setText(QStringLiteral("something else"));

        if (auto* button = rig.form->findChild<QToolButton*>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            rig.form->TrayMenu->findChild<QAction*>(command)->trigger();

        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(rig.Panel(2), feedback);
        QCOMPARE(QFile::exists(rig.Path(QStringLiteral("quarn.now"))), saves);
        // The next tick takes the feedback away: no greeting on this day.
        rig.Tick();
        QCOMPARE(rig.Panel(2), QString());
        QVERIFY(rig.form->isVisible());
    }

    void snapshot_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<Moment>("now");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("upper-case executable")
            << "QUARN.EXE" << test::MakeMoment(2024, 5, 23, 12, 34, 56) << "quarn.now"
            << QByteArray(
                   " Pungenday, day 70 of Discord, "
                   "YOLD: 3190 (saucebox) \r\n"
                   " 52:01:04 (1)\r\n");
        QTest::newRow("no extension, UTF-8 word")
            << "Quarn" << test::MakeMoment(2024, 4, 24, 12, 34, 56) << "quarn.now"
            << QByteArray(
                   " Prickle-Prickle, day 41 of Discord, YOLD: 3190 (m\xc3\xa9priser) \r\n"
                   " 52:01:04 (1)\r\n");
        QTest::newRow("last dot only, folder case kept")
            << "Tools/My.Clock.App" << test::MakeMoment(2024, 2, 29, 12, 34, 56)
            << "Tools/my.clock.now"
            << QByteArray(" St. Tibs' Day, day 0 of , YOLD: 3190 () \r\n 52:01:04 (1)\r\n");
    }

    // The snapshot's exact bytes, its lower-cased name beside the executable, the feedback
    // and the clipboard; a save replaces an older, longer file completely.
    void snapshot() {
        QFETCH(QString, exe);
        QFETCH(Moment, now);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        ScopedTestClock clock;
        TestClock::Set(now);
        Rig rig(exe);
        QVERIFY(QDir(rig.dir.path()).mkpath(QFileInfo(rig.Path(exe)).path()));
        {
            QFile cfg(QString::fromStdString(FileBesideExecutable(rig.exe, ".cfg")));
            ConfigRecord record;
            SetDefaults(record);
            record.TimeZone = 1;
            const ConfigFileBytes encoded = EncodeConfigFile(record);
            QVERIFY(cfg.open(QIODevice::WriteOnly));
            cfg.write(reinterpret_cast<const char*>(encoded.data()), encoded.size());
        }
        {
            QFile old(rig.Path(file));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(500, 'x'));
        }
        rig.Start();
        QVERIFY(rig.messages.shown.empty());
        QVERIFY(rig.Show());

        rig.form->ToolButton4Click();
        QCOMPARE(ReadFile(rig.Path(file)), bytes);
        QCOMPARE(rig.Panel(2), QStringLiteral("Saved to: ") + QFileInfo(file).fileName());
        QByteArray joined = bytes;
        joined.chop(2);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8(joined));
        QVERIFY(rig.messages.shown.empty());
    }

    // Copying the time error line copies it as shown, leading blank included.
    void copyErrorLine() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1, false, false, 7));
        rig.form->CopyQuarn1->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(" QUARN ERROR. Please turn yourself off."));
    }

    // A failing save (here a folder where quarn.now goes; every kind of file there is a row of
    // the file layer's table, tests/settings/attack_test.cpp) reaches the standard error box
    // with the system's text and the file's full path; the clipboard already holds both lines,
    // status panel 2 keeps what it showed, the settings file stays as it was, and the window
    // goes on ticking.
    void failingSave() {
        ScopedTestClock clock(2024, 1, 5, 7, 0, 30);
        Rig rig;
        rig.WriteConfig(1);
        const QByteArray goodSettings = ReadFile(rig.ConfigPath());
        const QString path = rig.Path(QStringLiteral("quarn.now"));
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("quarn.now")));
        rig.Start();
        QVERIFY(rig.Show());
        const QString greeting = rig.Panel(2);
        QCOMPARE(greeting,
                 QStringLiteral("Today is MungDay, for HungMung, inventor of the Sacred Chao!"));

        rig.messages.Queue(MsgAnswer::Ok);
        rig.form->Save1->trigger();
        QCOMPARE(rig.messages.Texts(), QStringList{FolderInTheWayText() + QLatin1Char('\r') +
                                                   QDir::toNativeSeparators(path)});
        QCOMPARE(rig.messages.shown[0].request.kind, MsgKind::Error);
        QVERIFY(rig.messages.AllAnswered());
        QCOMPARE(rig.Panel(2), greeting);
        QCOMPARE(
            QApplication::clipboard()->text(),
            rig.form->Label_Date->text() + QStringLiteral("\r\n") + rig.form->Label_Quarn->text());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(ReadFile(rig.ConfigPath()), goodSettings);
        // The program goes on.
        QVERIFY(rig.form->isVisible());
        QVERIFY(rig.form->Timer1->Enabled());
        QVERIFY(!rig.app.Terminated());
        rig.Tick();
        QCOMPARE(rig.form->Label_Quarn->text(), QStringLiteral(" 0:01:14 (1)"));
        TestClock::Advance(60);
        rig.Tick();
        QCOMPARE(rig.form->Label_Quarn->text(), QStringLiteral(" 0:01:15 (1)"));
    }

    void dialogFrames_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("settings") << "Set1";
        QTest::newRow("converter") << "Convert1";
        QTest::newRow("about") << "ToolButton11Action";
    }

    // Every dialog's frame offers a close button and no minimize or maximize.
    void dialogFrames() {
        QFETCH(QString, command);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        Qt::WindowFlags flags;
        bool seen = false;
        WhenDialog<QDialog>([&](QDialog* dialog) {
            seen = true;
            flags = dialog->windowFlags();
            dialog->reject();
        });
        QAction* action = command == QStringLiteral("Set1")       ? rig.form->Set1
                          : command == QStringLiteral("Convert1") ? rig.form->Convert1
                                                                  : rig.form->AboutAction;
        QVERIFY(action != nullptr);
        action->trigger();
        QVERIFY(seen);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    // ---- exit at any moment ----

    void exitWhileABoxIsOpen_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("restore message") << "restore";
        QTest::newRow("zone message") << "zone";
        QTest::newRow("first settings dialog") << "first settings";
        QTest::newRow("settings dialog") << "settings";
        QTest::newRow("reset question") << "reset";
    }

    // The tray's Exit while a box or dialog is open ends the program: nothing is written
    // beyond what already was (the file keeps its bytes and its inode: no rename over it), no
    // further box or dialog opens, the window is not shown again.
    void exitWhileABoxIsOpen() {
        QFETCH(QString, stage);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.tray = true;
        const bool starting =
            stage != QStringLiteral("settings") && stage != QStringLiteral("reset");
        if (stage != QStringLiteral("restore"))
            rig.WriteConfig(starting ? 127 : 4);
        const QByteArray before = ReadFile(rig.ConfigPath());
        const std::optional<quint64> old = FileIdentity(rig.ConfigPath());

        // The window under construction is not yet in rig.form: find it among the windows.
        const auto exit = [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<TForm_Quarn*>(widget))
                    form->Exit1->trigger();
            }
        };
        int dialogs = 0;
        QObject watch;
        if (!starting) {
            rig.Start();
            QVERIFY(rig.Show());
        }
        if (stage == QStringLiteral("first settings") || stage == QStringLiteral("settings")) {
            // The worst case: the dialog still answers OK after the exit.
            WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
                ++dialogs;
                dialog->TrackBar_TZ->setValue(-3);
                exit();
                dialog->accept();
            });
        } else {
            // A scripted box stays open through the exit and answers as a click would.
            rig.messages.onShow = [&](const MessageRequest&) { exit(); };
            // Should a dialog open, it is counted and closed; the watch ends with this row.
            PollDialog<TForm_Set>(&watch, [&](TForm_Set* dialog) {
                ++dialogs;
                dialog->reject();
            });
        }
        if (stage == QStringLiteral("restore"))
            rig.messages.Queue(MsgAnswer::Ok);
        if (stage == QStringLiteral("zone"))
            rig.messages.Queue(MsgAnswer::Ok);
        if (stage == QStringLiteral("first settings"))
            rig.messages.Queue(MsgAnswer::Ok);

        if (starting) {
            rig.Start();
        } else {
            if (stage == QStringLiteral("settings")) {
                rig.form->Set1->trigger();
            } else {
                rig.messages.Queue(MsgAnswer::Cancel);
                rig.form->ToolButton2Click();
            }
        }

        QCOMPARE(dialogs, stage.contains(QStringLiteral("settings")) ? 1 : 0);
        QVERIFY(rig.app.Terminated());
        QCOMPARE(int(rig.messages.shown.size()), stage == QStringLiteral("settings") ? 0 : 1);
        QVERIFY(rig.messages.AllAnswered());
        QVERIFY(!rig.form->isVisible());
        QCOMPARE(ReadFile(rig.ConfigPath()), before);
        QCOMPARE(FileIdentity(rig.ConfigPath()), old);
        rig.messages.onShow = nullptr;
    }

    // ---- dialogs ----

    // While the settings dialog is open: the tray's copy and save work, a second Set does
    // nothing, Convert opens the converter on top; every slot is empty afterwards.
    void commandsWhileSettingsOpen() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));

        bool inside = false;
        bool converterSeen = false;
        WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
            inside = true;
            QCOMPARE(Form_Set, dialog);
            // The desktop's tray icon is a window of its own: it takes clicks while the
            // dialog blocks the main window.
            QPushButton trayWindow(QStringLiteral("tray"));
            trayWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&trayWindow));
            int trayClicks = 0;
            QObject::connect(&trayWindow, &QPushButton::clicked, [&] { ++trayClicks; });
            // Through the window system, where a modal dialog blocks what it blocks.
            QTest::mouseClick(trayWindow.windowHandle(), Qt::LeftButton, {},
                              trayWindow.rect().center());
            QCOMPARE(trayClicks, 1);
            QTest::mouseClick(rig.form->windowHandle(), Qt::LeftButton, {},
                              rig.form->ToolButton6->mapTo(rig.form.get(),
                                                           rig.form->ToolButton6->rect().center()));
            QCOMPARE(QApplication::clipboard()->text(), QString());
            rig.form->CopyDate1->trigger();
            QCOMPARE(QApplication::clipboard()->text(),
                     QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) "));
            rig.form->Save1->trigger();
            QVERIFY(QFile::exists(rig.Path(QStringLiteral("quarn.now"))));
            rig.form->Set1->trigger();
            QCOMPARE(rig.form->findChildren<TForm_Set*>().size(), 1);
            QCOMPARE(Form_Set, dialog);

            WhenDialog<TForm_Convert>([&](TForm_Convert* converter) {
                converterSeen = true;
                QCOMPARE(Form_Convert, converter);
                QCOMPARE(converter->parentWidget(), rig.form.get());
                QCOMPARE(Form_Set, dialog);
                // The settings dialog stays on top; the converter opens over it.
                QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                QVERIFY(converter->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                // Above the settings, as their child, where the window manager keeps it.
                QVERIFY(converter->windowHandle() != nullptr);
                QCOMPARE(converter->windowHandle()->transientParent(), dialog->windowHandle());
                // A second Convert while it is open does nothing.
                rig.form->Convert1->trigger();
                QCOMPARE(rig.form->findChildren<TForm_Convert*>().size(), 1);
                converter->reject();
            });
            rig.form->Convert1->trigger();
            QVERIFY(Form_Convert == nullptr);
            dialog->reject();
        });
        rig.form->Set1->trigger();
        QVERIFY(inside);
        QVERIFY(converterSeen);
        QVERIFY(Form_Set == nullptr);
        QVERIFY(Form_Convert == nullptr);
        QCOMPARE(rig.form->findChildren<TForm_Set*>().size(), 0);
        QCOMPARE(rig.form->findChildren<TForm_Convert*>().size(), 0);
        QVERIFY(!rig.app.Terminated());
    }

    // The converter gets the settings as they stand; the about box opens in its slot.
    void openConverterAndAbout() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(-4, false, true));

        bool converterSeen = false;
        WhenDialog<TForm_Convert>([&](TForm_Convert* converter) {
            converterSeen = true;
            QCOMPARE(Form_Convert, converter);
            QCOMPARE(int(converter->Settings().TimeZone), -4);
            QCOMPARE(int(converter->Settings().BugCompatible), 1);
            // Only over the settings dialog does it need to stay on top.
            QVERIFY(!converter->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            converter->reject();
        });
        QTest::mouseClick(rig.form->ToolButton10, Qt::LeftButton);
        QVERIFY(converterSeen);
        QVERIFY(Form_Convert == nullptr);

        bool aboutSeen = false;
        WhenDialog<TForm_About>([&](TForm_About* about) {
            aboutSeen = true;
            QCOMPARE(Form_About, about);
            QCOMPARE(about->parentWidget(), rig.form.get());
            about->reject();
        });
        QTest::mouseClick(rig.form->ToolButton11, Qt::LeftButton);
        QVERIFY(aboutSeen);
        QVERIFY(Form_About == nullptr);
        QCOMPARE(rig.form->findChildren<TForm_About*>().size(), 0);
    }

    void greetingPanel_data() {
        QTest::addColumn<Moment>("now");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<bool>("cut");
        QTest::newRow("MungDay: too long for the panel")
            << test::MakeMoment(2024, 1, 5, 12, 0, 0)
            << "Today is MungDay, for HungMung, inventor of the Sacred Chao!" << true;
        QTest::newRow("St. Tib's Day: fits") << test::MakeMoment(2024, 2, 29, 12, 0, 0)
                                             << "Today is Saint Tib's Day!  Yeeeeehaa!" << false;
        QTest::newRow("no greeting") << test::MakeMoment(2024, 5, 23, 12, 0, 0) << "" << false;
    }

    // At the window's first width a greeting that does not fit ends in "…" and is whole in the
    // tooltip; one that fits is shown as it is, with no tooltip. The panel's text stays whole.
    void greetingPanel() {
        QFETCH(Moment, now);
        QFETCH(QString, greeting);
        QFETCH(bool, cut);
        ScopedTestClock clock;
        TestClock::Set(now);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        auto* panel = dynamic_cast<ElidedLabel*>(rig.form->StatusPanels[2]);
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->text(), greeting);
        const QString shown = panel->ShownText();
        const int room = panel->contentsRect().width() - panel->indent() - 2 * panel->margin();
        QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= room);
        if (cut) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(shown.size() > 1);
            QVERIFY(greeting.startsWith(shown.chopped(1)));
            QTRY_COMPARE(panel->toolTip(), greeting);
        } else {
            QCOMPARE(shown, greeting);
            QTRY_COMPARE(panel->toolTip(), QString());
        }
    }

    // Wider, the whole greeting shows and the tooltip goes; narrower again, it is cut again.
    void greetingFollowsTheWidth() {
        ScopedTestClock clock(2024, 1, 5, 12, 0, 0);
        const QString greeting =
            QStringLiteral("Today is MungDay, for HungMung, inventor of the Sacred Chao!");
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        auto* panel = dynamic_cast<ElidedLabel*>(rig.form->StatusPanels[2]);
        QVERIFY(panel != nullptr);
        const QSize first = rig.form->size();
        QTRY_COMPARE(panel->toolTip(), greeting);
        rig.form->resize(first.width() * 3, first.height());
        QTRY_COMPARE(panel->ShownText(), greeting);
        QTRY_COMPARE(panel->toolTip(), QString());
        rig.form->resize(first);
        QTRY_VERIFY(panel->ShownText().endsWith(QChar(0x2026)));
        QTRY_COMPARE(panel->toolTip(), greeting);
    }

    // A title bar's and a panel's sizes when the window is made; the larger ones once its first
    // picture is out.
    void windowIconSizes() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        rig.WriteConfig(1);
        rig.Start();
        const QList<QSize> small{{16, 16}, {22, 22}, {24, 24}, {32, 32}};
        QCOMPARE(rig.form->windowIcon().availableSizes(), small);
        QVERIFY(rig.Show());
        const QList<QSize> all{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
        QTRY_COMPARE(rig.form->windowIcon().availableSizes(), all);
        QCOMPARE(rig.form->windowIcon().cacheKey(), ProgramIcon().cacheKey());
        // Each size is the program's own picture.
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        for (const QSize& size : all) {
            const QImage drawn(QStringLiteral(":/icons/quarn-%1.png").arg(size.width()));
            QCOMPARE(rig.form->windowIcon().pixmap(size).toImage().convertToFormat(premultiplied),
                     drawn.convertToFormat(premultiplied));
        }
    }

    void clipboardFromTheTray_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("answer");
        const QString date =
            QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) ");
        const QString time = QStringLiteral(" 52:01:04 (1)");
        const QString refused =
            QStringLiteral("Not copied: the desktop takes it only from Quarn's window.");
        QTest::newRow("Copy Date refused") << "CopyDate1" << false << date << refused;
        QTest::newRow("Copy Both refused")
            << "Copy1" << false << date + QStringLiteral("\r\n") + time << refused;
        QTest::newRow("Save refused") << "Save1" << false << date + QStringLiteral("\r\n") + time
                                      << "Saved to: quarn.now (not copied)";
        QTest::newRow("Copy Quarn through data-control")
            << "CopyQuarn1" << true << time << "Copied to clipboard.";
        QTest::newRow("Save through data-control")
            << "Save1" << true << date + QStringLiteral("\r\n") + time << "Saved to: quarn.now";
    }

    // A copy from the tray goes to the platform's clipboard, which on Wayland without a window
    // of Quarn's in focus is the compositor's data-control or nothing. Where the desktop takes
    // no text the status bar says so instead of "Copied to clipboard."; a save still writes its
    // file.
    void clipboardFromTheTray() {
        QFETCH(QString, command);
        QFETCH(bool, taken);
        QFETCH(QString, given);
        QFETCH(QString, answer);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QStringList put;
        rig.form->PutOnClipboard = [&put, taken](const QString& text) {
            put << text;
            return taken;
        };
        QAction* action = rig.form->TrayMenu->findChild<QAction*>(command);
        QVERIFY(action != nullptr);
        action->trigger();
        QCOMPARE(put, QStringList{given});
        QCOMPARE(rig.Panel(2), answer);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(QFile::exists(rig.Path(QStringLiteral("quarn.now"))),
                 command == QLatin1String("Save1"));
    }

    // ---- keyboard and screen readers ----

    // Nothing has the focus at first; Tab moves into the toolbar and along it, round again;
    // the arrows move too; Enter and Space press the button that has the focus.
    void keyboardReachesTheToolbar() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QApplication::setActiveWindow(rig.form.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
        QVERIFY(qobject_cast<QToolButton*>(QApplication::focusWidget()) == nullptr);
        const QStringList order{"ToolButton1",  "ToolButton2", "ToolButton4",  "ToolButton6",
                                "ToolButton7",  "ToolButton8", "ToolButton10", "ToolButton11",
                                "ToolButton13", "ToolButton1"};
        for (const QString& name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != nullptr);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        rig.form->ToolButton6->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.form->ToolButton6, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), rig.form->ToolButton7);
        QTest::keyClick(rig.form->ToolButton7, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), rig.form->ToolButton6);
        QTest::keyClick(rig.form->ToolButton6, Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) "));
        QCOMPARE(rig.Panel(2), QStringLiteral("Copied to clipboard."));
        rig.form->ToolButton7->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.form->ToolButton7, Qt::Key_Space);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" 52:01:04 (1)"));
        rig.form->ToolButton8->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.form->ToolButton8, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) \r\n"
                                " 52:01:04 (1)"));
        QVERIFY(!rig.app.Terminated());
    }

    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("does");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+D: copy date") << int(Qt::Key_D) << ctrl << "clip date";
        QTest::newRow("Ctrl+T: copy time") << int(Qt::Key_T) << ctrl << "clip time";
        QTest::newRow("Ctrl+C: copy both") << int(Qt::Key_C) << ctrl << "clip both";
        QTest::newRow("Ctrl+S: save") << int(Qt::Key_S) << ctrl << "save";
        QTest::newRow("Ctrl+,: settings") << int(Qt::Key_Comma) << ctrl << "settings";
        QTest::newRow("Ctrl+K: converter") << int(Qt::Key_K) << ctrl << "converter";
        QTest::newRow("F1: about box") << int(Qt::Key_F1) << 0 << "about";
        QTest::newRow("Ctrl+Shift+R: reset, asked")
            << int(Qt::Key_R) << (ctrl | int(Qt::ShiftModifier)) << "reset";
        QTest::newRow("Ctrl+Q: exit") << int(Qt::Key_Q) << ctrl << "exit";
    }

    // Each command has a key in the main window; it does what the button does.
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, does);
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        QApplication::setActiveWindow(rig.form.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
        QApplication::clipboard()->clear();
        const QString date =
            QStringLiteral(" Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) ");
        const QString time = QStringLiteral(" 52:01:04 (1)");
        bool opened = false;
        if (does == QLatin1String("settings"))
            WhenDialog<TForm_Set>([&](TForm_Set* dialog) {
                opened = true;
                dialog->reject();
            });
        if (does == QLatin1String("converter"))
            WhenDialog<TForm_Convert>([&](TForm_Convert* dialog) {
                opened = true;
                dialog->reject();
            });
        if (does == QLatin1String("about"))
            WhenDialog<TForm_About>([&](TForm_About* dialog) {
                opened = true;
                dialog->reject();
            });
        if (does == QLatin1String("reset"))
            rig.messages.Queue(MsgAnswer::No);
        QTest::keyClick(rig.form.get(), static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        if (does == QLatin1String("clip date"))
            QCOMPARE(QApplication::clipboard()->text(), date);
        else if (does == QLatin1String("clip time"))
            QCOMPARE(QApplication::clipboard()->text(), time);
        else if (does == QLatin1String("clip both"))
            QCOMPARE(QApplication::clipboard()->text(), date + QStringLiteral("\r\n") + time);
        else if (does == QLatin1String("save"))
            QCOMPARE(ReadFile(rig.Path(QStringLiteral("quarn.now"))),
                     (date + QStringLiteral("\r\n") + time + QStringLiteral("\r\n")).toUtf8());
        else if (does == QLatin1String("reset"))
            QCOMPARE(rig.messages.Texts(), QStringList{ResetText});
        else if (does == QLatin1String("exit"))
            QVERIFY(rig.app.Terminated());
        else
            QVERIFY2(opened, qPrintable(does));
        QCOMPARE(rig.app.Terminated(), does == QLatin1String("exit"));
    }

    // What a screen reader speaks: every toolbar button by its tooltip, and the date before
    // the time, as they stand on the screen.
    void spokenNames() {
        ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
        Rig rig;
        QVERIFY(rig.StartShown(1));
        for (QToolButton* button : rig.form->ToolBar->findChildren<QToolButton*>()) {
            if (!button->objectName().startsWith(QLatin1String("ToolButton")))
                continue;
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
            QVERIFY(spoken != nullptr);
            QVERIFY(!button->toolTip().isEmpty());
            QCOMPARE(spoken->text(QAccessible::Name), button->toolTip());
        }
        QCOMPARE(
            QAccessible::queryAccessibleInterface(rig.form->ToolButton2)->text(QAccessible::Name),
            QStringLiteral("Reset the Quarn"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(rig.form->ToolButton11)->text(QAccessible::Name),
            QStringLiteral("Fnord"));
        // The labels in the order a reader walks the window.
        QStringList read;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node->object() == rig.form->Label_Date || node->object() == rig.form->Label_Quarn)
                read << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* child = node->child(i))
                    walk(child);
        };
        walk(QAccessible::queryAccessibleInterface(rig.form.get()));
        QCOMPARE(read, (QStringList{rig.form->Label_Date->text(), rig.form->Label_Quarn->text()}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
