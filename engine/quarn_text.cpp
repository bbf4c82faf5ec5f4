#include "quarn_text.h"
