// Fuzz target of the resource reader: any text is parsed into resources or
// refused with a message, and any bytes are decoded as a BMP or refused.
#include "core_int.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = plat_init(PLAT_BACKEND_HEADLESS);
    (void)started;
    std::string text((const char *)data, size);
    std::string err;
    // Images named in the text are looked for in a folder that does not exist.
    if (plat_parse_resources(text.c_str(), "/nonexistent", &err)) {
        HMENU m = LoadMenu(plat_instance(), "M");
        if (m) DestroyMenu(m);
        char buf[64];
        LoadString(plat_instance(), 1, buf, sizeof buf);
    }
    PlatBitmap bmp;
    plat_decode_bmp(data, size, &bmp, &err);
    return 0;
}
