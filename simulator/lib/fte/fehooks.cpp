// Front-end stand-ins: the few front-end symbols the engine needs to link,
// until the simulator shell provides its own (it replaces this file).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "frontend.h"

// STAND-IN: the shell owns the run's start time and sets it when a run starts.
TIMEstamp timebegin;

void init_time()
{
    timebegin = TIMEnow();
}

// STAND-IN: the shell binds this to the run's listing file.
FILE *cp_out = stdout;

// STAND-IN: the shell also shows the text in a warning box.
void wnd_exit(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fflush(stderr);
    std::exit(1);
}
