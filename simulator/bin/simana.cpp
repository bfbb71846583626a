// SIMANA: the batch analog simulator. Takes the netlist path and the raw
// data file path as its arguments and runs the whole netlist once.
#include <csignal>
#include <malloc.h>

#include "ftedefs.h"

int main(int argc, char **argv)
{
    // Blocks of 128 KiB and more (a large circuit's vectors, matrix arrays
    // and ordering scratch) come from the system and go back to it when
    // released. By default the allocator raises this bound to the size of
    // each such block released, after which the next ones of that size stay
    // in its heap, which keeps their pages when they are released again.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A write past the limit on file sizes fails with EFBIG, as one on a
    // full disk does, and the run goes that failure's way (one line on
    // standard error, no cut raw data file): the signal the system sends
    // with it, which would end the run at once without a word, is ignored.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGINT, SIGHUP, SIGTERM and a SIGPIPE from another process end the
    // run at its next point with its files whole; a write to a standard
    // error nobody reads any more only fails.
    ft_catch_signals();
    return simana_main(argc, argv);
}
