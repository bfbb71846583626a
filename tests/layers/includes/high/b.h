// Fixture of the include check: a header that includes one below it and is
// included back from there.
#include "low/a.h"
