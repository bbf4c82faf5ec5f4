#include "quarn_platform.h"
