// SIMANA: the batch analog simulator. Takes the netlist path and the raw
// data file path as its arguments and runs the whole netlist once.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "ftedefs.h"

// Standard input, output and error closed by whoever started the program
// are opened on /dev/null: else the first files the run opens would take
// their descriptors, and the line for standard error would land in the
// listing or the message file. Where /dev/null cannot be opened (no /dev)
// the run goes on as it would have.
static void keep_standard_descriptors()
{
    // An open takes the lowest free descriptor: the closed one, as every
    // one below it is taken by then.
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd) return;
}

int main(int argc, char **argv)
{
    keep_standard_descriptors();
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
    // SIGINT, SIGHUP, SIGTERM, SIGXCPU (a limit on CPU time reached) and a
    // SIGPIPE from another process end the run at its next point with its
    // files whole; a write to a standard error nobody reads any more only
    // fails.
    ft_catch_signals();
    return simana_main(argc, argv);
}
