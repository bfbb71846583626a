// Date and elapsed-time routines: the date text of the listings and the
// clock in seconds since the start of the run that all statistics use.
#include <chrono>
#include <cstring>
#include <ctime>

#include "simutil.h"

TIMEstamp timebegin;

void init_time()
{
    timebegin = TIMEnow();
}

TIMEstamp TIMEnow()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return TIMEstamp{ms / 1000, static_cast<int>(ms % 1000)};
}

static char tbuf[45];

char *datestring()
{
    std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    char at[64];
    asctime_r(&tmv, at); // "Sun Sep 16 01:03:52 1973\n"
    // The first 20 characters (up to the blank after the time), then the
    // form again from its 20th character: the time is followed by two blanks.
    std::size_t len = std::strlen(at);
    std::size_t n = 0;
    for (std::size_t i = 0; i < 20 && i < len && n < sizeof tbuf - 1; i++)
        tbuf[n++] = at[i];
    for (std::size_t i = 19; i < len && n < sizeof tbuf - 1; i++)
        tbuf[n++] = at[i];
    tbuf[n] = '\0';
    if (n > 0 && tbuf[n - 1] == '\n') tbuf[n - 1] = '\0';
    return tbuf;
}

void timediff(const TIMEstamp *now, const TIMEstamp *begin, long *secs, int *msecs)
{
    *secs = static_cast<long>(now->time - begin->time);
    *msecs = now->millitm - begin->millitm;
    if (*msecs < 0) {
        *msecs += 1000;
        (*secs)--;
    }
}

double seconds()
{
    TIMEstamp now = TIMEnow();
    long s;
    int ms;
    timediff(&now, &timebegin, &s, &ms);
    return static_cast<double>(s) + ms / 1000.0;
}
