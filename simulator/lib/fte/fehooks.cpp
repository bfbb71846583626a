// Front-end services the engine calls: the run's start time and the fatal
// exit of the allocator.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "cpdefs.h"
#include "frontend.h"

TIMEstamp timebegin;

void init_time()
{
    timebegin = TIMEnow();
}

// The program has no window: the text goes to the message stream and to
// standard error in place of a message box, then the process ends.
void wnd_exit(const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (cp_err) {
        fputs(buf, cp_err);
        fflush(cp_err);
    }
    if (cp_err != stderr)
        fputs(buf, stderr);
    if (cp_out)
        fflush(cp_out);
    std::exit(1);
}
