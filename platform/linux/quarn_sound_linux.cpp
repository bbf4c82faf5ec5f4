// Waveform playback on PulseAudio, which PipeWire desktops serve as well.
//
// One worker thread of ours runs a PulseAudio main loop; every PulseAudio call happens there.
// The caller only hands over the bytes and wakes the loop, so it never waits for the sound
// server. The blocking simple API is not used: a blocked write there can hold a restart or the
// program's exit for a second or more, while a stream of the asynchronous API is dropped at once.
//
// The library and the eleven it pulls in are loaded by the worker when the first sound plays,
// not at every start of the program: most runs never play one.

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/linux/loaded_library.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_wave.h"

namespace quarn {

namespace {

// The calls the player makes, looked up in the library once it is loaded.
struct Pulse {
    decltype(&::pa_mainloop_new) mainloop_new = nullptr;
    decltype(&::pa_mainloop_free) mainloop_free = nullptr;
    decltype(&::pa_mainloop_wakeup) mainloop_wakeup = nullptr;
    decltype(&::pa_mainloop_prepare) mainloop_prepare = nullptr;
    decltype(&::pa_mainloop_poll) mainloop_poll = nullptr;
    decltype(&::pa_mainloop_dispatch) mainloop_dispatch = nullptr;
    decltype(&::pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&::pa_context_new) context_new = nullptr;
    decltype(&::pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&::pa_context_connect) context_connect = nullptr;
    decltype(&::pa_context_disconnect) context_disconnect = nullptr;
    decltype(&::pa_context_unref) context_unref = nullptr;
    decltype(&::pa_context_get_state) context_get_state = nullptr;
    decltype(&::pa_stream_new) stream_new = nullptr;
    decltype(&::pa_stream_set_write_callback) stream_set_write_callback = nullptr;
    decltype(&::pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&::pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&::pa_stream_get_state) stream_get_state = nullptr;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&::pa_stream_unref) stream_unref = nullptr;
    decltype(&::pa_stream_write) stream_write = nullptr;
    decltype(&::pa_stream_drain) stream_drain = nullptr;
    decltype(&::pa_operation_unref) operation_unref = nullptr;
};

// Loads the library on the first call; nullptr when it is not installed, and no sound plays.
const Pulse* LoadPulse() {
    static const Pulse* const loaded = []() -> const Pulse* {
        LoadedLibrary library("libpulse.so.0");
        static Pulse pulse;
        library.Find(pulse.mainloop_new, "pa_mainloop_new");
        library.Find(pulse.mainloop_free, "pa_mainloop_free");
        library.Find(pulse.mainloop_wakeup, "pa_mainloop_wakeup");
        library.Find(pulse.mainloop_prepare, "pa_mainloop_prepare");
        library.Find(pulse.mainloop_poll, "pa_mainloop_poll");
        library.Find(pulse.mainloop_dispatch, "pa_mainloop_dispatch");
        library.Find(pulse.mainloop_get_api, "pa_mainloop_get_api");
        library.Find(pulse.context_new, "pa_context_new");
        library.Find(pulse.context_set_state_callback, "pa_context_set_state_callback");
        library.Find(pulse.context_connect, "pa_context_connect");
        library.Find(pulse.context_disconnect, "pa_context_disconnect");
        library.Find(pulse.context_unref, "pa_context_unref");
        library.Find(pulse.context_get_state, "pa_context_get_state");
        library.Find(pulse.stream_new, "pa_stream_new");
        library.Find(pulse.stream_set_write_callback, "pa_stream_set_write_callback");
        library.Find(pulse.stream_connect_playback, "pa_stream_connect_playback");
        library.Find(pulse.stream_disconnect, "pa_stream_disconnect");
        library.Find(pulse.stream_get_state, "pa_stream_get_state");
        library.Find(pulse.stream_set_state_callback, "pa_stream_set_state_callback");
        library.Find(pulse.stream_unref, "pa_stream_unref");
        library.Find(pulse.stream_write, "pa_stream_write");
        library.Find(pulse.stream_drain, "pa_stream_drain");
        library.Find(pulse.operation_unref, "pa_operation_unref");
        return library.Complete() ? &pulse : nullptr;
    }();
    return loaded;
}

// Only after LoadPulse has answered with a library.
const Pulse& Api() {
    return *LoadPulse();
}

class PulsePlayer final : public SoundPlayer {
public:
    PulsePlayer() = default;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    ~PulsePlayer() override {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            if (loop_ != nullptr) {
                Api().mainloop_wakeup(loop_);
            }
        }
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    void Play(const QByteArray& wave) override {
        const std::lock_guard lock(mutex_);
        if (stop_ || broken_) {
            return;
        }
        next_ = wave;  // shared, not copied: the bytes stay alive while the worker reads
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { Run(); });
        } else if (loop_ != nullptr) {
            Api().mainloop_wakeup(loop_);  // safe from any thread
        }
    }

    void Stop() override {
        const std::lock_guard lock(mutex_);
        next_.reset();
        halt_ = true;
        if (loop_ != nullptr) {
            Api().mainloop_wakeup(loop_);
        }
    }

