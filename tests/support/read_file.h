#pragma once
// A whole file for the Qt tests, or "<missing>" when it cannot be read, so that a comparison
// names what went wrong.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quarn::test {

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

}  // namespace quarn::test
