// Waveform playback on PulseAudio, which PipeWire desktops serve as well.
//
// One worker thread of ours runs a PulseAudio main loop; every PulseAudio call happens there.
// The caller only hands over the bytes and wakes the loop, so it never waits for the sound
// server. The blocking simple API is not used: a blocked write there can hold a restart or the
// program's exit for a second or more, while a stream of the asynchronous API is dropped at once.

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/quarn_platform.h"
#include "platform/quarn_wave.h"

namespace quarn {

namespace {

class PulsePlayer final : public SoundPlayer {
public:
    PulsePlayer() : loop_(pa_mainloop_new()) {}
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    ~PulsePlayer() override {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        if (worker_.joinable()) {
            pa_mainloop_wakeup(loop_);
            worker_.join();
        }
        if (loop_ != nullptr) {
            pa_mainloop_free(loop_);
        }
    }

    void Play(const QByteArray& wave) override {
        if (loop_ == nullptr) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            if (stop_) {
                return;
            }
            next_ = wave;  // shared, not copied: the bytes stay alive while the worker reads
            if (!worker_.joinable()) {
                worker_ = std::thread([this] { Run(); });
            }
        }
        pa_mainloop_wakeup(loop_);  // safe from any thread; a wakeup before the poll is kept
    }

private:
    // The worker. Everything below runs on it.
    void Run() {
        for (;;) {
            std::optional<QByteArray> request;
            {
                const std::lock_guard lock(mutex_);
                if (stop_) {
                    break;
                }
                request = std::exchange(next_, std::nullopt);
            }
            if (request) {
                Start(*request);
            }
            if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) {
                break;  // the loop itself failed; further requests are dropped
            }
        }
        CloseStream();
        CloseContext();
    }

    // Drops a playback still running and starts this one from its beginning.
    void Start(const QByteArray& wave) {
        CloseStream();
        pending_ = false;
        const std::optional<WaveFormat> format = ParseWave(wave);
        if (!format || format->dataSize == 0) {
            return;
        }
        wave_ = wave;
        format_ = *format;
        written_ = 0;
        pending_ = true;
        if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
            OpenStream();
        } else if (context_ == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            OpenContext();  // OpenStream follows when the server has answered
        }
    }

    void OpenContext() {
        CloseContext();
        context_ = pa_context_new(pa_mainloop_get_api(loop_), ApplicationTitle);
        if (context_ == nullptr) {
            pending_ = false;
            return;
        }
        pa_context_set_state_callback(context_, &PulsePlayer::ContextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            CloseContext();  // no server: nothing to report
            pending_ = false;
        }
    }

    void CloseContext() {
        if (context_ == nullptr) {
            return;
        }
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    static void ContextState(pa_context* context, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY && player->pending_) {
            player->OpenStream();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            // No server or it went away: drop the request; the next one connects anew.
            player->pending_ = false;
        }
    }

    void OpenStream() {
        pending_ = false;
        pa_sample_spec spec{};
        spec.format = format_.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        spec.channels = static_cast<std::uint8_t>(format_.channels);
        spec.rate = format_.sampleRate;
        stream_ = pa_stream_new(context_, "Chime", &spec, nullptr);
        if (stream_ == nullptr) {
            return;
        }
        pa_stream_set_write_callback(stream_, &PulsePlayer::Writable, this);
        if (pa_stream_connect_playback(stream_, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0) {
            CloseStream();
        }
    }

    // Disconnecting drops whatever the server still holds of it.
    void CloseStream() {
        if (stream_ == nullptr) {
            return;
        }
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    static void Writable(pa_stream* stream, std::size_t room, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        const qsizetype left = player->format_.dataSize - player->written_;
        const auto size = std::min<std::size_t>(room, static_cast<std::size_t>(left));
        if (size > 0) {
            const char* from = player->wave_.constData() + player->format_.dataOffset;
            // A null free function makes the library copy the bytes.
            if (pa_stream_write(stream, from + player->written_, size, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                player->CloseStream();
                return;
            }
            player->written_ += static_cast<qsizetype>(size);
        }
        if (player->written_ == player->format_.dataSize) {
            // All handed over: let it ring out, then let the stream go.
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_operation* drain = pa_stream_drain(stream, &PulsePlayer::Drained, self);
            if (drain != nullptr) {
                pa_operation_unref(drain);
            }
        }
    }

    static void Drained(pa_stream* stream, int, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        if (stream == player->stream_) {  // not a stream a restart has already dropped
            player->CloseStream();
        }
    }

    pa_mainloop* loop_;
    std::mutex mutex_;
    std::optional<QByteArray> next_;  // guarded by mutex_
    bool stop_ = false;               // guarded by mutex_
    std::thread worker_;

    // The worker's own.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    QByteArray wave_;
    WaveFormat format_;
    qsizetype written_ = 0;
    bool pending_ = false;  // a playback waits for the server's answer
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
    return std::make_unique<PulsePlayer>();
}

}  // namespace quarn