private:
    // The worker. Everything below runs on it.
    void Run() {
        pa_mainloop* loop = LoadPulse() != nullptr ? Api().mainloop_new() : nullptr;
        {
            const std::lock_guard lock(mutex_);
            loop_ = loop;
            broken_ = loop == nullptr;  // no library or no loop: no sound, reported nowhere
        }
        if (loop == nullptr) {
            return;
        }
        for (;;) {
            std::optional<QByteArray> request;
            bool halt = false;
            {
                const std::lock_guard lock(mutex_);
                if (stop_) {
                    break;
                }
                request = std::exchange(next_, std::nullopt);
                halt = std::exchange(halt_, false);
            }
            if (halt) {
                CloseStream();
                pending_ = false;
            }
            if (request) {
                Start(*request);
            }
            // Preparing the poll throws away the wakeups sent so far, so a stop or a request
            // that came since the look above would be slept through: wake the poll once more.
            if (Api().mainloop_prepare(loop_, -1) < 0) {
                break;  // the loop itself failed; further requests are dropped
            }
            {
                const std::lock_guard lock(mutex_);
                if (stop_ || next_ || halt_) {
                    Api().mainloop_wakeup(loop_);
                }
            }
            if (Api().mainloop_poll(loop_) < 0 || Api().mainloop_dispatch(loop_) < 0) {
                break;
            }
        }
        CloseStream();
        CloseContext();
        const std::lock_guard lock(mutex_);
        Api().mainloop_free(loop_);
        loop_ = nullptr;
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
        if (context_ != nullptr && Api().context_get_state(context_) == PA_CONTEXT_READY) {
            OpenStream();
        } else if (context_ == nullptr || !PA_CONTEXT_IS_GOOD(Api().context_get_state(context_))) {
            OpenContext();  // OpenStream follows when the server has answered
        }
    }

    void OpenContext() {
        CloseContext();
        context_ = Api().context_new(Api().mainloop_get_api(loop_), ApplicationTitle);
        if (context_ == nullptr) {
            pending_ = false;
            return;
        }
        Api().context_set_state_callback(context_, &PulsePlayer::ContextState, this);
        if (Api().context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            CloseContext();  // no server: nothing to report
            pending_ = false;
        }
    }

    void CloseContext() {
        if (context_ == nullptr) {
            return;
        }
        Api().context_set_state_callback(context_, nullptr, nullptr);
        Api().context_disconnect(context_);
        Api().context_unref(context_);
        context_ = nullptr;
    }

    static void ContextState(pa_context* context, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        const pa_context_state_t state = Api().context_get_state(context);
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
        stream_ = Api().stream_new(context_, "Chime", &spec, nullptr);
        if (stream_ == nullptr) {
            return;
        }
        Api().stream_set_write_callback(stream_, &PulsePlayer::Writable, this);
        if (Api().stream_connect_playback(stream_, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                          nullptr) < 0) {
            CloseStream();
        }
    }

    // Disconnecting drops whatever the server still holds of it. A stream the server has not
    // yet answered for cannot be disconnected (the library refuses): it would go on playing
    // beside the next one, so it is dropped as soon as it is there.
    void CloseStream() {
        if (stream_ == nullptr) {
            return;
        }
        Api().stream_set_write_callback(stream_, nullptr, nullptr);
        if (Api().stream_get_state(stream_) == PA_STREAM_CREATING) {
            Api().stream_set_state_callback(stream_, &PulsePlayer::DropWhenThere, nullptr);
        } else {
            Api().stream_disconnect(stream_);
            Api().stream_unref(stream_);
        }
        stream_ = nullptr;
    }

    // Holds the last reference of a dropped stream until the server has it, then lets it go.
    static void DropWhenThere(pa_stream* stream, void*) {
        switch (Api().stream_get_state(stream)) {
            case PA_STREAM_READY:
                Api().stream_disconnect(stream);  // ends in PA_STREAM_TERMINATED, below
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED:
                Api().stream_set_state_callback(stream, nullptr, nullptr);
                Api().stream_unref(stream);
                break;
            default:
                break;
        }
    }

    static void Writable(pa_stream* stream, std::size_t room, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        const qsizetype left = player->format_.dataSize - player->written_;
        const auto size = std::min<std::size_t>(room, static_cast<std::size_t>(left));
        if (size > 0) {
            const char* from = player->wave_.constData() + player->format_.dataOffset;
            // A null free function makes the library copy the bytes.
            if (Api().stream_write(stream, from + player->written_, size, nullptr, 0,
                                   PA_SEEK_RELATIVE) < 0) {
                player->CloseStream();
                return;
            }
            player->written_ += static_cast<qsizetype>(size);
        }
        if (player->written_ == player->format_.dataSize) {
            // All handed over: let it ring out, then let the stream go.
            Api().stream_set_write_callback(stream, nullptr, nullptr);
            pa_operation* drain = Api().stream_drain(stream, &PulsePlayer::Drained, self);
            if (drain != nullptr) {
                Api().operation_unref(drain);
            }
        }
    }

    static void Drained(pa_stream* stream, int, void* self) {
        auto* player = static_cast<PulsePlayer*>(self);
        if (stream == player->stream_) {  // not a stream a restart has already dropped
            player->CloseStream();
        }
    }

    std::mutex mutex_;
    pa_mainloop* loop_ = nullptr;     // guarded by mutex_; the worker's own between
    std::optional<QByteArray> next_;  // guarded by mutex_
    bool stop_ = false;               // guarded by mutex_
    bool broken_ = false;             // guarded by mutex_
    bool halt_ = false;               // guarded by mutex_: the playing sound is to stop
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
