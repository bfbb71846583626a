// Reasons on standard error: every line the program writes there goes
// through ft_say.
#include "ftedefs.h"
#include "inpdefs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool said = false;

} // namespace

void ft_say(const char *format, ...)
{
    // One line a run (the other files on the same full disk, say, fail
    // after the first).
    if (said) return;
    // The line is made in place, taking no memory: it may say that there is
    // none left.
    static const char kPrefix[] = "simana: ";
    constexpr size_t kStart = sizeof kPrefix - 1;
    char line[kStart + 1024 + 1];
    memcpy(line, kPrefix, kStart);
    va_list ap;
    va_start(ap, format);
    vsnprintf(line + kStart, sizeof line - kStart - 1, format, ap);
    va_end(ap);
    size_t length = strlen(line);
    while (length > kStart && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        length--;
    // Names from the netlist (an include's, a source's) may hold control
    // bytes, which would act on the user's terminal: they show as in the
    // listing.
    for (size_t i = kStart; i < length; i++)
        line[i] = inp_shown(line[i], false);
    line[length++] = '\n';
    // The line and the note that it is said go together: a signal's last
    // resort, which says the run's end there unless the run has, comes
    // before both or after both.
    ft_signals_held(true);
    fwrite(line, 1, length, stderr);
    said = true;
    ft_signals_held(false);
}

bool ft_said()
{
    return said;
}
