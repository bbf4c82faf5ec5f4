// Windows: the first Quarn for a settings file owns a message-only window named after it; a
// later start finds that window, lets its owner come to the front (AllowSetForegroundWindow)
// and sends it a message.

#include <windows.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

#include "platform/quarn_instance.h"
#include "platform/quarn_instance_channel.h"

namespace quarn {

namespace {

constexpr wchar_t WindowClass[] = L"QuarnInstance";
// Answered with this, so that no other window of the same name passes for a Quarn.
constexpr LRESULT Shown = 0x51A2;

UINT ShowMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"io.github.quarn.Quarn.Show");
    return message;
}

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

QString SystemText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString wording = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    ::LocalFree(text);
    return wording.isEmpty() ? QStringLiteral("error %1").arg(code) : wording;
}

class WindowChannel final : public InstanceChannel {
public:
    ~WindowChannel() override {
        if (window_ != nullptr)
            ::DestroyWindow(window_);
    }

    bool Serve(SingleInstance* instance, const QString& name, QString* why) override {
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        WNDCLASSW type{};
        type.lpfnWndProc = &WindowChannel::Procedure;
        type.hInstance = module;
        type.lpszClassName = WindowClass;
        ::RegisterClassW(&type);  // fails harmlessly when registered before
        const std::wstring title = Wide(name);
        if (::FindWindowExW(HWND_MESSAGE, nullptr, WindowClass, title.c_str()) != nullptr) {
            *why = QStringLiteral("another Quarn answers as %1").arg(name);
            return false;
        }
        window_ = ::CreateWindowExW(0, WindowClass, title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, module, nullptr);
        if (window_ == nullptr) {
            *why = QStringLiteral("no window to answer in: %1").arg(SystemText(::GetLastError()));
            return false;
        }
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
        return true;
    }

    void Withdraw(const QString& name) override {
        static_cast<void>(name);
        if (window_ != nullptr)
            ::DestroyWindow(window_);
        window_ = nullptr;
    }

    bool Ask(const QString& name, int timeoutMs, QString* why) override {
        const QDeadlineTimer deadline(timeoutMs);
        const std::wstring title = Wide(name);
        for (;;) {
            // The first makes its window once its own are on screen: until then there is none.
            if (const HWND first =
                    ::FindWindowExW(HWND_MESSAGE, nullptr, WindowClass, title.c_str())) {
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
                           .arg(name, SystemText(::GetLastError()));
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
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == ShowMessage()) {
            auto* instance =
                reinterpret_cast<SingleInstance*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (instance == nullptr)
                return 0;
            // After the answer has gone out: the caller ends as soon as it has it.
            QMetaObject::invokeMethod(instance, &SingleInstance::ShowRequested,
                                      Qt::QueuedConnection);
            return Shown;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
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
