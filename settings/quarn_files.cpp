#include "quarn_files.h"
