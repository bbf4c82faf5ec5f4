// How the windows read when the desktop asks for more: under a dark palette every text keeps a
// contrast of 4.5:1 with its ground, measured on the drawn picture, and the pixel fonts grow
// with the desktop's font while its default size keeps them as given.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/quarn_app.h"
#include "settings/config.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_clock.h"
#include "tests/support/window_rig.h"
#include "ui/quarn_about.h"
#include "ui/quarn_convert.h"
#include "ui/quarn_look.h"
#include "ui/quarn_main.h"
#include "ui/quarn_set.h"

using namespace quarn;
using quarn::test::ScopedTestClock;

namespace {

// WCAG 2's relative luminance and contrast ratio.
double Luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double Ratio(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The box's ground is the colour most of its pixels have.
QRgb Ground(const QImage& image, const QRect& box) {
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    return ground;
}

// The contrast of the drawn text in box with its ground: the ink is the pixel that stands out
// most (the text's stems are drawn in its full colour). 0 when nothing is drawn there.
double TextContrast(const QImage& image, const QRect& box) {
    const QRgb ground = Ground(image, box);
    double best = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000;
            if (pixel != ground)
                best = std::max(best, Ratio(pixel, ground));
        }
    return best;
}

QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(35, 35, 35));
    return p;
}

// Every window of one run, shown, at a fixed moment: 5 January 2024, 07:00:30, zone +1 (THUD,
// and the MungDay greeting in the status bar).
struct Windows {
    Windows() : clock(2024, 1, 5, 7, 0, 30) {
        rig.WriteConfig(1);
        rig.Start();
        main = rig.form.get();
        main->show();
        rig.Tick();
        set = std::make_unique<TForm_Set>(main, rig.services);
        set->Zone = 1;
        ConfigRecord record;
        SetDefaults(record);
        record.TimeZone = 1;
        convert = std::make_unique<TForm_Convert>(main, rig.services, record);
        about = std::make_unique<TForm_About>(main, rig.services);
        for (QWidget* w : {static_cast<QWidget*>(set.get()), static_cast<QWidget*>(convert.get()),
                           static_cast<QWidget*>(about.get())})
            w->show();
    }

    ScopedTestClock clock;
    test::WindowRig rig;
    TForm_Quarn* main = nullptr;
    std::unique_ptr<TForm_Set> set;
    std::unique_ptr<TForm_Convert> convert;
    std::unique_ptr<TForm_About> about;
};

