// The end Qt makes without a display, in Quarn's words.

#include "platform/quarn_display.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace quarn {

namespace {

struct Message {
    QtMsgType type;
    const char* file;  // the context's texts are Qt's static ones
    int line;
    const char* function;
    const char* category;
    QString text;
};

// Other threads may log meanwhile.
std::mutex mutex;
bool holding = false;
QtMessageHandler previous = nullptr;
std::vector<Message> held;

void Pass(const Message& message) {
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    previous(message.type, context, message.text);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(mutex);
    const Message message{type, context.file, context.line, context.function, context.category,
                          text};
    if (!holding) {  // came in while the handler was being put back
        lock.unlock();
        Pass(message);
        return;
    }
    if (type != QtFatalMsg) {
        held.push_back(message);
        return;
    }
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        std::fprintf(stderr, "quarn: %s\n", reason.c_str());
    } else {
        // Another cause, such as a missing platform plugin: what Qt said, without its abort.
        for (const Message& before : held)
            Pass(before);
        Pass({QtCriticalMsg, context.file, context.line, context.function, context.category, text});
    }
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

NoDisplayExit::NoDisplayExit() {
    const std::lock_guard lock(mutex);
    holding = true;
    previous = qInstallMessageHandler(&Handle);
}

NoDisplayExit::~NoDisplayExit() {
    End();
}

void NoDisplayExit::End() {
    std::vector<Message> waiting;
    {
        const std::lock_guard lock(mutex);
        if (!holding)
            return;
        qInstallMessageHandler(previous);
        holding = false;
        waiting.swap(held);
    }
    for (const Message& message : waiting)
        Pass(message);
}

}  // namespace quarn
