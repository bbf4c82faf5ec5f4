// Fontconfig's configuration read ahead on a thread of its own, as Quarn's window starts: Qt,
// made meanwhile, then finds every font the system's own fc-list names.

#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "platform/quarn_fonts.h"

class FontsAheadTest : public QObject {
    Q_OBJECT

private slots:
    void qtFindsEveryFamilyFontconfigLists() {
        QProcess list;
        list.start(QStringLiteral("fc-list"),
                   {QStringLiteral("--format"), QStringLiteral("%{family[0]}\\n")});
        QVERIFY2(list.waitForFinished(30000) && list.exitCode() == 0,
                 "fc-list (Debian's fontconfig) lists the system's fonts");
        QStringList expected = QString::fromUtf8(list.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        expected.removeDuplicates();
        QVERIFY2(!expected.isEmpty(), "the machine has fonts");

        for (const QString& family : expected)
            QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family));
    }
};

int main(int argc, char* argv[]) {
    // In the order of Quarn's start: the reader before the application, waited for after it.
    quarn::FontsReadAhead fonts;
    QGuiApplication app(argc, argv);
    fonts.Wait();
    FontsAheadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fonts_ahead_test.moc"
