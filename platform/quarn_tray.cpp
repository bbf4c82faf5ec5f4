#include "platform/quarn_tray.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <limits>
#include <utility>

#include "platform/quarn_picture.h"

namespace quarn {

bool TrayNeedsWatcher(const QString& platformName) {
    return platformName.startsWith(QStringLiteral("wayland"), Qt::CaseInsensitive);
}

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), picture_(icon) {}

QSystemTrayIcon* TrayIcon::Native() {
    if (icon_ == nullptr) {
        icon_ = new QSystemTrayIcon(picture_, this);
        connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
        if (hintWrites_ > 0)
            icon_->setToolTip(hint_);
        icon_->setContextMenu(menu_);
    }
    return icon_;
}

void TrayIcon::SetHint(const QString& hint) {
    if (hint == hint_ && hintWrites_ > 0)
        return;
    hint_ = hint;
    ++hintWrites_;
    if (icon_ != nullptr)
        icon_->setToolTip(hint);
}

void TrayIcon::SetPopupMenu(QMenu* menu, QAction* defaultItem) {
    menu_ = menu;
    defaultItem_ = defaultItem;
    if (defaultItem != nullptr) {
        QFont bold = defaultItem->font();
        bold.setBold(true);
        defaultItem->setFont(bold);
        if (menu != nullptr)
            menu->setDefaultAction(defaultItem);
    }
    if (icon_ != nullptr)
        icon_->setContextMenu(menu);
}

void TrayIcon::Show(QWidget* after) {
    shown_ = true;
    if (after == nullptr) {
        ShowNow();
        return;
    }
    // From the message loop, once the window has been shown; a window that stays hidden (a
    // start in the tray) waits for nothing.
    QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(after)] {
        QWindow* handle = window ? window->windowHandle() : nullptr;
        if (handle == nullptr || !window->isVisible() || handle->isExposed()) {
            ShowNow();
            return;
        }
        waitingFor_ = handle;
        handle->installEventFilter(this);
    });
}

void TrayIcon::ShowNow() {
    if (waitingFor_)
        waitingFor_->removeEventFilter(this);
    waitingFor_ = nullptr;
    if (!shown_)
        return;
    if (icon_ == nullptr && TrayNeedsWatcher(QGuiApplication::platformName()) &&
        !TrayWatcherReady()) {
        WaitForWatcher();
        return;
    }
    Native()->show();
}

void TrayIcon::Hide() {
    shown_ = false;
    if (icon_ != nullptr)
        icon_->hide();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == waitingFor_ && event->type() == QEvent::Expose && waitingFor_->isExposed()) {
        waitingFor_->removeEventFilter(this);
        waitingFor_ = nullptr;
        // After the window's first picture has gone out.
        QTimer::singleShot(0, this, [this] { ShowNow(); });
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit OnClick();
            break;
        case QSystemTrayIcon::Context:
            // A Wayland panel without a menu of its own asks the item for one, but there a
            // popup needs a window of Quarn's to stand on: the window comes, with every command.
            if (TrayNeedsWatcher(QGuiApplication::platformName()))
                emit OnClick();
            break;
        case QSystemTrayIcon::DoubleClick:
            if (defaultItem_ && defaultItem_->isEnabled())
                defaultItem_->trigger();
            break;
        default:
            break;
    }
}

namespace {

// Read when first drawn, once for the window and the tray. Never freed, since pixmaps must not
// outlive the application object at exit.
const PictureSet& ProgramPictures() {
    static const PictureSet* const pictures =
        new PictureSet(QStringLiteral(":/icons/quarn-%1.png"), {16, 22, 24, 32, 48, 64},
                       QStringLiteral(":/icons/quarn.svg"));
    return *pictures;
}

// The program's pictures listed up to largest pixels; the style's computer icon while none is
// built in.
QIcon ProgramIconUpTo(int largest) {
    if (!ProgramPictures().IsNull())
        return ProgramPictures().Icon(largest);
    return qApp != nullptr ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : QIcon();
}

}  // namespace

QIcon ProgramIcon() {
    static const QIcon* const icon = new QIcon(ProgramIconUpTo(std::numeric_limits<int>::max()));
    return *icon;
}

QIcon SmallProgramIcon() {
    static const QIcon* const icon = new QIcon(ProgramIconUpTo(32));
    return *icon;
}

}  // namespace quarn
