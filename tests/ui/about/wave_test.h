/*
 * Declares Qt Test slots; each _data slot supplies the rows for its namesake.
 */
#pragma once

#include <QObject>

namespace quarn::test {

class WaveTest : public QObject {
    Q_OBJECT
private slots:
    void chimeFromResources();
    void readsFormats_data();
    void readsFormats();
    void refusesDamaged_data();
    void refusesDamaged();
};

}  // namespace quarn::test
