#pragma once
// A message service for tests: records every box and answers from a queue, without a human.
// Framework-free, so GoogleTest and Qt Test can both use it: assert on `shown`, `unexpected`
// and `AllAnswered()`.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/quarn_platform.h"

namespace quarn::test {

class ScriptedMessages final : public MessageService {
public:
    struct Shown {
        MessageRequest request;
        QWidget* parent = nullptr;
    };

    ScriptedMessages() = default;
    ScriptedMessages(std::initializer_list<MsgAnswer> answers) : answers_(answers) {}

    // The answers the next boxes get, in order.
    void Queue(MsgAnswer answer) { answers_.push_back(answer); }
    void Queue(std::initializer_list<MsgAnswer> answers) {
        answers_.insert(answers_.end(), answers);
    }

    // Runs while a box is "open", before it answers: lets a test look at the program then.
    std::function<void(const MessageRequest&)> onShow;

    MsgAnswer Show(QWidget* parent, const MessageRequest& request) override {
        shown.push_back({request, parent});
        if (onShow) {
            onShow(request);
        }
        if (answers_.empty()) {
            // No throw: the caller may be inside a Qt event handler. The test sees the count.
            ++unexpected;
            std::fprintf(stderr, "ScriptedMessages: unexpected box with no answer queued: %s\n",
                         qPrintable(request.text));
            return request.defaultButton;
        }
        const MsgAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    // Every box had a queued answer and every queued answer was used.
    bool AllAnswered() const { return unexpected == 0 && answers_.empty(); }
    std::size_t Pending() const { return answers_.size(); }

    QStringList Texts() const {
        QStringList texts;
        for (const Shown& box : shown) {
            texts << box.request.text;
        }
        return texts;
    }

    void Clear() {
        shown.clear();
        answers_.clear();
        unexpected = 0;
        onShow = nullptr;  // it may capture a finished test's locals
    }

    std::vector<Shown> shown;
    // Boxes that appeared with no answer queued; they got their default button.
    int unexpected = 0;

private:
    std::deque<MsgAnswer> answers_;
};

}  // namespace quarn::test
