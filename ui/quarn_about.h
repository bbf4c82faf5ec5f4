#pragma once
// The about box: four pages of text, a sound, and rotating disclaimers.

#include <QDialog>

#include "quarn_platform.h"

namespace quarn {

class TForm_About : public QDialog {
    Q_OBJECT
public:
    TForm_About(QWidget* owner, const Services& services);

private:
    const Services& services_;
};

extern TForm_About* Form_About;

}  // namespace quarn
