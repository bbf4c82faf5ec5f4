#pragma once
// The application object: title, terminate request, minimize and restore of the whole program
// with their events, and the taskbar entry that goes away while the program sits in the tray.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace quarn {

// Whether a notification area is there to bring a hidden window back.
using TrayProbe = std::function<bool()>;
bool SystemTrayAvailable();

// Whether the platform tells a window that it was minimized. Wayland does not: there a window
// hidden on minimize could not be brought back, and nothing says whether it sits minimized.
bool PlatformReportsMinimize(const QString& platformName);

class Application : public QObject {
    Q_OBJECT
public:
    // trayAvailable is asked at every minimize; quit runs at the next turn of the message loop
    // after a terminate request (the real one leaves every running loop).
    explicit Application(TrayProbe trayAvailable = SystemTrayAvailable,
                         std::function<void()> quit = {});

    void SetTitle(const QString& title);
    QString Title() const { return title_; }

    // Asks the program to end; it ends when the message loop next turns.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // The user's Exit, asked for from outside the windows (a signal from the system): closes the
    // main window, whose close ends the program whatever is open, or terminates before there is
    // one.
    void Exit();

    // The window whose minimize and restore are the application's.
    void SetMainWindow(QWidget* window);
    QWidget* MainWindow() const { return window_; }

    bool Minimized() const { return minimized_; }
    void Minimize();
    // Shows the windows again, every dialog that was shown among them, and fires OnRestore;
    // nothing when nothing is minimized, so a second click or a click after a double click is
    // harmless. A dialog minimized on its own comes back in front of the main window. Where the
    // platform cannot report a minimize it always brings the window forward, mapping it anew
    // unless the window's own input asked (a click in it says it is in front).
    void Restore();

    // What the running platform reports; public so that a test can play another platform.
    void SetMinimizeReported(bool reported);

    // Without a notification area the window keeps its ordinary minimize and taskbar entry:
    // hidden, it could not be reached again.
    void HideTaskbarEntry();
    void ShowTaskbarEntry();
    void BringToFront();

    // A start straight into the notification area: the window stays hidden and counts as
    // minimized. Without a notification area it is minimized to the taskbar instead.
    void StartMinimized();
    // Another start asked for this Quarn: back from the tray, then to the front with any open
    // dialog on top. Where the platform cannot report a minimize (Wayland) the window may sit
    // on another workspace or be put away by the desktop without a word: it comes back as from
    // a click on the tray, and the compositor is asked to activate it with activationToken, the
    // token the later start's launcher gave it, when there is one.
    void BringBack(const QString& activationToken = {});

signals:
    void OnMinimize();
    void OnRestore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows again every other window that was shown and sits minimized; whether there was one.
    bool RestoreOthers();
    // Watches the main window's state, and where needed the input to it.
    void Watch();
    // Notes that the main window is handling the user's own input, until the loop next turns.
    void NoteInput(QObject* target);

    TrayProbe trayAvailable_;
    std::function<void()> quit_;
    QString title_;
    QPointer<QWidget> window_;
    QPointer<QWidget> watched_;
    bool terminated_ = false;
    bool minimized_ = false;
    bool minimizeReported_ = true;
    bool handlingInput_ = false;
    bool inputEndPosted_ = false;
};

}  // namespace quarn
