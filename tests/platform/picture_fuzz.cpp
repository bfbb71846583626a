// Fuzz target of the picture readers: packed DIBs (clipboard and .bmp files),
// metafile records (clipboard, library and .wmf files) and dialog templates
// must refuse damaged input without reading past it.
#include "plat_dialogs.h"
#include "picture_int.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is its input.
    const uint8_t *p = data + 1;
    size_t n = size - 1;
    switch (data[0] % 3) {
    case 0: {
        std::vector<uint32_t> px;
        int w, h;
        dib_ToPixels(p, n, px, &w, &h);
        break;
    }
    case 1: {
        MfHeader hdr;
        std::vector<MfRecord> recs;
        if (mf_Parse(p, n, &hdr, &recs))
            for (const MfRecord &r : recs)
                for (size_t i = 0; i <= r.nParams; i++)
                    (void)mf_Param(r, i);
        break;
    }
    default: {
        std::string err;
        DlgTemplate t;
        dlgt_FromText(std::string((const char *)p, n).c_str(), &t, &err);
        break;
    }
    }
    return 0;
}
