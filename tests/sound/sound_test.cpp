// The real sound player against a PulseAudio server of the test's own (with_pulse.sh): what
// reaches the server, a restart, the end of the player while it plays or while the server
// stalls, and no server at all.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/quarn_platform.h"

namespace {

// A player that hangs on its server would wait for a whole wave; the long wave runs far past this.
constexpr qint64 HangMs = 10'000;
constexpr int ServerMs = 10'000;

struct SinkInput {
    int index = -1;
    QString format;  // pactl's sample format, as "u8 2ch 16000Hz"
    QString application;
};

// For a failing check: what the server plays.
QString Describe(const QList<struct SinkInput>& inputs);

// pactl's output, or nothing when it fails. Spawned with posix_spawn rather than QProcess: a
// QProcess child upsets ThreadSanitizer's view of this process (it then misses real races and
// reports locked accesses as racy).
std::optional<QByteArray> Pactl(const char* command, const char* what) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>("pactl"), const_cast<char*>(command), const_cast<char*>(what),
                    nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "pactl", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray text;
    bool complete = false;
    if (spawned == 0) {
        for (;;) {
            pollfd ready{out[0], POLLIN, 0};
            if (poll(&ready, 1, ServerMs) <= 0) {
                kill(pid, SIGKILL);  // a server that does not answer fails the check, no hang
                break;
            }
            char chunk[4096];
            const ssize_t got = read(out[0], chunk, sizeof chunk);
            if (got <= 0) {
                complete = got == 0;
                break;
            }
            text.append(chunk, got);
        }
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !complete || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// What the server plays now, as pactl tells it.
QList<SinkInput> SinkInputs() {
    const std::optional<QByteArray> output = Pactl("list", "sink-inputs");
    if (!output)
        return {{-2, QStringLiteral("pactl failed"), {}}};
    QList<SinkInput> inputs;
    const QString text = QString::fromUtf8(*output);
    static const QRegularExpression head(QStringLiteral("^Sink Input #(\\d+)$"));
    // The stream's sample format, told by its value: "u8 2ch 16000Hz".
    static const QRegularExpression sampleFormat(
        QStringLiteral("^\\s*Sample [^:]*: (\\S+ \\d+ch \\d+Hz)$"));
    static const QRegularExpression app(QStringLiteral("^\\s*application.name = \"(.*)\"$"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const auto m = head.match(line); m.hasMatch())
            inputs.append({m.captured(1).toInt(), {}, {}});
        else if (const auto s = sampleFormat.match(line); s.hasMatch() && !inputs.isEmpty())
            inputs.last().format = s.captured(1);
        else if (const auto a = app.match(line); a.hasMatch() && !inputs.isEmpty())
            inputs.last().application = a.captured(1);
    }
    return inputs;
}

QString Describe(const QList<SinkInput>& inputs) {
    QStringList rows;
    for (const SinkInput& input : inputs)
        rows << QStringLiteral("#%1 %2 %3").arg(input.index).arg(input.format, input.application);
    return QStringLiteral("%1 stream(s): ").arg(inputs.size()) + rows.join(QStringLiteral("; "));
}

void PutLE(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF wave of the given length in silence (8-bit silence is 0x80).
QByteArray SilentWave(int channels, quint32 rate, int bits, int seconds) {
    const quint32 frame = static_cast<quint32>(channels * bits / 8);
    const quint32 data = frame * rate * static_cast<quint32>(seconds);
    QByteArray wave("RIFF");
    PutLE(wave, 36 + data, 4);
    wave.append("WAVEfmt ");
    PutLE(wave, 16, 4);
    PutLE(wave, 1, 2);
    PutLE(wave, static_cast<quint32>(channels), 2);
    PutLE(wave, rate, 4);
    PutLE(wave, rate * frame, 4);
    PutLE(wave, frame, 2);
    PutLE(wave, static_cast<quint32>(bits), 2);
    wave.append("data");
    PutLE(wave, data, 4);
    wave.append(QByteArray(static_cast<qsizetype>(data), bits == 8 ? '\x80' : '\0'));
    return wave;
}

// Ends the player on a thread of its own and tells whether that came back within ms: a player
// stuck for ever fails the check instead of hanging the whole test.
bool EndsWithin(std::unique_ptr<quarn::SoundPlayer> player, qint64 ms) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([player = std::move(player), done]() mutable {
        player.reset();
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

// The test's own server stopped for the scope: it takes connections and answers nothing.
class StalledServer {
public:
    StalledServer() : pid_(qEnvironmentVariableIntValue("QUARN_PULSE_PID")) {
        if (pid_ > 0)
            stopped_ = ::kill(pid_, SIGSTOP) == 0;
    }
    ~StalledServer() {
        if (stopped_)
            ::kill(pid_, SIGCONT);
    }
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;
    bool Stalled() const { return stopped_; }

private:
    pid_t pid_;
    bool stopped_ = false;
};

// PULSE_SERVER for the scope.
class ScopedServer {
public:
    explicit ScopedServer(const char* address) : old_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address);
    }
    ~ScopedServer() { qputenv("PULSE_SERVER", old_); }
    ScopedServer(const ScopedServer&) = delete;
    ScopedServer& operator=(const ScopedServer&) = delete;

private:
    QByteArray old_;
};

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 0, ServerMs); }

