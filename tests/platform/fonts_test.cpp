// The font families a window asks for, trimmed to the first one this machine has.

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "platform/quarn_platform.h"

using namespace quarn;

class FontsTest : public QObject {
    Q_OBJECT

private slots:
    // Families in a list ahead of the first installed one are dropped; the face is the one the
    // whole list gives.
    void installedFrom_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("expected");
        // Families this machine has, by their plain names and as listed with a foundry; the
        // test's other names are ones no font has.
        QString have;
        QString withFoundry;
        for (const QString& name : QFontDatabase::families()) {
            QString& slot = name.endsWith(QLatin1Char(']')) ? withFoundry : have;
            if (slot.isEmpty())
                slot = name;
        }
        QVERIFY(!have.isEmpty());
        const QString none1 = QStringLiteral("Quarn Test No Such Face");
        const QString none2 = QStringLiteral("Quarn Test Nor This One");
        QTest::newRow("first installed") << QStringList{have, none1} << QStringList{have, none1};
        QTest::newRow("two missing first")
            << QStringList{none1, none2, have, QStringLiteral("Sans Serif")}
            << QStringList{have, QStringLiteral("Sans Serif")};
        QTest::newRow("case of the name")
            << QStringList{none1, have.toUpper(), none2} << QStringList{have.toUpper(), none2};
        if (!withFoundry.isEmpty()) {
            const QString plain = withFoundry.left(withFoundry.lastIndexOf(QStringLiteral(" [")));
            QTest::newRow("made by two foundries")
                << QStringList{none1, plain, none2} << QStringList{plain, none2};
        }
        QTest::newRow("none installed") << QStringList{none1, none2} << QStringList{none1, none2};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }

    void installedFrom() {
        QFETCH(QStringList, families);
        QFETCH(QStringList, expected);
        const QStringList trimmed = InstalledFrom(families);
        QCOMPARE(trimmed, expected);
        // The same face, bold and size as Qt finds for the whole list.
        for (const bool bold : {false, true}) {
            QFont whole;
            whole.setFamilies(families);
            whole.setPixelSize(13);
            whole.setBold(bold);
            QFont shorter = whole;
            shorter.setFamilies(trimmed);
            const QFontInfo expectedFace(whole);
            const QFontInfo face(shorter);
            QCOMPARE(face.family(), expectedFace.family());
            QCOMPARE(face.styleName(), expectedFace.styleName());
            QCOMPARE(face.bold(), expectedFace.bold());
            QCOMPARE(face.pixelSize(), expectedFace.pixelSize());
        }
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
