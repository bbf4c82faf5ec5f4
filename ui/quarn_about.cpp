#include "quarn_about.h"

namespace quarn {

TForm_About* Form_About = nullptr;

TForm_About::TForm_About(QWidget* owner, const Services& services)
    : QDialog(owner), services_(services) {}

}  // namespace quarn
