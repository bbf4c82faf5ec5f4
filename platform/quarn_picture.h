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
#include <limits>
#include <memory>

namespace quarn {

// The picture of a PNG file (a resource or any file); null when it is missing or no PNG.
QImage ReadPng(const QString& file);

struct Pictures;

// The PNGs pngPattern names ("%1" the size in pixels, square) for those of sizes that exist, and
// svg for any other size. Each is read when first drawn, once for every icon made of the set.
class PictureSet {
public:
    PictureSet(const QString& pngPattern, const QList<int>& sizes, const QString& svg);

    // True when there is neither PNG nor svg.
    bool IsNull() const { return pictures_ == nullptr; }

    // An icon listing the drawn sizes up to largest pixels; it draws any size asked for.
    // Disabled and active looks come from the style. Null when the set is.
    QIcon Icon(int largest = std::numeric_limits<int>::max()) const;

private:
    std::shared_ptr<Pictures> pictures_;
};

// The icon of a set of its own.
QIcon PictureIcon(const QString& pngPattern, const QList<int>& sizes, const QString& svg);

// The desktop's style, whose toolbar overflow arrows are read only when first drawn: every
// toolbar asks for them when it is made, and reading them loads all image-format plugins.
class DeferredIconStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quarn
