// The netlist fuzz targets' common start: fuzzed bytes read, expanded and
// parsed as the program reads its netlist file.
#pragma once

#include "cpdefs.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <cstdint>
#include <cstdio>

// Reads the bytes as a netlist into ft_curckt (none when nothing could be
// built) and takes its save requests; every message goes to the sink.
inline void fuzz_load(const uint8_t *data, size_t size, FILE *sink)
{
    cp_out = sink;
    cp_err = sink;
    FILE *fp = tmpfile();
    fwrite(data, 1, size, fp);
    rewind(fp);
    inp_spsource(fp, false, "fuzz.net");
    ft_dotsaves();
}
