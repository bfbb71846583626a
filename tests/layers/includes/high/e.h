// Fixture of the include check: a file that shares its folder's private
// header.
#include "high/high.h"
