// SIMANA: the batch analog simulator. Takes the netlist path and the raw
// data file path as its arguments and runs the whole netlist once.
#include "ftedefs.h"

int main(int argc, char **argv)
{
    return simana_main(argc, argv);
}
