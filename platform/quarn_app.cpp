#include "platform/quarn_app.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace quarn {

bool SystemTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool PlatformReportsMinimize(const QString& platformName) {
    return !platformName.startsWith(QStringLiteral("wayland"), Qt::CaseInsensitive);
}

Application::Application(TrayProbe trayAvailable, std::function<void()> quit)
    : trayAvailable_(std::move(trayAvailable)), quit_(std::move(quit)) {
    if (!quit_)
        quit_ = [] { QApplication::exit(0); };
    if (!trayAvailable_)
        trayAvailable_ = [] { return false; };
    // Only a terminate request ends the program: a message box closing while the main window
    // sits hidden in the tray must not.
    if (qApp != nullptr) {
        QApplication::setQuitOnLastWindowClosed(false);
        minimizeReported_ = PlatformReportsMinimize(QGuiApplication::platformName());
    }
}

void Application::SetTitle(const QString& title) {
    title_ = title;
}

void Application::Terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    QTimer::singleShot(0, this, [this] { quit_(); });
}

void Application::Exit() {
    if (window_)
        window_->close();
    else
        Terminate();
}

void Application::SetMainWindow(QWidget* window) {
    window_ = window;
    minimized_ = window != nullptr && window->isMinimized();
    Watch();
}

void Application::SetMinimizeReported(bool reported) {
    minimizeReported_ = reported;
    Watch();
}

void Application::Watch() {
    if (qApp == nullptr)
        return;
    qApp->removeEventFilter(this);
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = window_;
    if (!window_)
        return;
    // Installed last, so that it sees an event before the window's own filters act on it.
    // Without minimize reports, on the application, to see input to any widget of the window:
    // Restore needs to know whether the window is handling the user's input.
    if (minimizeReported_)
        window_->installEventFilter(this);
    else
        qApp->installEventFilter(this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            NoteInput(watched);
            break;
        case QEvent::WindowStateChange:
            // Without reports a minimize shows up as a minimize undone at once: taken as a restore,
            // it would pull the window straight back to the front.
            if (watched != window_ || !minimizeReported_)
                break;
            if (const bool nowMinimized = window_->isMinimized(); nowMinimized && !minimized_) {
                minimized_ = true;
                emit OnMinimize();
            } else if (!nowMinimized && minimized_) {
                // Restored by other means than Restore (the taskbar without a tray).
                minimized_ = false;
                emit OnRestore();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void Application::NoteInput(QObject* target) {
    if (!window_)
        return;
    const bool inWindow = target->isWidgetType()
                              ? static_cast<QWidget*>(target)->window() == window_
                              : target->isWindowType() && target == window_->windowHandle();
    if (!inWindow)
        return;
    handlingInput_ = true;
    if (inputEndPosted_)
        return;
    inputEndPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        handlingInput_ = false;
        inputEndPosted_ = false;
    });
}

void Application::Minimize() {
    if (window_)
        window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
}

void Application::Restore() {
    if (!window_)
        return;
    if (!minimizeReported_) {
        // The window may sit minimized, behind others or put away by the desktop, and it may not
        // raise itself without a token from the desktop; a window mapped anew comes up in front.
        // Whether Quarn is active says nothing here: the desktop's word that it no longer is
        // comes a round trip late, after a click on the tray may already be in. Only input to
        // the window itself says it is in front. Not while a dialog is open on it.
        if (!handlingInput_ && QApplication::activeModalWidget() == nullptr)
            window_->hide();
        minimized_ = false;
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        emit OnRestore();
        return;
    }
    if (!minimized_) {
        // A dialog minimized on its own (or a box shown before the main window) comes back.
        if (RestoreOthers())
            BringToFront();
        return;
    }
    minimized_ = false;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    // The window manager minimizes a dialog along with its main window; the main window alone
    // would come back under a dialog that still holds the input.
    RestoreOthers();
    emit OnRestore();
}

bool Application::RestoreOthers() {
    bool restored = false;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window_ || !other->isVisible() || !other->isMinimized())
            continue;
        other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
        other->show();
        restored = true;
    }
    return restored;
}

void Application::HideTaskbarEntry() {
    // The platform is asked first: asking for the tray fixes the way to it for the whole run.
    if (!window_ || !minimizeReported_ || !trayAvailable_())
        return;
    // A hide inside the minimize's own state change is undone by the window manager.
    QTimer::singleShot(0, window_, [this] {
        if (minimized_ && window_)
            window_->hide();
    });
}

void Application::ShowTaskbarEntry() {
    if (window_ && !window_->isVisible())
        window_->show();
}

void Application::BringToFront() {
    if (!window_)
        return;
    window_->raise();
    // The last active window: a modal dialog that was open stays in front of the main window.
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr)
        front = window_;
    front->raise();
    front->activateWindow();
}

}  // namespace quarn

namespace quarn {

void Application::StartMinimized() {
    if (!window_)
        return;
    if (trayAvailable_()) {
        // Hidden, and in the tray for the application, but not in the minimized state: on X a
        // hidden window is mapped as soon as that state is cleared, while its hints still ask
        // for an icon. A window manager that reads them first keeps it iconic, which Quarn
        // takes for the user's minimize and hides again, so it never comes back.
        minimized_ = true;
        return;
    }
    window_->showMinimized();
}

void Application::BringBack(const QString& activationToken) {
    // Qt's Wayland plugin activates with the token in this variable, once, then drops it.
    if (!minimizeReported_ && !activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (minimized_ || !minimizeReported_)
        Restore();
    else
        RestoreOthers();
    BringToFront();
}

}  // namespace quarn