// Where a widget's text is drawn, in its window's picture.
QRect TextBox(QWidget* widget) {
    QRect box;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        box = area->viewport()->rect();
        return QRect(area->viewport()->mapTo(widget->window(), box.topLeft()), box.size());
    }
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        box = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        box = label->contentsRect();
    } else {
        box = widget->rect();
    }
    return QRect(widget->mapTo(widget->window(), box.topLeft()), box.size());
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void cleanup() {
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(QFont());
    }

    // Every grey against black and white, and colours whose channels differ, as WCAG 2 reckons
    // the ratio; the three pairs with literal ratios are WCAG's own landmarks.
    void contrastRatio() {
        for (int level = 0; level < 256; ++level) {
            const QRgb grey = qRgb(level, level, level);
            for (const QRgb other : {qRgb(0, 0, 0), qRgb(255, 255, 255)})
                QVERIFY2(
                    std::abs(Contrast(QColor(grey), QColor(other)) - Ratio(grey, other)) < 1e-9,
                    qPrintable(QStringLiteral("grey %1").arg(level)));
        }
        for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255),
                                  qRgb(10, 200, 99), qRgb(118, 118, 118)})
            QVERIFY(std::abs(Contrast(QColor(colour), Qt::white) - Ratio(colour, 0xffffffff)) <
                    1e-9);
        QCOMPARE(Contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(Contrast(Qt::white, Qt::white), 1.0);
        // #767676 is the lightest grey that reads on white at 4.5:1.
        QVERIFY(Contrast(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
        QVERIFY(Contrast(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
    }

    void darkPalette_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("widget");
        for (const char* name :
             {"Label_Date", "Label_Quarn", "StatusPanel0", "StatusPanel1", "StatusPanel2"})
            QTest::newRow(name) << "main" << name;
        for (const char* name :
             {"StaticText1", "StaticText_TZ", "StaticText2", "StaticText3", "StaticText4",
              "CheckBox_Machine", "CheckBox_Bug", "CheckBox_Autostart"})
            QTest::newRow(name) << "set" << name;
        for (const char* name : {"Label1", "Label2", "Label3", "StatusPanel0"})
            QTest::newRow(qPrintable(QStringLiteral("converter ") + name)) << "convert" << name;
        for (const char* name :
             {"Memo_AboutQuarn", "StaticText1", "StatusPanel", "Memo_Credits", "Memo1", "Memo2"})
            QTest::newRow(qPrintable(QStringLiteral("about ") + name)) << "about" << name;
    }

    // Fusion with a dark palette: every text of every window, as drawn, stands out from its
    // ground by 4.5:1 at least.
    void darkPalette() {
        QFETCH(QString, window);
        QFETCH(QString, widget);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
        Windows all;
        QWidget* top = window == QLatin1String("main")  ? static_cast<QWidget*>(all.main)
                       : window == QLatin1String("set") ? all.set.get()
                       : window == QLatin1String("convert")
                           ? static_cast<QWidget*>(all.convert.get())
                           : all.about.get();
        QWidget* shown = nullptr;
        if (window == QLatin1String("main"))
            shown = widget.startsWith(QLatin1String("StatusPanel"))
                        ? all.main->StatusPanels[widget.back().digitValue()]
                        : top->findChild<QWidget*>(widget);
        else if (window == QLatin1String("convert") && widget == QLatin1String("StatusPanel0"))
            shown = all.convert->StatusPanels[0];
        else if (window == QLatin1String("about") && widget == QLatin1String("StatusPanel"))
            shown = all.about->StatusPanel;
        else if (window == QLatin1String("about") && widget.startsWith(QLatin1String("Memo"))) {
            const QHash<QString, QTextEdit*> memos{{"Memo_AboutQuarn", all.about->Memo_AboutQuarn},
                                                   {"Memo_Credits", all.about->Memo_Credits},
                                                   {"Memo1", all.about->Memo1},
                                                   {"Memo2", all.about->Memo2}};
            shown = memos.value(widget);
            all.about->PageControl1->setCurrentIndex(
                QStringList{"Memo_AboutQuarn", "Memo_Credits", "Memo1", "Memo2"}.indexOf(widget));
        } else if (window == QLatin1String("about") && widget == QLatin1String("StaticText1"))
            shown = all.about->StaticText1;
        else if (window == QLatin1String("set"))
            shown = QHash<QString, QWidget*>{{"StaticText1", all.set->StaticText1},
                                             {"StaticText_TZ", all.set->StaticText_TZ},
                                             {"StaticText2", all.set->StaticText2},
                                             {"StaticText3", all.set->StaticText3},
                                             {"StaticText4", all.set->StaticText4},
                                             {"CheckBox_Machine", all.set->CheckBox_Machine},
                                             {"CheckBox_Bug", all.set->CheckBox_Bug},
                                             {"CheckBox_Autostart", all.set->CheckBox_Autostart}}
                        .value(widget);
        else
            shown = QHash<QString, QWidget*>{{"Label1", all.convert->Label1},
                                             {"Label2", all.convert->Label2},
                                             {"Label3", all.convert->Label3}}
                        .value(widget);
        QVERIFY2(shown != nullptr, qPrintable(widget));
        QTRY_VERIFY(shown->isVisible());
        const QImage picture = top->grab().toImage();
        const QRect box = TextBox(shown).intersected(picture.rect());
        QVERIFY(!box.isEmpty());
        const double contrast = TextContrast(picture, box);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(
                QStringLiteral("%1 in %2: %3:1").arg(widget, window).arg(contrast, 0, 'f', 2)));
    }

    void darkToolbar_data() {
        QTest::addColumn<QString>("button");
        for (const char* name :
             {"ToolButton1", "ToolButton2", "ToolButton4", "ToolButton6", "ToolButton7",
              "ToolButton8", "ToolButton10", "ToolButton11", "ToolButton13"})
            QTest::newRow(name) << name;
    }

    // Under a dark palette the toolbar keeps the light ground its pictures were drawn for: each
    // button looks as it does under the default palette, where its outlines stand out.
    void darkToolbar() {
        QFETCH(QString, button);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QImage light;
        {
            Windows all;
            auto* shown = all.main->findChild<QToolButton*>(button);
            QVERIFY(shown != nullptr);
            light = shown->grab().toImage();
        }
        QApplication::setPalette(DarkPalette());
        Windows all;
        auto* shown = all.main->findChild<QToolButton*>(button);
        QVERIFY(shown != nullptr);
        QCOMPARE(all.main->palette().color(QPalette::Window), QColor(53, 53, 53));
        QCOMPARE(shown->grab().toImage(), light);
    }

    void desktopFont_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("small");
        QTest::addColumn<int>("result");
        // The given sizes at 9 points, the desktop's default; times 11/9 at 11 points, rounded;
        // never smaller than given.
        QTest::newRow("9 pt") << 9.0 << 13 << 16 << 11 << 13;
        QTest::newRow("11 pt") << 11.0 << 16 << 20 << 13 << 16;
        QTest::newRow("13.5 pt") << 13.5 << 20 << 24 << 17 << 20;
        QTest::newRow("8 pt") << 8.0 << 13 << 16 << 11 << 13;
    }

    // The main window, the converter and the about box scale their pixel fonts with the
    // desktop's font.
    void desktopFont() {
        QFETCH(qreal, points);
        QFETCH(int, date);
        QFETCH(int, time);
        QFETCH(int, small);
        QFETCH(int, result);
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(points);
        QApplication::setFont(desktop);
        Windows all;
        QCOMPARE(all.main->Label_Date->font().pixelSize(), date);
        QCOMPARE(all.main->Label_Quarn->font().pixelSize(), time);
        QCOMPARE(all.main->font().pixelSize(), small);
        QCOMPARE(all.main->StatusBar1->font().pixelSize(), small);
        QCOMPARE(all.convert->font().pixelSize(), small);
        QCOMPARE(all.convert->Label1->font().pixelSize(), result);
        QCOMPARE(all.about->font().pixelSize(), small);
        for (QWidget* text : {static_cast<QWidget*>(all.about->Memo_AboutQuarn),
                              static_cast<QWidget*>(all.about->StaticText1),
                              static_cast<QWidget*>(all.about->Memo1)})
            QCOMPARE(text->font().pixelSize(), result);
        // The texts still fit: the time line in its panel, the status bar's texts in the bar.
        QVERIFY(all.main->Panel_Quarn->height() >=
                QFontMetrics(all.main->Label_Quarn->font()).height());
        QVERIFY(all.main->StatusBar1->height() >=
                QFontMetrics(all.main->StatusBar1->font()).height());
    }

    void dialogsGrow_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<QSize>("about");
        QTest::addColumn<QSize>("convert");
        QTest::addColumn<QSize>("button");
        // As given at 9 points; times 11/9 at 11 points, rounded.
        QTest::newRow("9 pt: as given")
            << 9.0 << QSize(387, 377) << QSize(353, 249) << QSize(75, 25);
        QTest::newRow("11 pt") << 11.0 << QSize(473, 461) << QSize(431, 304) << QSize(92, 31);
        // More than the screen (800 by 800) holds for the about box (860 by 838): as much as it
        // does.
        QTest::newRow("20 pt: within the screen")
            << 20.0 << QSize() << QSize(784, 553) << QSize(167, 56);
    }

    // The about box and the converter open at their given sizes at the default font and grow
    // with larger type, within the screen; the about box's first page wraps rather than
    // scrolling sideways.
    void dialogsGrow() {
        QFETCH(qreal, points);
        QFETCH(QSize, about);
        QFETCH(QSize, convert);
        QFETCH(QSize, button);
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(points);
        QApplication::setFont(desktop);
        Windows all;
        QVERIFY(QTest::qWaitForWindowExposed(all.about.get()));
        const QRect room = all.about->screen()->availableGeometry();
        // The window and a frame around it fit on the screen (offscreen: 800 by 800).
        for (QWidget* window :
             {static_cast<QWidget*>(all.about.get()), static_cast<QWidget*>(all.convert.get())})
            QVERIFY2(window->width() < room.width() && window->height() < room.height(),
                     qPrintable(window->windowTitle()));
        if (about.isValid())
            QCOMPARE(all.about->size(), about);
        if (convert.isValid())
            QCOMPARE(all.convert->size(), convert);
        QCOMPARE(all.convert->BitBtn_Exit->size(), button);
        QCOMPARE(all.about->Memo_AboutQuarn->horizontalScrollBar()->maximum(), 0);
    }

    void settingsGrow_data() {
        QTest::addColumn<qreal>("points");
        QTest::newRow("9 pt: as given") << 9.0;
        QTest::newRow("11 pt") << 11.0;
        QTest::newRow("14 pt") << 14.0;
    }

    // Settings keeps 216 by 462 at the default font and grows to fit larger type: no caption
    // is cut.
    void settingsGrow() {
        QFETCH(qreal, points);
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(points);
        QApplication::setFont(desktop);
        test::ScriptedMessages messages;
        Services services;
        services.messages = &messages;
        services.zoneQuery = [] { return std::optional<std::int32_t>(0); };
        TForm_Set dialog(nullptr, services);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (points == 9.0)
            QCOMPARE(dialog.size(), QSize(216, 462));
        else
            QVERIFY(dialog.width() > 216);
        QVERIFY(dialog.height() >= 462);
        for (QWidget* box : {static_cast<QWidget*>(dialog.CheckBox_Machine),
                             static_cast<QWidget*>(dialog.CheckBox_Bug),
                             static_cast<QWidget*>(dialog.CheckBox_Autostart),
                             static_cast<QWidget*>(dialog.StaticText3)})
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
        const QRect room = dialog.screen()->availableGeometry();
        QVERIFY(room.contains(dialog.geometry()));
    }
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
