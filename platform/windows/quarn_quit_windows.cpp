// Windows: the end of the session (log-off, shut-down) reaches every top-level window as
// WM_ENDSESSION; Quarn then ends through its own Exit before it lets the system go on.

#include <windows.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <csignal>

#include "platform/quarn_quit.h"

namespace quarn {

namespace {

class SessionEnd final : public QAbstractNativeEventFilter {
public:
    explicit SessionEnd(QuitSignals* owner) : owner_(owner) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        static_cast<void>(result);
        if (type != "windows_generic_MSG" || ended_)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Sent to each top-level window, Qt's hidden ones too: one request is enough.
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        ended_ = true;
        emit owner_->Received(SIGTERM);
        // The system may end the process once the message is answered: the Exit runs now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return false;
    }

private:
    QuitSignals* owner_;
    bool ended_ = false;
};

SessionEnd* filter = nullptr;

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance() == nullptr)
        return;
    filter = new SessionEnd(this);
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

QuitSignals::~QuitSignals() {
    if (filter == nullptr)
        return;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(filter);
    delete filter;
    filter = nullptr;
}

void QuitSignals::Read() {}

QuitSignalsHeld::QuitSignalsHeld() = default;

QuitSignalsHeld::~QuitSignalsHeld() = default;

void QuitSignalsHeld::Release() {}

}  // namespace quarn
