#include "ui/quarn_look.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/quarn_text.h"

namespace quarn {

namespace {

// The size of the desktop font the windows' pixel sizes are given for.
constexpr qreal DefaultPoints = 9;

// x to the power 2.4 for x in (0, 1]: x² times the fifth root of x², by Newton's method, which
// from 1 comes down to the root of a number in (0, 1] without overshooting.
constexpr double Power24(double x) {
    const double square = x * x;
    double root = 1;
    for (int i = 0; i < 64; ++i)
        root = (4 * root + square / (root * root * root * root)) / 5;
    return square * root;
}

// WCAG's linear value of each 8-bit sRGB channel, worked out when Quarn is built: the contrast
// checks at start call no power function, whose tables would stay resident for it.
constexpr std::array<double, 256> LinearChannels = [] {
    std::array<double, 256> linear{};
    for (std::size_t i = 0; i < linear.size(); ++i) {
        const double value = static_cast<double>(i) / 255.0;
        linear[i] = value <= 0.03928 ? value / 12.92 : Power24((value + 0.055) / 1.055);
    }
    return linear;
}();

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    const auto channel = [](int value) { return LinearChannels[static_cast<std::size_t>(value)]; };
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) +
           0.0722 * channel(rgb.blue());
}

bool IsDark(const QColor& ground) {
    return Contrast(ground, Qt::white) > Contrast(ground, Qt::black);
}

// The colour a widget's text stands on: its own ground where it paints one, else that of the
// nearest ancestor that does, else the window's.
QColor GroundOf(const QWidget* widget) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget))
        return area->viewport()->palette().color(area->viewport()->backgroundRole());
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

}  // namespace

qreal FontScale() {
    const QFont desktop = QApplication::font();
    const qreal points =
        desktop.pointSizeF() > 0 ? desktop.pointSizeF() : QFontInfo(desktop).pointSizeF();
    return std::max<qreal>(1, points / DefaultPoints);
}

int Scaled(int pixels) {
    return static_cast<int>(std::lround(pixels * FontScale()));
}

QSize ScaledWindowSize(const QWidget* window, int width, int height) {
    QSize size(Scaled(width), Scaled(height));
    const QWidget* owner = window->parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return size;
    const QStyle* style = window->style();
    const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize frame(2 * edge, style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * edge);
    return size.boundedTo(screen->availableGeometry().size() - frame);
}

QFont PixelFont(QFont face, int pixels, bool bold) {
    face.setPixelSize(Scaled(pixels));
    face.setBold(bold);
    return face;
}

QString FromEngine(std::string_view cp437) {
    return QString::fromStdString(Cp437ToUtf8(cp437));
}

void FillWithWindowColour(QWidget* panel) {
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    panel->setPalette(palette);
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& wanted, const QColor& ground, const QColor& text) {
    // The windows' colours were chosen for a light ground; there they keep their look (red on
    // white is 4:1).
    const double contrast = Contrast(wanted, ground);
    if (contrast >= ReadableContrast || (!IsDark(ground) && contrast >= 3))
        return wanted;
    if (Contrast(text, ground) >= ReadableContrast) {
        // The least step toward the palette's text colour that reads keeps most of the hue.
        const QColor from = wanted.toRgb();
        const QColor to = text.toRgb();
        for (int step = 1; step < 10; ++step) {
            const double t = step / 10.0;
            const QColor mixed(
                static_cast<int>(std::lround(from.red() + (to.red() - from.red()) * t)),
                static_cast<int>(std::lround(from.green() + (to.green() - from.green()) * t)),
                static_cast<int>(std::lround(from.blue() + (to.blue() - from.blue()) * t)));
            if (Contrast(mixed, ground) >= ReadableContrast)
                return mixed;
        }
        return to;
    }
    return IsDark(ground) ? QColor(Qt::white) : QColor(Qt::black);
}

void SetTextColour(QWidget* widget, const QColor& wanted) {
    const QColor ground = GroundOf(widget);
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Readable(wanted, ground, palette.color(role)));
    widget->setPalette(palette);
}

void KeepLightGround(QWidget* panel) {
    if (!IsDark(panel->palette().color(panel->backgroundRole())))
        return;
    panel->setPalette(panel->style()->standardPalette());
    panel->setAutoFillBackground(true);
}

}  // namespace quarn
