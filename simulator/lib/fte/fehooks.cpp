// The front end's services to the layers below it (the listing stream and
// the fatal exit) and the start-up that binds the front end to the engine.
#include <cstdio>
#include <cstdlib>

#include "cpdefs.h"
#include "devices.h"
#include "ftedefs.h"
#include "simutil.h"

namespace {

// The fatal exit (SPfatal). The program has no window: the text goes to the
// message stream and to standard error in place of a message box, then the
// process ends with exit code 1.
[[noreturn]] void fatal(const char *text)
{
    if (cp_err && cp_err != stderr) {
        fputs(text, cp_err);
        fflush(cp_err);
    }
    ft_say("%s", text);
    if (cp_out) fflush(cp_out);
    std::exit(1);
}

const IFservices services = {cp_outstream, fatal};

} // namespace

int ft_init()
{
    SPservices = &services;
    return SIMinit(&vivizoinfo, &ft_sim);
}
