// Quarn's window: the part of the program that loads Qt, started by the command line when no
// option asks for text.

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/quarn_app.h"
#include "platform/quarn_display.h"
#include "platform/quarn_fonts.h"
#include "platform/quarn_instance.h"
#include "platform/quarn_picture.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_quit.h"
#include "platform/quarn_wake.h"
#include "quarn_window.h"
#include "settings/config.h"
#include "ui/quarn_main.h"

namespace {

int RunWindow(int argc, char* argv[], bool minimized, const char* program) {
    // A request to end waits from here until the handlers are in place, so that it cannot end
    // Quarn with the lock left behind. Held before the application starts threads: they keep it
    // held, and every request goes to this thread.
    quarn::QuitSignalsHeld held;
    // Quarn repaints a small area a few times a minute. A picture sent in the X request needs no
    // answer; one in shared memory makes Qt wait for the server's answer before the next paint,
    // which wakes two threads. Read when the connection opens, then dropped again so that
    // programs Quarn starts do not inherit it.
    const bool userChose = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!userChose)
        qputenv("QT_XCB_NO_MITSHM", "1");
    quarn::FontsReadAhead fonts;
    quarn::NoDisplayExit noDisplay;
    QApplication app(argc, argv);
    noDisplay.End();
    fonts.Wait();
    if (!userChose)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setStyle(new quarn::DeferredIconStyle);
    // The desktop matches the window and the tray icon to the desktop entry and its icon by the
    // app id; the name is what a panel calls the tray icon.
    QApplication::setApplicationName(QString::fromLatin1(quarn::ApplicationTitle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(quarn::AppId));

    const std::string executable = program != nullptr ? program : quarn::ExecutablePath();
    // One Quarn per settings file: a second start shows the running one and ends.
    const std::string settingsFile = quarn::ConfigFileName(executable);
    quarn::SingleInstance instance(QString::fromStdString(settingsFile));
    if (!instance.First()) {
        // Holding no lock, a second start ends at once when asked to.
        held.Release();
        QString why;
        if (instance.ShowFirst(5000, &why))
            return 0;
        std::fprintf(stderr,
                     "quarn: Quarn is already running for %s and could not be asked to show "
                     "itself: %s\n",
                     settingsFile.c_str(), qPrintable(why));
        return 1;
    }
    // Heard from the first loop turn on, also while a first-run question is open.
    instance.ServeWhenShown();

    quarn::Application application;
    application.SetTitle(QString::fromLatin1(quarn::ApplicationTitle));
    quarn::BringBackOnRequest(instance, application);
    // A logout, kill, Ctrl-C or a closed terminal ends Quarn as Exit does: whatever box is open
    // closes, and the lock and the bus name go with it.
    quarn::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &quarn::QuitSignals::Received, &application,
                     &quarn::Application::Exit);
    // One that came since the lock was taken reaches the handler now and ends Quarn as Exit does.
    held.Release();

    quarn::QtMessageService messages;
    const std::unique_ptr<quarn::SoundPlayer> sound = quarn::MakeSystemSoundPlayer();
    quarn::Services services;
    services.messages = &messages;
    services.zoneQuery = &quarn::QuerySystemZone;
    services.executablePath = executable;
    services.sound = sound.get();
    const std::unique_ptr<quarn::WakeSource> wake = quarn::MakeSystemWakeSource();
    services.wake = wake.get();

    quarn::TForm_Quarn window(services, application);
    // An exit during start-up (Abort, Cancel, the tray's Exit while a box was open) ends here.
    if (application.Terminated())
        return 0;
    if (minimized)
        application.StartMinimized();
    else
        window.show();
    return QApplication::exec();
}

}  // namespace

int quarn::RunQuarnWindow(int argc, char** argv, bool minimized, const char* program) {
    return RunWindow(argc, argv, minimized, program);
}
