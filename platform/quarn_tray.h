#pragma once
// The notification-area icon: a hint, a popup menu on the right button with a bold default item,
// a click on the left button, and a double click that runs the default item.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWindow>

#include <QAction>
#include <QMenu>

namespace quarn {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

    // Every hint reaches the desktop as a message (over D-Bus even for the same text), so it is
    // passed on only when it changes.
    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    // How many hints were passed on to the desktop.
    int HintWrites() const { return hintWrites_; }

    // Set once. The default item is drawn bold and should stand first: desktops that draw the
    // menu themselves drop the bold face and know no double click.
    void SetPopupMenu(QMenu* menu, QAction* defaultItem);
    QAction* DefaultItem() const { return defaultItem_; }

    // Shows the icon at once, or, given the main window, once that window is on the screen:
    // making the icon asks the desktop's bus for a tray and waits for the answer.
    void Show(QWidget* after = nullptr);
    void Hide();
    // The desktop's icon, made on first use: on Wayland only once the desktop's tray is there.
    QSystemTrayIcon* Native();
    bool Made() const { return icon_ != nullptr; }

    // What the desktop reports; public so that a test can play the desktop.
    void Activated(QSystemTrayIcon::ActivationReason reason);

signals:
    // The left button.
    void OnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ShowNow();

private:
    void WaitForWatcher();

    QIcon picture_;
    bool watching_ = false;
    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QWindow> waitingFor_;
    bool shown_ = false;
    QPointer<QMenu> menu_;
    QPointer<QAction> defaultItem_;
    QString hint_;
    int hintWrites_ = 0;
};

// Qt picks its way to the tray once per run, when the first icon is made, and over D-Bus only if
// a StatusNotifierWatcher with a host is on the session bus then. X11 has a tray of its own that
// may come later; Wayland has none, so there an icon made before the desktop's panel would never
// show: it waits for the watcher.
bool TrayNeedsWatcher(const QString& platformName);
// Whether that watcher and its host are on the session bus now, as Qt tests before it takes the
// D-Bus way; each system's form (Windows has no such tray).
bool TrayWatcherReady();

// The program's icon, built once: the picture drawn for its size where there is one, else the
// scalable one; the style's computer icon while none is built in.
QIcon ProgramIcon();

// The program icon listing its sizes up to 32 pixels, those a title bar or a panel shows: a
// window's first picture need not wait for the larger ones, which task switchers show. Its
// pictures are the program icon's, each read once for both.
QIcon SmallProgramIcon();

}  // namespace quarn
