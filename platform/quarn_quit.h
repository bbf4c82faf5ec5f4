#pragma once
// The system's requests to end Quarn: SIGTERM (a logout, kill), SIGINT (Ctrl-C in a terminal)
// and SIGHUP (its terminal closed). The handler only writes a byte to a socket; the message
// loop reads it, so that Quarn ends through its own Exit, which nothing in a handler may run.

#include <QObject>

class QSocketNotifier;

namespace quarn {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Takes the three signals, except one that Quarn was started ignoring (nohup, a background
    // job of a script). The handlers stay for the rest of the process: a request that comes
    // once this object is gone finds Quarn ending already, and must not cut its ending short.
    // One object at a time. On Windows there are no such signals: it watches nothing.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the signals could not be taken (no socket to be had).
    bool Watching() const { return notifier_ != nullptr; }

signals:
    // On this object's thread: the number of the first signal of those that came since the
    // last. A burst of signals is one request.
    void Received(int signalNumber);

private:
    void Read();

    QSocketNotifier* notifier_ = nullptr;
};

// Holds SIGTERM, SIGINT and SIGHUP back from the thread that makes it, and from the threads
// started from it meanwhile, until Release or the end of its scope; one that came meanwhile
// is delivered then. Made before the instance lock is taken and released once QuitSignals
// watches: a request to end in between would otherwise end Quarn at once, its lock left
// behind. On Windows it holds nothing.
class QuitSignalsHeld {
public:
    QuitSignalsHeld();
    ~QuitSignalsHeld();

    QuitSignalsHeld(const QuitSignalsHeld&) = delete;
    QuitSignalsHeld& operator=(const QuitSignalsHeld&) = delete;

    // Lets through the signals that were not held before it; once only.
    void Release();

private:
    // Of the three, those this object holds back (bit n for signal number n).
    unsigned long held_ = 0;
};

}  // namespace quarn
