#pragma once
// What the windows share of their look: pixel fonts that follow the desktop's font, panels in
// the window colour, colours kept readable on any palette, and the engine's texts as QString.

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <string_view>

class QWidget;

namespace quarn {

// The desktop's font against the one the windows are drawn for (9 points): 1 at that size or
// below, more when the desktop asks for larger type.
qreal FontScale();

// A length in pixels given for the default font, grown with FontScale.
int Scaled(int pixels);

// A window's first size given for the default font, grown with FontScale, never more than the
// available screen holds with the window's frame.
QSize ScaledWindowSize(const QWidget* window, int width, int height);

// face at pixels (grown with FontScale), bold or not.
QFont PixelFont(QFont face, int pixels, bool bold = false);

// A text of the engine (code page 437) as shown.
QString FromEngine(std::string_view cp437);

// The panel is drawn in the window colour (the palette's Base), as text panels are.
void FillWithWindowColour(QWidget* panel);

// The contrast ratio of two colours, from 1 to 21 (WCAG 2: relative luminance).
double Contrast(const QColor& a, const QColor& b);

// The least a text's contrast with its ground may be.
inline constexpr double ReadableContrast = 4.5;

// wanted where it reads on ground (on a light ground, at 3:1 already: the colours given were
// chosen for one); else wanted moved toward text (the palette's colour for text there) until it
// reads, or text itself, or black or white when even that does not read.
QColor Readable(const QColor& wanted, const QColor& ground, const QColor& text);

// Gives the widget's texts the colour wanted where it reads on the ground the widget is drawn
// on, else the nearest that does (Readable). The ground is set first.
void SetTextColour(QWidget* widget, const QColor& wanted);

// A panel whose pictures were drawn for a light ground keeps one under a dark palette: the
// style's own light palette. Unchanged under a light palette.
void KeepLightGround(QWidget* panel);

}  // namespace quarn
