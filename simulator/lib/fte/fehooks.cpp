// The front end's services to the layers below it (the listing stream and
// the fatal exit) and the start-up that binds the front end to the engine.
#include <cstdio>
#include <cstdlib>

#include "cpdefs.h"
#include "devices.h"
#include "ftedefs.h"
#include "simutil.h"

void ft_out_of_memory(const char *detail)
{
    ft_drop_raw_output();
    if (cp_err && cp_err != stderr) {
        if (detail)
            fprintf(cp_err, "Fatal error: Out of Memory: %s\n", detail);
        else
            fputs("Fatal error: Out of Memory\n", cp_err);
        fflush(cp_err);
    }
    if (detail)
        ft_say("out of memory: %s", detail);
    else
        ft_say("out of memory");
    if (cp_out) fflush(cp_out);
}

namespace {

// The fatal exit (SPfatal), which the allocator takes when the heap has no
// room, with what it could not have ("can't allocate 2100 bytes"). The
// program has no window: that memory ran out, and the text, go to the
// message stream and to standard error in place of a message box, then the
// process ends with exit code 1 (which closes the listing and message files).
[[noreturn]] void fatal(const char *text)
{
    ft_out_of_memory(text);
    std::exit(1);
}

const IFservices services = {cp_outstream, fatal};

} // namespace

int ft_init()
{
    SPservices = &services;
    return SIMinit(&vivizoinfo, &ft_sim);
}
