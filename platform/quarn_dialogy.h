#pragma once
// The plumbing every Quarn window shares, written once as a base over QWidget or QDialog:
// - the window's activation runs once, on its first show (not again when a box or another
//   program gave the focus back);
// - key preview: the window sees each key before the control with the focus, and Esc closes
//   it (a dialog rejects);
// - an error a handler raises is shown in the error box over the window.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWidget>
#include <type_traits>
#include <utility>

#include "platform/quarn_platform.h"

namespace quarn {

template <class Base>
class Dialogy : public Base {
    static_assert(std::is_base_of_v<QWidget, Base>);

public:
    // True when the key was consumed. Esc closes the window.
    virtual bool FormKeyDown(QKeyEvent* event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        event->accept();
        if constexpr (std::is_base_of_v<QDialog, Base>)
            this->reject();
        else
            this->close();
        return true;
    }

protected:
    Dialogy(MessageService& messages, QWidget* parent) : Base(parent), messages_(messages) {
        // A dialog's frame: a title and a close button, no minimize or maximize.
        if constexpr (std::is_base_of_v<QDialog, Base>)
            this->setWindowFlags(DialogFrame);
        // On the application: also keys for controls added later, never those of other windows.
        qApp->installEventFilter(this);
    }
    ~Dialogy() override { qApp->removeEventFilter(this); }

    // Runs a handler; an error it raises goes to the error box.
    template <class Handler>
    void Run(Handler&& handler) {
        Guarded(messages_, this, std::forward<Handler>(handler));
    }

    // The first show's work, run once per window.
    virtual void FirstShow() = 0;

    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (firstShown_)
            return;
        firstShown_ = true;
        Run([this] { FirstShow(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A drop-down is a window of its own; Esc there closes only the drop-down.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            bool consumed = false;
            Run([&] { consumed = FormKeyDown(static_cast<QKeyEvent*>(event)); });
            if (consumed)
                return true;
        }
        return Base::eventFilter(watched, event);
    }

private:
    MessageService& messages_;
    bool firstShown_ = false;
};

}  // namespace quarn
