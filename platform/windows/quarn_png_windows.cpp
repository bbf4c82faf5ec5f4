// Windows: PNG pictures decoded by Qt's own reader.

#include "platform/quarn_picture.h"

namespace quarn {

QImage ReadPng(const QString& file) {
    return QImage(file, "PNG");
}

}  // namespace quarn
