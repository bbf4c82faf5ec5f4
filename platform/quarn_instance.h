#pragma once
// One Quarn per settings file. The first start holds a lock named after the file and listens on
// a local socket; a later start with the same file asks it to show itself and ends. The lock of
// a Quarn that died is stale at once (QLockFile checks that its process still runs).

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace quarn {

// The same for every spelling of one settings file's path, different for different files.
QString InstanceKey(const QString& settingsFile);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // runtimeFolder holds the lock and the socket; the user's runtime folder when empty.
    explicit SingleInstance(const QString& settingsFile, const QString& runtimeFolder = {});
    ~SingleInstance() override;

    // False when another running Quarn holds this settings file. A lock that cannot be made
    // at all (no runtime folder) never keeps Quarn from starting.
    bool First() const { return first_; }

    // Asks the Quarn that holds the file to show itself; true when it answered in time.
    bool ShowFirst(int timeoutMs = 900) const;

    QString LockPath() const;
    QString SocketPath() const;

signals:
    // A later start asked this Quarn to show itself.
    void ShowRequested();

private:
    void Listen();

    QString base_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    bool first_ = true;
};

}  // namespace quarn
