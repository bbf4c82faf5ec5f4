#include "quarn_date.h"
