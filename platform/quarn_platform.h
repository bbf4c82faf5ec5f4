#pragma once
// Quarn's platform services: message boxes, the standard error box, sound,
// the system's zone and the executable's path, passed to the windows as one Services value.

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <Qt>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/quarn_clock.h"
#include "settings/quarn_zone.h"

class QWidget;

namespace quarn {

class WakeSource;

inline constexpr const char* ApplicationTitle = "Quarn";

// The frame of every dialog and box: a title and a close button only. Without
// CustomizeWindowHint the window manager may add minimize and maximize.
inline constexpr Qt::WindowFlags DialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Names the desktop entry, the icon and the metainfo; the desktop matches windows to it.
inline constexpr const char* AppId = QUARN_APP_ID;

enum class MsgKind { Plain, Error, Question };
enum class MsgAnswer { Ok, Cancel, Abort, Yes, No };

struct MessageRequest {
    MsgKind kind = MsgKind::Plain;
    QString text;  // "\r" is a line break
    std::vector<MsgAnswer> buttons{MsgAnswer::Ok};
    MsgAnswer defaultButton = MsgAnswer::Ok;
};

// A modal box titled with the application's title. Closing it without a button answers Cancel.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgAnswer Show(QWidget* parent, const MessageRequest& request) = 0;
};

// The real thing, on QMessageBox.
class QtMessageService final : public MessageService {
public:
    MsgAnswer Show(QWidget* parent, const MessageRequest& request) override;
};

// The text the standard error box shows for an error (the system's text for a system_error).
QString ErrorText(const std::exception& error);

// What the error box says: that text and, for a file's error, the file's full path on the next
// line ("\r" between).
QString ErrorBoxText(const std::exception& error);

// The standard error box for an error that escaped an event handler; the program goes on.
void ShowErrorBox(MessageService& messages, QWidget* parent, const std::exception& error);

// Runs an event handler; an error never crosses Qt's event loop, it reaches the error box.
template <class Handler>
void Guarded(MessageService& messages, QWidget* parent, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(messages, parent, error);
    }
}

// Asynchronous playback of a RIFF waveform held in memory; a new call restarts it.
// A missing sound device is not reported.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QByteArray& wave) = 0;
    // Ends a sound still playing; nothing when none is (a player that only counts has none).
    virtual void Stop() {}
};

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer();

// The system's zone now, in whole hours: the offset in force as the local clock applies it
// (ReadUtcOffset). None for a zone the system does not know, or an offset it cannot tell.
std::optional<std::int32_t> QuerySystemZone();

// The system's zone at a local date and time, in whole hours: the offset in force then
// (SystemUtcOffsetAt). None as for QuerySystemZone.
std::optional<std::int32_t> QuerySystemZoneAtLocal(const Moment& local);

// Moves a window to the middle of its owner's screen (or the primary screen), rather than over
// its owner as Qt places a dialog.
void CentreOnScreen(QWidget* window);

// The families from the first one this machine has on: the face Qt would choose for the whole
// list, without looking up fallbacks for the missing ones before it. Unchanged when it has none.
QStringList InstalledFrom(const QStringList& families);

// Full path of the running executable.
std::string ExecutablePath();

// Everything a window takes from the platform; tests pass their own.
struct Services {
    MessageService* messages = nullptr;
    ZoneQuery zoneQuery;
    std::string executablePath;
    SoundPlayer* sound = nullptr;
    // When given, the main window's display wakes only when what it shows changes.
    WakeSource* wake = nullptr;
    QString soundResource = QStringLiteral(":/sound/ERIS.wav");
};

}  // namespace quarn
