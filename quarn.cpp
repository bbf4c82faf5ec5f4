// Quarn: a desktop clock showing the Discordian date and the Erisian time.

#include <QApplication>
#include <memory>

#include "platform/quarn_app.h"
#include "platform/quarn_platform.h"
#include "ui/quarn_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The desktop matches the window to quarn.desktop and its icon by these names.
    QApplication::setApplicationName(QStringLiteral("quarn"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quarn"));

    quarn::Application application;
    application.SetTitle(QString::fromLatin1(quarn::ApplicationTitle));

    quarn::QtMessageService messages;
    const std::unique_ptr<quarn::SoundPlayer> sound = quarn::MakeSystemSoundPlayer();
    quarn::Services services;
    services.messages = &messages;
    services.zoneQuery = &quarn::QuerySystemZone;
    services.executablePath = quarn::ExecutablePath();
    services.sound = sound.get();

    quarn::TForm_Quarn window(services, application);
    window.show();
    return QApplication::exec();
}
