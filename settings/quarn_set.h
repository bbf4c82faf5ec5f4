#pragma once
// The settings dialog: zone on a vertical track bar, and two switches.

#include <QDialog>
#include <cstdint>

#include "quarn_platform.h"

class QCheckBox;

namespace quarn {

class TForm_Set : public QDialog {
    Q_OBJECT
public:
    TForm_Set(QWidget* owner, const Services& services);

    // The zone the dialog edits: set before showing, read after OK.
    std::int32_t Zone = 0;

    QCheckBox* CheckBox_Machine = nullptr;
    QCheckBox* CheckBox_Bug = nullptr;

private:
    const Services& services_;
};

// The program-wide slot: the one running settings dialog, or nothing.
extern TForm_Set* Form_Set;

}  // namespace quarn
