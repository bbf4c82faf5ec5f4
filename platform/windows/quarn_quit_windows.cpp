// Windows sends a program with windows no SIGTERM, SIGINT or SIGHUP; the session's end reaches
// it through Qt.

#include "platform/quarn_quit.h"

namespace quarn {

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() = default;

void QuitSignals::Read() {}

}  // namespace quarn
