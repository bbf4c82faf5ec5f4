#include "quarn_quarn.h"
