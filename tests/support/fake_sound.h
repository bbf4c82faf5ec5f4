#pragma once
// A sound player that plays nothing, keeps every waveform it was given and counts its stops.

#include <QByteArray>
#include <vector>

#include "platform/quarn_platform.h"

namespace quarn::test {

class RecordingSound final : public SoundPlayer {
public:
    void Play(const QByteArray& wave) override { plays.push_back(wave); }
    void Stop() override { ++stops; }

    std::vector<QByteArray> plays;
    int stops = 0;
};

}  // namespace quarn::test
