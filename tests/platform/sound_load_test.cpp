// The system sound player loads its library on the first sound, not before.

#include <QFile>
#include <QTest>
#include <memory>

#include <dlfcn.h>

#include "platform/quarn_platform.h"

using namespace quarn;

class SoundLoadTest : public QObject {
    Q_OBJECT

private slots:
    // The sound library is not mapped until the first sound plays.
    void soundLibraryLoadsOnFirstPlay() {
        // No sound server is reached from a test.
        qputenv("PULSE_SERVER", "unix:/nonexistent/quarn-test");
        const auto loaded = [] {
            void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
            if (library != nullptr)
                dlclose(library);
            return library != nullptr;
        };
        const std::unique_ptr<SoundPlayer> player = MakeSystemSoundPlayer();
        QVERIFY(!loaded());
        QFile wave(QStringLiteral(":/sound/ERIS.wav"));
        QVERIFY(wave.open(QIODevice::ReadOnly));
        player->Play(wave.readAll());
        QTRY_VERIFY(loaded());
    }
};

QTEST_MAIN(SoundLoadTest)
#include "sound_load_test.moc"
