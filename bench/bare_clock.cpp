// The yardstick for Quarn's idle cost: a bare Qt window showing the local time once a second.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label;
    label.resize(410, 175);
    label.setAlignment(Qt::AlignCenter);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label,
                     [&label] { label.setText(QTime::currentTime().toString()); });
    timer.start(1000);
    label.show();
    return app.exec();
}
