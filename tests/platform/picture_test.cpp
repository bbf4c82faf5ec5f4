// Pictures compiled into the program: PNGs read without Qt's image plugins, the SVG only for a
// size none was drawn for, and the toolbar's overflow arrows read only when drawn. Its own
// process, so that what a case finds loaded was loaded by the case.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/quarn_picture.h"
#include "platform/quarn_tray.h"

using namespace quarn;

namespace {

// True when a file whose path holds part is mapped into this process.
bool Mapped(const char* part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(part);
}

QImage Premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QString SavePng = QStringLiteral(":/icons/toolbar/save-%1.png");
const QString SaveSvg = QStringLiteral(":/icons/toolbar/save.svg");

}  // namespace

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new DeferredIconStyle); }

    // First, before anything reads a picture through Qt: a window with a toolbar of drawn
    // pictures and the program icon, on screen, loads no image-format or icon-engine plugin.
    void windowLoadsNoImagePlugin() {
#if !defined(Q_OS_LINUX)
        QSKIP("reads /proc/self/maps");
#endif
        QVERIFY(!Mapped("/imageformats/"));
        QWidget window;
        window.setWindowIcon(ProgramIcon());
        auto* layout = new QVBoxLayout(&window);
        auto* toolbar = new QToolBar(&window);
        toolbar->setIconSize(QSize(16, 16));
        toolbar->addAction(PictureIcon(SavePng, {16, 32}, SaveSvg), QStringLiteral("Save"));
        layout->addWidget(toolbar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grab();
        for (const QSize& size : ProgramIcon().availableSizes())
            QVERIFY(!ProgramIcon().pixmap(size).isNull());
        QVERIFY(!Mapped("/imageformats/"));
        QVERIFY(!Mapped("/iconengines/"));

        // The overflow arrow is there all the same, read when drawn.
        const QIcon arrow =
            QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!Mapped("/imageformats/"));
        const QImage drawn = arrow.pixmap(QSize(16, 16)).toImage();
        QVERIFY(!drawn.isNull());
        bool painted = false;
        for (int y = 0; y < drawn.height() && !painted; ++y)
            for (int x = 0; x < drawn.width() && !painted; ++x)
                painted = qAlpha(drawn.pixel(x, y)) > 0;
        QVERIFY(painted);
    }

    void readPngIsQtsPicture_data() {
        QTest::addColumn<QString>("file");
        for (const char* name : {"quarn-16", "quarn-64", "toolbar/save-16", "toolbar/exit-32"})
            QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name));
    }

    // The same pixels as Qt's own PNG reader gives.
    void readPngIsQtsPicture() {
        QFETCH(QString, file);
        const QImage ours = ReadPng(file);
        const QImage qts(file);
        QVERIFY(!qts.isNull());
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(Premultiplied(ours), Premultiplied(qts));
    }

    void readPngRefusesWhatIsNoPng_data() {
        QTest::addColumn<QByteArray>("bytes");
        QFile png(QStringLiteral(":/icons/quarn-32.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        const QByteArray whole = png.readAll();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        QTest::newRow("signature only") << whole.left(8);
        QTest::newRow("cut in the pixels") << whole.left(whole.size() / 2);
    }

    void readPngRefusesWhatIsNoPng() {
        QFETCH(QByteArray, bytes);
        const QString path = QDir::temp().filePath(QStringLiteral("quarn-picture-test.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QVERIFY(ReadPng(path).isNull());
        QFile::remove(path);
        QVERIFY(ReadPng(QStringLiteral(":/icons/none.png")).isNull());
    }

    // Drawn sizes from their PNGs, any other from the SVG; disabled looks greyed.
    void pictureIconSizes() {
        const QIcon icon = PictureIcon(SavePng, {16, 24, 32}, SaveSvg);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        QCOMPARE(Premultiplied(icon.pixmap(QSize(16, 16)).toImage()),
                 Premultiplied(QImage(SavePng.arg(16))));
        QCOMPARE(Premultiplied(icon.pixmap(QSize(32, 32)).toImage()),
                 Premultiplied(QImage(SavePng.arg(32))));
        const QImage scaled = icon.pixmap(QSize(24, 24)).toImage();
        QCOMPARE(scaled.size(), QSize(24, 24));
        QVERIFY(qAlpha(scaled.pixel(12, 12)) > 0);
        QVERIFY(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage() !=
                icon.pixmap(QSize(16, 16)).toImage());

        QVERIFY(PictureIcon(QStringLiteral(":/icons/none-%1.png"), {16}, QString()).isNull());
        QVERIFY(PictureSet(QStringLiteral(":/icons/none-%1.png"), {16}, QString()).IsNull());
        const QIcon svgOnly = PictureIcon(QStringLiteral(":/icons/none-%1.png"), {16}, SaveSvg);
        QVERIFY(!svgOnly.isNull());
        QVERIFY(!svgOnly.pixmap(QSize(16, 16)).isNull());
    }

    // The program icon's small sizes, which the window shows first, and all of them are one set
    // of pictures, each read once: the same pixmap whichever icon is asked.
    void programIconReadOnce() {
        const QIcon small = SmallProgramIcon();
        const QIcon whole = ProgramIcon();
        QCOMPARE(small.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}}));
        QCOMPARE(whole.availableSizes(),
                 (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        for (int size : {16, 22, 24, 32, 48, 64}) {
            const QPixmap first = small.pixmap(QSize(size, size));
            QVERIFY(!first.isNull());
            QCOMPARE(whole.pixmap(QSize(size, size)).cacheKey(), first.cacheKey());
        }
        // Also a set of any other pictures, and for looks other than the normal one.
        const PictureSet set(SavePng, {16, 32}, SaveSvg);
        QCOMPARE(set.Icon(16).availableSizes(), (QList<QSize>{{16, 16}}));
        QCOMPARE(set.Icon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            QCOMPARE(set.Icon().pixmap(QSize(32, 32), mode).cacheKey(),
                     set.Icon(16).pixmap(QSize(32, 32), mode).cacheKey());
        }
    }

    void programIconInASlot_data() {
        QTest::addColumn<QSize>("slot");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("corner");  // where the square starts, in device pixels
        QTest::addColumn<int>("side");       // in device pixels
        QTest::addColumn<bool>("drawn");     // a PNG drawn for that size, else the SVG
        QTest::newRow("22x26 (trayer at height 28)")
            << QSize(22, 26) << 1.0 << QPoint(0, 2) << 22 << true;
        QTest::newRow("26x22") << QSize(26, 22) << 1.0 << QPoint(2, 0) << 22 << true;
        QTest::newRow("22x27: whole pixels") << QSize(22, 27) << 1.0 << QPoint(0, 2) << 22 << true;
        QTest::newRow("22x26 at 1.5") << QSize(22, 26) << 1.5 << QPoint(0, 3) << 33 << false;
        QTest::newRow("24x24 at 2") << QSize(24, 24) << 2.0 << QPoint(0, 0) << 48 << true;
        QTest::newRow("16x20 at 2") << QSize(16, 20) << 2.0 << QPoint(0, 4) << 32 << true;
    }

    // Drawn into a panel's slot (how a tray draws it) the icon keeps its square shape, centred
    // on whole pixels, and is the picture for the screen's pixels, not a stretched one.
    void programIconInASlot() {
        QFETCH(QSize, slot);
        QFETCH(qreal, ratio);
        QFETCH(QPoint, corner);
        QFETCH(int, side);
        QFETCH(bool, drawn);
        QImage canvas(
            QSize(static_cast<int>(slot.width() * ratio), static_cast<int>(slot.height() * ratio)),
            QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            ProgramIcon().paint(&painter, QRect(QPoint(0, 0), slot));
        }
        canvas.setDevicePixelRatio(1);
        const QRect square(corner, QSize(side, side));
        const QImage expected =
            drawn ? QImage(QStringLiteral(":/icons/quarn-%1.png").arg(side))
                  : QIcon(QStringLiteral(":/icons/quarn.svg")).pixmap(QSize(side, side)).toImage();
        QCOMPARE(expected.size(), QSize(side, side));
        QCOMPARE(Premultiplied(canvas.copy(square)), Premultiplied(expected));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (!square.contains(x, y))
                    QCOMPARE(qAlpha(canvas.pixel(x, y)), 0);
    }
};

QTEST_MAIN(PictureTest)
#include "picture_test.moc"
