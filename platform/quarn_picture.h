#pragma once
// Pictures compiled into the program. Drawn PNG sizes are decoded with libpng directly: Qt's
// image reader loads every image-format plugin (SVG, JPEG, GIF, ICO) to ask whether one reads
// PNG before it uses its own reader. The scalable drawing is loaded only for a size none was
// drawn for.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QProxyStyle>
#include <QString>

namespace quarn {

// The picture of a PNG file (a resource or any file); null when it is missing or no PNG.
QImage ReadPng(const QString& file);

// An icon of the PNGs pngPattern names ("%1" the size in pixels, square) for those of sizes
// that exist, and of svg for any other size. Disabled and active looks come from the style.
// Null when there is neither PNG nor svg.
QIcon PictureIcon(const QString& pngPattern, const QList<int>& sizes, const QString& svg);

// The desktop's style, whose toolbar overflow arrows are read only when first drawn: every
// toolbar asks for them when it is made, and reading them loads all image-format plugins.
class DeferredIconStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quarn
