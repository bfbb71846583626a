// Command layer streams, settings and memory.
// Listing and message streams default to the standard ones until bound.
#include "cpdefs.h"
#include "simfaults.h"

#include <cstdlib>
#include <cstring>
#include <new>

FILE *cp_in = nullptr;
FILE *cp_out = stdout;
FILE *cp_err = stderr;
FILE *cp_curin = nullptr;
FILE *cp_curout = nullptr;
FILE *cp_curerr = nullptr;
FILE *cp_inp_cur = nullptr;
char cp_hash = '#';

FILE *cp_errstream()
{
    return cp_err ? cp_err : stderr;
}

FILE *cp_outstream()
{
    return cp_out ? cp_out : stdout;
}

/* ---------------------------------------------------------------- memory */

// Memory that runs out here runs out as in any allocation of the C++
// library: the program that runs the command layer ends what it is doing as
// it does for those (the batch run ends whole, its files closed).
void *cp_alloc(size_t size)
{
    if (size == 0) return nullptr;
    void *block = SIM_CALL(commandCalloc, calloc)(1, size);
    if (!block) throw std::bad_alloc();
    return block;
}

char *cp_copy(const char *text)
{
    if (!text) return nullptr;
    size_t n = strlen(text);
    char *c = static_cast<char *>(cp_alloc(n + 1));
    memcpy(c, text, n);
    return c;
}

void cp_free(void *block)
{
    free(block);
}
