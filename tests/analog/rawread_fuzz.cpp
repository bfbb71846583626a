// Fuzz target of the raw file reader: each input is read as a raw data file,
// text or binary, and whatever plots it gives are walked and freed.
#include "plot/rawread.h"
#include "cpdefs.h"
#include "scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Every input is written to one file in a scratch folder, removed when the
// process ends.
std::string path;

void setUp()
{
    static ScratchDir dir("rawread_fuzz");
    path = dir.file("input.raw");
    cp_err = std::fopen("/dev/null", "w");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (path.empty()) setUp();
    WriteBytes(path, data, size);
    plot *p = raw_read(path.c_str());
    // Every value the reader hands out must be readable.
    double sum = 0;
    for (plot *q = p; q; q = q->pl_next)
        for (dvec *v = q->pl_dvecs; v; v = v->v_next)
            for (int32_t i = 0; i < v->v_length; i++)
                sum += (v->v_flags & VF_COMPLEX) ? v->v_compdata[i].cx_imag : v->v_realdata[i];
    FreePlots(p);
    return sum == 12345.678 ? 1 : 0;
}
