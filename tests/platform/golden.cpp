// Golden screenshots of the window layer tests: written only on request,
// compared pixel for pixel, the differing rendering kept for a look.
#include "golden.h"

#include "plat.h"

#include <cstdlib>
#include <string>
#include <vector>

int GoldenDiff(const char *name, const uint32_t *pixels)
{
    std::string golden = std::string(PKG_TEST_DIR) + "/golden/" + name;
    if (std::getenv("PLAT_UPDATE_GOLDEN")) plat_screenshot_png(golden.c_str());
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    if (!plat_read_png(golden.c_str(), &w, &h, &px) || w != PLAT_SCREEN_W || h != PLAT_SCREEN_H)
        return -1;
    int diff = 0;
    for (size_t i = 0; i < px.size(); i++)
        diff += px[i] != pixels[i];
    if (diff) plat_screenshot_png((std::string(PKG_BINARY_DIR) + "/" + name).c_str());
    return diff;
}
