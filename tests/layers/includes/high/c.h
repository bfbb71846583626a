// Fixture of the include check: one of two headers of a folder that include
// each other.
#include "high/d.h"