    // The chime from the program's resources reaches the server in its own format.
    void playReachesServerInWaveFormat() {
        QFile file(QStringLiteral(QUARN_CHIME));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray chime = file.readAll();
        const auto player = quarn::MakeSystemSoundPlayer();
        player->Play(chime);
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
        const SinkInput input = SinkInputs().value(0);
        QCOMPARE(input.format, QStringLiteral("u8 2ch 16000Hz"));
        QCOMPARE(input.application, QStringLiteral("Quarn"));
        // Played to its end, the stream goes away by itself.
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 0, ServerMs);
    }

    void playKeepsOtherFormats() {
        const auto player = quarn::MakeSystemSoundPlayer();
        player->Play(SilentWave(1, 22050, 16, 30));
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
        QCOMPARE(SinkInputs().value(0).format, QStringLiteral("s16le 1ch 22050Hz"));
    }

    // A second play in the middle of the first drops the old stream for a new one.
    void restartDropsOldStream() {
        const auto player = quarn::MakeSystemSoundPlayer();
        const QByteArray wave = SilentWave(2, 16000, 8, 60);
        player->Play(wave);
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
        const int first = SinkInputs().value(0).index;
        QVERIFY(first >= 0);
        player->Play(wave);
        QTRY_VERIFY2_WITH_TIMEOUT(
            SinkInputs().size() == 1 && SinkInputs().value(0).index > first,
            qPrintable(Describe(SinkInputs()) + QStringLiteral(" after #%1").arg(first)), ServerMs);
        // And again: one stream at a time, however often it restarts.
        const int second = SinkInputs().value(0).index;
        for (int i = 0; i < 5; ++i)
            player->Play(wave);
        QTRY_VERIFY2_WITH_TIMEOUT(
            SinkInputs().size() == 1 && SinkInputs().value(0).index > second,
            qPrintable(Describe(SinkInputs()) + QStringLiteral(" after #%1").arg(second)),
            ServerMs);
    }

    // Plays come from the window's thread while the worker is busy with the last one: starting
    // it, feeding the server or letting a finished one go. Under ThreadSanitizer this is where a
    // shared field touched without the lock shows; here it must leave one stream, not several.
    void playsWhileWorkerIsBusy() {
        QFile file(QStringLiteral(QUARN_CHIME));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> waves = {file.readAll(), SilentWave(2, 16000, 8, 60),
                                         SilentWave(1, 8000, 16, 1), QByteArray("RIFF")};
        const auto player = quarn::MakeSystemSoundPlayer();
        for (int round = 0; round < 4; ++round) {
            // One stream on the server first, so that the worker writes and drains while the
            // next plays arrive.
            player->Play(waves[1]);
            QTRY_VERIFY2_WITH_TIMEOUT(SinkInputs().size() == 1, qPrintable(Describe(SinkInputs())),
                                      ServerMs);
            for (int i = 0; i < 150; ++i) {
                player->Play(waves[(round + i) % waves.size()]);
                // Pacing, not a wait for anything: some plays come before the worker has taken
                // the last one, some while it starts it or feeds the server, some after.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 1500));
            }
        }
        player->Play(waves[1]);
        QTRY_VERIFY2_WITH_TIMEOUT(
            SinkInputs().size() == 1 && SinkInputs().value(0).format == "u8 2ch 16000Hz",
            qPrintable(Describe(SinkInputs())), ServerMs);
    }

    // The program's exit never waits for the sound: the stream is dropped, not played out.
    void destroyWhilePlayingReturnsAtOnce() {
        auto player = quarn::MakeSystemSoundPlayer();
        player->Play(SilentWave(2, 16000, 8, 60));
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
        QElapsedTimer clock;
        clock.start();
        player.reset();
        QVERIFY2(clock.elapsed() < HangMs, "the player waited for its sound to end");
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 0, ServerMs);
    }

    // Destroyed before the server has even answered.
    void destroyRightAfterPlay() {
        for (int i = 0; i < 10; ++i) {
            auto player = quarn::MakeSystemSoundPlayer();
            player->Play(SilentWave(2, 16000, 8, 60));
        }
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 0, ServerMs);
    }

    void damagedWaveIsNotPlayed() {
        const auto player = quarn::MakeSystemSoundPlayer();
        player->Play(QByteArray("RIFF\x10\0\0\0WAVEjunk", 16));
        player->Play(SilentWave(2, 16000, 8, 60).left(30));
        // A good wave afterwards still plays: the damaged ones left nothing stuck.
        player->Play(SilentWave(2, 16000, 8, 60));
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
    }

    // The end never waits on the server: one stalled in the middle of a sound, or while a
    // sound starts.
    void endWhileServerStalls() {
        auto playing = quarn::MakeSystemSoundPlayer();
        playing->Play(SilentWave(2, 16000, 8, 60));
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 1, ServerMs);
        {
            const StalledServer stalled;
            QVERIFY(stalled.Stalled());
            QVERIFY2(EndsWithin(std::move(playing), HangMs),
                     "the player waited for a stalled server");
            const QByteArray wave = SilentWave(2, 16000, 8, 1);
            for (int i = 0; i < 50; ++i) {
                auto player = quarn::MakeSystemSoundPlayer();
                player->Play(wave);
                QVERIFY2(EndsWithin(std::move(player), HangMs),
                         qPrintable(QStringLiteral("ended right after play %1").arg(i)));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(SinkInputs().size(), 0, ServerMs);
    }

    // Ended right after a play, before or while the library finds no server: a stop asked for
    // at any point of the worker's round is seen, never slept through.
    void endRightAfterPlayWithoutServer() {
        const ScopedServer nowhere("unix:/nonexistent/quarn-test/native");
        const QByteArray wave = SilentWave(1, 8000, 8, 1);
        for (int i = 0; i < 300; ++i) {
            auto player = quarn::MakeSystemSoundPlayer();
            player->Play(wave);
            if (i % 2 == 1)
                player->Play(wave);
            QVERIFY2(EndsWithin(std::move(player), HangMs),
                     qPrintable(QStringLiteral("ended right after play %1").arg(i)));
        }
    }

    // Last: it points the library at a server that is not there.
    void noServerReturnsAtOnce() {
        qputenv("PULSE_SERVER", "unix:/nonexistent/quarn-test/native");
        QElapsedTimer clock;
        clock.start();
        {
            const auto player = quarn::MakeSystemSoundPlayer();
            player->Play(SilentWave(2, 16000, 8, 60));
            player->Play(SilentWave(2, 16000, 8, 60));
        }
        QVERIFY2(clock.elapsed() < HangMs, "play or exit waited without a server");
    }
};

QTEST_GUILESS_MAIN(SoundTest)
#include "sound_test.moc"
