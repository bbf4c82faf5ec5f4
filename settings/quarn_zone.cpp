#include "quarn_zone.h"
