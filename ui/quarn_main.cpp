#include "quarn_main.h"
