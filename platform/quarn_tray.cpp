#include "platform/quarn_tray.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMenu>
#include <QStyle>

namespace quarn {

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(icon, this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
}

void TrayIcon::SetHint(const QString& hint) {
    if (hint == hint_ && hintWrites_ > 0)
        return;
    hint_ = hint;
    ++hintWrites_;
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
    icon_->setContextMenu(menu);
}

void TrayIcon::Show() {
    icon_->show();
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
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

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QString file = QStringLiteral(":/icons/quarn-%1.png").arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (QFile::exists(QStringLiteral(":/icons/quarn.svg")))
        icon.addFile(QStringLiteral(":/icons/quarn.svg"));
    if (icon.isNull() && qApp != nullptr)
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

}  // namespace quarn
