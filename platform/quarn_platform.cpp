#include "platform/quarn_platform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <system_error>

#include "settings/posix_file.h"

#include "settings/file_error.h"

namespace quarn {

namespace {

QMessageBox::StandardButton ToStandard(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok:
            return QMessageBox::Ok;
        case MsgAnswer::Cancel:
            return QMessageBox::Cancel;
        case MsgAnswer::Abort:
            return QMessageBox::Abort;
        case MsgAnswer::Yes:
            return QMessageBox::Yes;
        case MsgAnswer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MsgAnswer FromStandard(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Abort:
            return MsgAnswer::Abort;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            return MsgAnswer::Cancel;
    }
}

// Closing the box by its frame ends it without a button: the caller reads Cancel. QMessageBox
// itself would press its escape button instead, or refuse to close when it has none.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

}  // namespace

MsgAnswer QtMessageService::Show(QWidget* parent, const MessageRequest& request) {
    Box box(parent);
    // Modal to its window only: the tray icon, a window of its own, stays usable meanwhile.
    if (parent != nullptr)
        box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(QString::fromLatin1(ApplicationTitle));
    box.setWindowFlags(DialogFrame);
    box.setTextFormat(Qt::PlainText);
    QString text = request.text;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (request.kind) {
        case MsgKind::Plain:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgKind::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (MsgAnswer answer : request.buttons)
        buttons |= ToStandard(answer);
    box.setStandardButtons(buttons);
    box.setDefaultButton(ToStandard(request.defaultButton));
    const int result = box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr)
        return MsgAnswer::Cancel;
    return FromStandard(box.standardButton(clicked) != QMessageBox::NoButton
                            ? box.standardButton(clicked)
                            : result);
}

QString ErrorText(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // The system's own text for the code, without the operation prefix what() carries.
        const int code = system->code().value();
        if (system->code().category() == std::generic_category() ||
            system->code().category() == std::system_category()) {
            return QString::fromLocal8Bit(std::strerror(code));
        }
        return QString::fromStdString(system->code().message());
    }
    return QString::fromLocal8Bit(error.what());
}

QString ErrorBoxText(const std::exception& error) {
    QString text = ErrorText(error);
    if (const auto* file = dynamic_cast<const FileError*>(&error)) {
        // The system's text alone does not say which file: the full path follows on a line.
        const QString path = QString::fromStdString(file->Path());
        text += QLatin1Char('\r') +
                QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    return text;
}

void ShowErrorBox(MessageService& messages, QWidget* parent, const std::exception& error) {
    MessageRequest request;
    request.kind = MsgKind::Error;
    request.text = ErrorBoxText(error);
    request.buttons = {MsgAnswer::Ok};
    request.defaultButton = MsgAnswer::Ok;
    messages.Show(parent, request);
}

void CentreOnScreen(QWidget* window) {
    const QWidget* owner = window->parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QStringList InstalledFrom(const QStringList& families) {
    // A missing first family costs Qt a sort of every font on the machine (fontconfig's
    // fallbacks for it) before it tries the next in the list.
    QStringList installed = QFontDatabase::families();
    // A family made by two foundries is listed once for each, as "Family [Foundry]".
    for (QString& name : installed) {
        const qsizetype foundry = name.lastIndexOf(QStringLiteral(" ["));
        if (foundry > 0 && name.endsWith(QLatin1Char(']')))
            name.truncate(foundry);
    }
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (installed.contains(families.at(i), Qt::CaseInsensitive))
            return families.mid(i);
    }
    return families;
}

std::string ExecutablePath() {
    // Also before any application object exists (quarn --print), without Qt's warning.
    const QString path = QCoreApplication::instance() != nullptr
                             ? QCoreApplication::applicationFilePath()
                             : QString();
    // Windows names its files with backslashes, and so do Quarn's messages and its Run value.
    if (!path.isEmpty())
        return QDir::toNativeSeparators(path).toStdString();
    const std::string system = posix::ExecutablePath();
    return system.empty() ? std::string("quarn") : system;
}

}  // namespace quarn
