#pragma once
// One Quarn per settings file. The first start holds a lock named after the file; once its
// windows are on screen it owns a name for that file on the session bus and answers the
// desktop's standard Activate there. A later start with the same file calls Activate on that
// name and ends. The lock of a Quarn that died is stale at once (QLockFile checks that its
// process still runs), and the bus drops a dead Quarn's name by itself.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <memory>
#include <utility>

class QLockFile;

namespace quarn {

class InstanceChannel;

// The same for every spelling of one settings file's path, different for different files.
QString InstanceKey(const QString& settingsFile);
// The session-bus name of the Quarn that holds this settings file.
QString InstanceBusName(const QString& settingsFile);
// Where that Quarn answers org.freedesktop.Application.
extern const char* const InstanceObjectPath;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // runtimeFolder holds the lock; the user's runtime folder when empty. busAddress names the
    // bus to use; the session bus when empty.
    explicit SingleInstance(const QString& settingsFile, const QString& runtimeFolder = {},
                            const QString& busAddress = {});
    ~SingleInstance() override;

    // False when another running Quarn holds this settings file. A lock that cannot be made
    // at all (no runtime folder) never keeps Quarn from starting.
    bool First() const { return first_; }

    // Takes the name once the windows shown by then are on screen (at once when none is): the
    // bus's round trips stay off the way to the first picture. Says on stderr when it cannot.
    void ServeWhenShown();
    // Takes the name now; false, with the reason, when the bus cannot be had or the name is
    // another's.
    bool Serve(QString* why = nullptr);
    bool Serving() const { return serving_; }

    // Asks the Quarn that holds the file to show itself; true when it answered in time. It
    // takes its name only once its window is on screen, so until the deadline a name nobody
    // owns yet is asked again. On false, why says what went wrong.
    bool ShowFirst(int timeoutMs = 5000, QString* why = nullptr) const;

    QString LockPath() const;
    QString BusName() const { return busName_; }

    // A later start asks this Quarn to show itself, with the desktop's activation token when its
    // launcher gave one (empty otherwise): kept for TakeActivationToken, then ShowRequested.
    void RequestShow(const QString& activationToken);
    // The token of the last request, once.
    QString TakeActivationToken() { return std::exchange(activationToken_, QString()); }

signals:
    // A later start asked this Quarn to show itself.
    void ShowRequested();
    // The name is taken (or could not be): a later start can now ask, or never will.
    void ServeTried(bool serving);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ServeNow();

    QString base_;
    QString busName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<InstanceChannel> channel_;
    QList<QPointer<QWindow>> waitingFor_;
    bool first_ = true;
    bool serving_ = false;
    bool serveAsked_ = false;
    QString activationToken_;
};

class Application;

// A later start's request brings this Quarn back from the tray and to the front, with the
// activation token it passed.
void BringBackOnRequest(SingleInstance& instance, Application& application);

}  // namespace quarn
