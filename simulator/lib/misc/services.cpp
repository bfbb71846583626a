// The front end's services to the layers below it: the listing stream and
// the fatal exit, with their stand-ins until the front end binds its table.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "simutil.h"

const IFservices *SPservices = nullptr;

FILE *SPlisting()
{
    FILE *fp = SPservices && SPservices->listing ? SPservices->listing() : nullptr;
    return fp ? fp : stdout;
}

void SPfatal(const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (SPservices && SPservices->fatal) SPservices->fatal(text);
    fprintf(stderr, "out of memory: %s\n", text);
    std::exit(1);
}
