#include "quarn_clock.h"
