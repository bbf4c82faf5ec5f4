#pragma once
// One run of Quarn's main window for the widget tests, in a folder of its own: the executable's
// folder is a temporary one, message boxes are scripted, sounds are recorded, the system's zone
// is what the test says, the desktop's autostart folder is the rig's own, and the wake source
// keeps the test clock and fires only when told, so the test ticks by hand.

#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/quarn_app.h"
#include "settings/config.h"
#include "tests/support/fake_sound.h"
#include "tests/support/fake_wake.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/settings_bytes.h"
#include "ui/quarn_main.h"

namespace quarn::test {

class WindowRig {
public:
    explicit WindowRig(const QString& exeName = QStringLiteral("Quarn"))
        : exe((dir.path() + QLatin1Char('/') + exeName).toStdString()) {
        services.messages = &messages;
        services.zoneQuery = [this] { return zone; };
        services.executablePath = exe;
        services.sound = &sound;
        services.wake = &wake;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("config"))));
    }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString ConfigPath() const { return Path(QStringLiteral("quarn.cfg")); }
    QString AutostartPath() const {
        return Path(QStringLiteral("config/autostart/io.github.quarn.Quarn.desktop"));
    }

    // The settings file with these values and the rest as a fresh start writes them.
    void WriteConfig(int timeZone, bool machine = false, bool bug = false, int flavor = 1) {
        ConfigRecord record;
        SetDefaults(record);
        record.TimeZone = static_cast<std::int8_t>(timeZone);
        record.ZoneFromMachine = machine ? 1 : 0;
        record.BugCompatible = bug ? 1 : 0;
        record.Flavor = static_cast<std::uint8_t>(flavor);
        const ConfigFileBytes bytes = EncodeConfigFile(record);
        QFile file(ConfigPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 qint64(bytes.size()));
    }

    // The record on disk; Damaged when the file is missing or unreadable.
    LoadVerdict ReadSaved(ConfigRecord& record) const {
        QFile file(ConfigPath());
        if (!file.open(QIODevice::ReadOnly))
            return LoadVerdict::Damaged;
        const QByteArray bytes = file.readAll();
        return ParseConfig(record, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size())));
    }

    void Start() { form = std::make_unique<TForm_Quarn>(services, app); }

    // The usual start: a settings file with these values, the window made, shown and activated.
    bool StartShown(int timeZone, bool machine = false, bool bug = false, int flavor = 1) {
        WriteConfig(timeZone, machine, bug, flavor);
        if (QTest::currentTestFailed())
            return false;
        Start();
        return Show();
    }

    // Shows the window and lets its first activation run.
    bool Show() {
        form->show();
        return QTest::qWaitFor([this] { return form->Activated(); });
    }

    void Tick() { form->Timer1->Tick(); }
    QString Panel(int i) const { return form->StatusPanels[static_cast<std::size_t>(i)]->text(); }

    QTemporaryDir dir;
    std::string exe;
    FakeWake wake;
    ScriptedMessages messages;
    RecordingSound sound;
    std::optional<std::int32_t> zone = 1;  // the system's answer, in hours
    bool tray = false;
    int quits = 0;
    Application app{[this] { return tray; }, [this] { ++quits; }};
    Services services;
    std::unique_ptr<TForm_Quarn> form;
};

}  // namespace quarn::test
