#pragma once
// The notification-area icon: a hint, a popup menu on the right button with a bold default item,
// a click on the left button, and a double click that runs the default item.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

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
    QMenu* PopupMenu() const { return menu_; }
    QAction* DefaultItem() const { return defaultItem_; }

    void Show();
    QSystemTrayIcon* Native() const { return icon_; }

    // What the desktop reports; public so that a test can play the desktop.
    void Activated(QSystemTrayIcon::ActivationReason reason);

signals:
    // The left button.
    void OnClick();

private:
    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    QPointer<QAction> defaultItem_;
    QString hint_;
    int hintWrites_ = 0;
};

// The program's icon in the sizes the desktops ask for; an empty icon while none is built in.
QIcon ProgramIcon();

}  // namespace quarn
