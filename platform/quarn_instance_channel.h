#pragma once
// How a later start reaches the Quarn that holds its settings file: each system's form in its
// folder (Linux: the session bus).

#include <QString>
#include <memory>

namespace quarn {

class SingleInstance;

class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;

    // Answers requests under name, each by a queued ShowRequested of instance; false, with the
    // reason, when the name cannot be had.
    virtual bool Serve(SingleInstance* instance, const QString& name, QString* why) = 0;
    // Gives up the name Serve took.
    virtual void Withdraw(const QString& name) = 0;
    // Asks the holder of name to show itself; true when it answered within timeoutMs.
    virtual bool Ask(const QString& name, int timeoutMs, QString* why) = 0;
};

// address names the bus to use; the session bus when empty.
std::unique_ptr<InstanceChannel> MakeInstanceChannel(const QString& address);

// Where the lock of a running Quarn lives: the user's runtime folder on Linux, the user's
// temporary folder on Windows.
QString InstanceLockFolder();

}  // namespace quarn
