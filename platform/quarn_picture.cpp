/*
 * Icons made here decode a picture when it is first asked for, not when the icon is made.
 * PictureSet checks which files exist and puts the result in one shared Pictures object, which the
 * engines of its icons hold together, so a size decoded for one serves the others.
 * Pictures::Pixmap chooses the source, adds the mode's look and caches the result, while
 * PictureEngine fits the square into its slot. DeferredEngine brings the same delay to two of the
 * style's own icons.
 */
#include "platform/quarn_picture.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quarn {

// Pictures decoded once, for every icon made of the set.
struct Pictures {
    Pictures(QString pattern, QList<int> drawn, QString svg)
        : pattern_(std::move(pattern)), drawn_(std::move(drawn)), svgFile_(std::move(svg)) {}

    const QList<int>& Drawn() const { return drawn_; }

    QPixmap Pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
        const QString key =
            QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(mode);
        if (const auto found = cache_.constFind(key); found != cache_.constEnd())
            return *found;
        QPixmap picture;
        // A PNG serves its exact size and is not scaled to a near one: with 16, 24 and 32 drawn,
        // 24x24 reads the 24 PNG and 20x20 goes to the scalable drawing.
        if (size.width() == size.height() && drawn_.contains(size.width())) {
            picture = QPixmap::fromImage(ReadPng(pattern_.arg(size.width())));
        } else {
            if (svg_.isNull() && !svgFile_.isEmpty())
                svg_ = QIcon(svgFile_);
            // Asked for as Normal whatever the mode, because the mode's look is added below, to
            // PNG and drawing alike. Without a drawing svg_ stays null and so does the picture.
            picture = svg_.pixmap(size, QIcon::Normal, state);
        }
        // The style belongs to QApplication; under a plain QGuiApplication the picture keeps its
        // normal look.
        if (mode != QIcon::Normal && !picture.isNull() && qobject_cast<QApplication*>(qApp)) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        // A null picture is kept too, so a failed read is not tried again for that key.
        cache_.insert(key, picture);
        return picture;
    }

private:
    QString pattern_;
    QList<int> drawn_;
    QString svgFile_;
    QHash<QString, QPixmap> cache_;
    QIcon svg_;
};

namespace {

class PictureEngine final : public QIconEngine {
public:
    PictureEngine(std::shared_ptr<Pictures> pictures, QList<int> listed)
        : pictures_(std::move(pictures)), listed_(std::move(listed)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pictures_->Pixmap(size, mode, state);
    }

    // The pictures are square: in a slot of another shape (a panel's tray) the largest square
    // that fits, centred, drawn for the screen's pixels rather than stretched.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        // In the device's pixels, so that every picture pixel lands on one of the screen's.
        const auto pixels = [ratio](int length) {
            return static_cast<int>(std::floor(length * ratio));
        };
        // A 30x22 slot at ratio 1.5 has 45x33 pixels, so the side is 33. The corner moves right by
        // (45 - 33) / 2 = 6 pixels, which is 4 units, and the square covers 22x22 units. Halving
        // in whole pixels keeps the offset on the pixel grid when the difference is odd.
        const int side = std::min(pixels(rect.width()), pixels(rect.height()));
        QPixmap picture = pixmap(QSize(side, side), mode, state);
        if (picture.isNull())
            return;
        const QPointF corner(rect.x() + ((pixels(rect.width()) - side) / 2) / ratio,
                             rect.y() + ((pixels(rect.height()) - side) / 2) / ratio);
        painter->drawPixmap(QRectF(corner, QSizeF(side, side) / ratio), picture,
                            QRectF(picture.rect()));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : listed_)
            sizes.append(QSize(size, size));
        return sizes;
    }

    // The copy shares pictures_, and with it the cache.
    QIconEngine* clone() const override { return new PictureEngine(pictures_, listed_); }
    QString key() const override { return QStringLiteral("QuarnPicture"); }

private:
    std::shared_ptr<Pictures> pictures_;
    // Only what availableSizes reports. Drawing goes by the set's own sizes, so a PNG above Icon's
    // limit is still used when its size is asked for.
    QList<int> listed_;
};

// A standard icon of the base style, fetched when first drawn.
class DeferredEngine final : public QIconEngine {
public:
    DeferredEngine(const QProxyStyle* style, QStyle::StandardPixmap which)
        : style_(style), which_(which) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredEngine(style_, which_); }
    QString key() const override { return QStringLiteral("QuarnDeferred"); }

private:
    const QIcon& Icon() {
        // A flag rather than a null test on icon_, so that a style without this icon is asked just
        // once.
        if (!fetched_) {
            fetched_ = true;
            // Asks the base style directly: style_ itself would answer with another deferred icon,
            // and drawing that would never reach a picture.
            icon_ = style_->baseStyle()->standardIcon(which_);
        }
        return icon_;
    }

    // Not owned: the style must outlive the icons it gave out, copies included, until they have
    // fetched theirs.
    const QProxyStyle* style_;
    QStyle::StandardPixmap which_;
    bool fetched_ = false;
    QIcon icon_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredEngine(this, icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

PictureSet::PictureSet(const QString& pngPattern, const QList<int>& sizes, const QString& svg) {
    QList<int> drawn;
    for (int size : sizes) {
        if (QFile::exists(pngPattern.arg(size)))
            drawn.append(size);
    }
    const bool scalable = !svg.isEmpty() && QFile::exists(svg);
    if (drawn.isEmpty() && !scalable)
        return;
    // An svg that does not exist is passed on as an empty name, which keeps Pixmap from trying to
    // load it.
    pictures_ = std::make_shared<Pictures>(pngPattern, drawn, scalable ? svg : QString());
}

QIcon PictureSet::Icon(int largest) const {
    if (pictures_ == nullptr)
        return {};
    QList<int> listed;
    for (int size : pictures_->Drawn()) {
        // With 16, 32 and 256 drawn, a largest of 64 lists 16 and 32.
        if (size <= largest)
            listed.append(size);
    }
    return QIcon(new PictureEngine(pictures_, listed));
}

QIcon PictureIcon(const QString& pngPattern, const QList<int>& sizes, const QString& svg) {
    // The temporary set ends here, but the icon's engine keeps the shared pictures alive.
    return PictureSet(pngPattern, sizes, svg).Icon();
}

}  // namespace quarn
