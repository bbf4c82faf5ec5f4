#pragma once
// Labels whose text never widens their window: one line cut with "…" where it does not fit, and
// wrapped text that breaks inside a word too long for a line.

#include <QLabel>
#include <QString>
#include <QStringList>

class QEvent;
class QPaintEvent;

namespace quarn {

// One line. Where the text is wider than the label, it is shown cut at the right with "…" and
// the whole text becomes the tooltip; text() stays the whole text.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // What the label shows at its present width.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int TextWidth() const;
    void SyncToolTip();
};

// Word wrap at blanks, left and top aligned; a word wider than a whole line breaks where the line
// ends, so the label asks for no more width than one character. text() stays the text as set.
class WrappedLabel final : public QLabel {
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The lines the text takes at the label's present width.
    int LineCount() const;

    // The text broken into lines of at most this width.
    QStringList Lines(qreal width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Height(int lines) const;
};

}  // namespace quarn
