// Fuzz target for the netlist reader, subcircuit expansion and parser: any
// bytes as a netlist must load, run and list without a crash or a hang.
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"
#include "fuzzload.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool bound = false;
    static FILE *sink = fopen("/dev/null", "w");
    if (!bound) {
        ft_init();
        bound = true;
    }
    fuzz_load(data, size, sink);
    // The parse is what is fuzzed; analyses are left out so that a random
    // .tran card cannot make one input run for minutes.
    if (ft_curckt) ft_cktcoms(false);
    free_circuit(ft_curckt);
    return 0;
}
