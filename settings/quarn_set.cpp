/*
 * Constructs the settings dialog, which keeps services by reference, so they must outlive it.
 */
#include "quarn_set.h"

namespace quarn {

TForm_Set* Form_Set = nullptr;

TForm_Set::TForm_Set(QWidget* owner, const Services& services)
    : QDialog(owner), services_(services) {}

}  // namespace quarn
