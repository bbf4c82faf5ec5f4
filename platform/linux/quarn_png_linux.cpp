// Linux: PNG pictures decoded with libpng, which Qt itself uses, without Qt's image plugins.

#include <png.h>

#include <QFile>
#include <QSysInfo>

#include "platform/quarn_picture.h"

namespace quarn {

QImage ReadPng(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = in.readAll();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data.constData(),
                                         static_cast<std::size_t>(data.size())) == 0)
        return {};
    // QImage's ARGB32 is one 32-bit word per pixel: B, G, R, A in memory on a little-endian
    // machine. 8-bit sRGB output from libpng is not premultiplied, as ARGB32 is not.
    image.format =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage picture(static_cast<int>(image.width), static_cast<int>(image.height),
                   QImage::Format_ARGB32);
    if (picture.isNull() ||
        png_image_finish_read(&image, nullptr, picture.bits(),
                              static_cast<png_int_32>(picture.bytesPerLine()), nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return picture;
}

}  // namespace quarn
