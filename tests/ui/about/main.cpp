// One program for the about box: its chime's header reader and the dialog itself.

#include <QApplication>
#include <QTest>

#include "tests/ui/about/about_test.h"
#include "tests/ui/about/wave_test.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        quarn::test::WaveTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        quarn::test::AboutTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
