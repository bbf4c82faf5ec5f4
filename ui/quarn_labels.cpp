#include "ui/quarn_labels.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace quarn {

int ElidedLabel::TextWidth() const {
    // The indent lies on the side the text is aligned to; a negative one means none was set.
    return std::max(0, contentsRect().width() - 2 * margin() - std::max(0, indent()));
}

QString ElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextWidth());
}

void ElidedLabel::SyncToolTip() {
    const QString tip = ShownText() == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
}

bool ElidedLabel::event(QEvent* event) {
    // setText is not virtual: the tooltip catches up before it can be seen.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::Resize)
        SyncToolTip();
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    SyncToolTip();
    QPainter painter(this);
    drawFrame(&painter);
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int indentBy = std::max(0, indent());
    if (alignment() & Qt::AlignRight)
        box.setRight(box.right() - indentBy);
    else
        box.setLeft(box.left() + indentBy);
    style()->drawItemText(&painter, box, static_cast<int>(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

WrappedLabel::WrappedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList WrappedLabel::Lines(qreal width) const {
    const QFontMetricsF metrics(font());
    const auto fits = [&](const QString& piece) {
        return metrics.horizontalAdvance(piece) <= width;
    };
    QStringList lines;
    QString line;
    bool started = false;
    // Split at single blanks, so that two blanks in a row stay two on one line.
    for (const QString& word : text().split(QLatin1Char(' '))) {
        const QString joined = started ? line + QLatin1Char(' ') + word : word;
        if (fits(joined)) {
            line = joined;
            started = true;
            continue;
        }
        if (started && fits(word)) {
            lines << line;
            line = word;
            continue;
        }
        // A word wider than a whole line: it starts where the line stands and breaks at its end.
        QString head = started ? line + QLatin1Char(' ') : QString();
        QString rest = word;
        while (!fits(head + rest)) {
            qsizetype n = 0;
            while (n < rest.size() && fits(head + rest.left(n + 1)))
                ++n;
            if (n == 0 && head.isEmpty())
                n = 1;  // narrower than one character: one a line
            lines << head + rest.left(n);
            rest = rest.mid(n);
            head.clear();
        }
        line = head + rest;
        started = true;
    }
    if (started)
        lines << line;
    return lines;
}

int WrappedLabel::Height(int lines) const {
    const QMargins frame = contentsMargins();
    return std::max(1, lines) * fontMetrics().lineSpacing() + frame.top() + frame.bottom() +
           2 * margin();
}

int WrappedLabel::LineCount() const {
    return static_cast<int>(Lines(contentsRect().width() - 2 * margin()).size());
}

QSize WrappedLabel::minimumSizeHint() const {
    // One character wide and one line high: a long word never widens the window.
    const QMargins frame = contentsMargins();
    return {fontMetrics().averageCharWidth() + frame.left() + frame.right() + 2 * margin(),
            Height(1)};
}

QSize WrappedLabel::sizeHint() const {
    // The label fills the room its layout gives; it asks for no more.
    return minimumSizeHint();
}

int WrappedLabel::heightForWidth(int width) const {
    const QMargins frame = contentsMargins();
    const int textWidth = width - frame.left() - frame.right() - 2 * margin();
    return Height(static_cast<int>(Lines(textWidth).size()));
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics metrics(font());
    int y = box.top() + metrics.ascent();
    for (const QString& line : Lines(box.width())) {
        painter.drawText(QPoint(box.left(), y), line);
        y += metrics.lineSpacing();
    }
}

}  // namespace quarn
