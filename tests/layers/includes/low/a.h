// Fixture of the include check: a low header that includes a higher one.
// It and high/b.h also include each other.
#include "high/b.h"
