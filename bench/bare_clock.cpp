// The yardstick for Quarn's idle cost: a plain Qt label showing the local time once a second,
// at the size its text needs.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QTime::currentTime().toString());
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label,
                     [&label] { label.setText(QTime::currentTime().toString()); });
    timer.start(1000);
    label.show();
    return app.exec();
}
