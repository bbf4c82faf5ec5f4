#pragma once
// The converter: any time of day to Erisian time, any date to its Discordian date.

#include <QDialog>

#include "config.h"
#include "quarn_platform.h"

namespace quarn {

class TForm_Convert : public QDialog {
    Q_OBJECT
public:
    // settings is copied whole; nothing changed here flows back.
    TForm_Convert(QWidget* owner, const Services& services, const ConfigRecord& settings);

private:
    const Services& services_;
    ConfigRecord settings_;
};

extern TForm_Convert* Form_Convert;

}  // namespace quarn
