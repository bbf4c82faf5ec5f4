// Waveform playback on the PulseAudio simple API, which PipeWire desktops serve as well.
// One worker thread of ours writes the samples; the caller never waits for the sound server.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "quarn_platform.h"
#include "quarn_wave.h"

namespace quarn {

namespace {

// Small pieces and a short server buffer: a restart or shutdown waits at most about this long.
constexpr std::uint32_t PieceMilliseconds = 40;
constexpr std::uint32_t BufferMilliseconds = 100;

class PulsePlayer final : public SoundPlayer {
public:
    PulsePlayer() = default;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    ~PulsePlayer() override {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            interrupt_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    void Play(const QByteArray& wave) override {
        {
            const std::lock_guard lock(mutex_);
            next_ = wave;  // shared, not copied: the bytes stay alive while the worker reads
            interrupt_ = true;
            if (!worker_.joinable()) {
                worker_ = std::thread([this] { Run(); });
            }
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
            if (stop_) {
                return;
            }
            const QByteArray wave = *std::exchange(next_, std::nullopt);
            interrupt_ = false;
            lock.unlock();
            PlayOne(wave);
            lock.lock();
        }
    }

    // Plays one waveform to its end unless a newer one or the shutdown interrupts it.
    void PlayOne(const QByteArray& wave) const {
        const std::optional<WaveFormat> format = ParseWave(wave);
        if (!format || format->dataSize == 0) {
            return;
        }
        pa_sample_spec spec{};
        spec.format = format->bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        spec.channels = static_cast<std::uint8_t>(format->channels);
        spec.rate = format->sampleRate;
        const std::uint32_t frame = format->channels * format->bitsPerSample / 8u;
        const std::uint32_t perSecond = spec.rate * frame;
        const std::uint32_t piece =
            std::max(frame, perSecond * PieceMilliseconds / 1000 / frame * frame);

        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = perSecond * BufferMilliseconds / 1000;
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);

        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, ApplicationTitle, PA_STREAM_PLAYBACK, nullptr,
                                          "Chime", &spec, nullptr, &buffer, &error);
        if (stream == nullptr) {
            return;  // no sound server or device: nothing to report
        }
        const char* samples = wave.constData() + format->dataOffset;
        qsizetype left = format->dataSize;
        bool failed = false;
        while (left > 0 && !interrupt_) {
            const auto size = static_cast<std::size_t>(std::min<qsizetype>(left, piece));
            if (pa_simple_write(stream, samples, size, &error) < 0) {
                failed = true;
                break;
            }
            samples += size;
            left -= static_cast<qsizetype>(size);
        }
        if (!failed && !interrupt_) {
            pa_simple_drain(stream, &error);  // the last ~BufferMilliseconds ring out
        }
        pa_simple_free(stream);  // drops whatever an interruption left in the buffer
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<QByteArray> next_;
    bool stop_ = false;
    std::atomic<bool> interrupt_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
    return std::make_unique<PulsePlayer>();
}

}  // namespace quarn
