// Golden screenshots of the window layer tests: the screen compared pixel for
// pixel with an image checked in under golden/ in this folder.
#pragma once

#include <cstdint>

// The golden image is written from the screen only when PLAT_UPDATE_GOLDEN
// is set. Returns the number of pixels that differ from it (writing the
// pixels seen into the build folder under the same name when some do), or
// -1 when the golden image is missing or not of the screen's size.
int GoldenDiff(const char *name, const uint32_t *pixels);
