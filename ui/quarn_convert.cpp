#include "quarn_convert.h"

namespace quarn {

TForm_Convert* Form_Convert = nullptr;

TForm_Convert::TForm_Convert(QWidget* owner, const Services& services, const ConfigRecord& settings)
    : QDialog(owner), services_(services), settings_(settings) {}

}  // namespace quarn
