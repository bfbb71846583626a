// Fixture of the include check: the folder's private header, which may
// include and be included by its files.
#include "high/e.h"
