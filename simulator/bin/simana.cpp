// SIMANA: the batch analog simulator. Takes the netlist path and the raw
// data file path on its command line and runs the whole netlist once.
#include "ftedefs.h"

#include <string>

int main(int argc, char **argv)
{
    std::string cmdline;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            cmdline += ' ';
        cmdline += argv[i];
    }
    return simana_main(cmdline.c_str());
}
