// Windows: the first Quarn for a settings file owns a message-only window named after it; a
// later start finds that window, lets its owner come to the front (AllowSetForegroundWindow)
// and sends it a message.

#include <windows.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/quarn_instance.h"
#include "platform/quarn_instance_channel.h"
#include "platform/windows/quarn_hidden_window.h"
#include "settings/windows/wide_text.h"

namespace quarn {

namespace {

// Answered with this, so that no other window of the same name passes for a Quarn.
constexpr LRESULT Shown = 0x51A2;

UINT ShowMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"io.github.quarn.Quarn.Show");
    return message;
}

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

QString SystemError() {
    return QString::fromStdString(SystemText(::GetLastError()));
}

class WindowChannel final : public InstanceChannel {
public:
    bool Serve(SingleInstance* instance, const QString& name, QString* why) override {
        const std::wstring title = Wide(name);
        if (HiddenWindow::FindMessageOnly(title) != nullptr) {
            *why = QStringLiteral("another Quarn answers as %1").arg(name);
            return false;
        }
        window_ = std::make_unique<HiddenWindow>(
            HiddenWindow::Kind::MessageOnly, title,
            [instance](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message != ShowMessage())
                    return std::nullopt;
                // After the answer has gone out: the caller ends as soon as it has it.
                QMetaObject::invokeMethod(instance, &SingleInstance::ShowRequested,
                                          Qt::QueuedConnection);
                return Shown;
            });
        if (window_->Handle() == nullptr) {
            *why = QStringLiteral("no window to answer in: %1").arg(SystemError());
            window_.reset();
            return false;
        }
        return true;
    }

    void Withdraw(const QString& name) override {
        static_cast<void>(name);
        window_.reset();
    }

    bool Ask(const QString& name, int timeoutMs, QString* why) override {
        const QDeadlineTimer deadline(timeoutMs);
        const std::wstring title = Wide(name);
        for (;;) {
            // The first makes its window once its own are on screen: until then there is none.
            if (const HWND first = HiddenWindow::FindMessageOnly(title)) {
                DWORD process = 0;
                ::GetWindowThreadProcessId(first, &process);
                // This start came from the user, so it may hand the front to the first.
                ::AllowSetForegroundWindow(process);
                DWORD_PTR answer = 0;
                const auto left = static_cast<UINT>(std::max<qint64>(deadline.remainingTime(), 1));
                if (::SendMessageTimeoutW(first, ShowMessage(), 0, 0, SMTO_ABORTIFHUNG, left,
                                          &answer) != 0 &&
                    static_cast<LRESULT>(answer) == Shown)
                    return true;
                *why = QStringLiteral("the Quarn that answers as %1 did not answer: %2")
                           .arg(name, SystemError());
                return false;
            }
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                *why =
                    QStringLiteral("no Quarn answered as %1 within %2 ms").arg(name).arg(timeoutMs);
                return false;
            }
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, left)));
        }
    }

private:
    std::unique_ptr<HiddenWindow> window_;
};

}  // namespace

std::unique_ptr<InstanceChannel> MakeInstanceChannel(const QString& address) {
    static_cast<void>(address);
    return std::make_unique<WindowChannel>();
}

QString InstanceLockFolder() {
    // Not the home folder, where Qt would put it on Windows.
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

}  // namespace quarn
