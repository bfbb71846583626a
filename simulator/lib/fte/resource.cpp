// Listing and message files: the shell's error prints, the listing of the
// run and the usage report with its elapsed time, memory and statistics.
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <malloc.h>
#include <unistd.h>

#include <cstring>

// Writes a run's error lines and, at its end, the report in the listing. The report goes to cp_out
// in a fixed order: circuit name and date, the deck's listing, any stop notes, then times and
// memory. Memory use is measured against a baseline that init_rlimits must store before the run
// allocates much, and times count from timebegin. With ft_acctprint set, the report adds the
// statistics the engine keeps for the current circuit.
static void com_rusage(const wordlist *wl);
static void printres(const char *name);

namespace {

unsigned long mem_avail; // free memory at the start of the run
// Total elapsed time at the last "cputime" print, in seconds here and in milliseconds in lastusec,
// despite its name.
long lastsec = 0;
long lastusec = 0;

// Free dynamic memory: the machine's memory less what this process's heap
// holds, so that the usage line shows what the run added to the heap.
unsigned long free_memory()
{
    struct mallinfo2 mi = mallinfo2();
    unsigned long used = static_cast<unsigned long>(mi.uordblks + mi.hblkhd);
    unsigned long total = static_cast<unsigned long>(sysconf(_SC_PHYS_PAGES)) *
                          static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    // The values are unsigned, so a heap larger than physical memory would wrap to a huge number;
    // it gives 0 instead.
    return total > used ? total - used : 0;
}

} // namespace

void ft_perror(const char *what, const char *path, const char *why)
{
    cp_error("cannot %s %s: %s", what, path, why && *why ? why : "?");
}

void ft_sperror(int code, const char *routine)
{
    cp_message("%s: %s", routine, if_errtext(code).c_str());
}

void init_rlimits()
{
    mem_avail = free_memory();
}

// Writes the deck's listing, from its temporary file or from memory.
static void write_listing(const circ *ct, FILE *out)
{
    if (ct->ci_listFile) {
        // The stream may stand anywhere after earlier use, so copying starts from its beginning.
        rewind(ct->ci_listFile);
        char chunk[1 << 16];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, ct->ci_listFile)) > 0)
            fwrite(chunk, 1, n, out);
        // A listing that cannot be read back is a listing not written.
        if (ferror(ct->ci_listFile)) ft_stream_failed(out);
    } else if (ct->ci_listing) {
        fputs(ct->ci_listing, out);
    }
}

// Returns 1 with nothing written when there is no current circuit, which DoZirovSim turns into a
// failed run. The flag is ignored.
int ft_cktcoms(bool)
{
    if (!ft_curckt) return 1;
    fprintf(cp_out, "Circuit: %s\nDate: %s\n\n", ft_curckt->ci_name, datestring());
    fputs("\n", cp_out);
    if (ft_listprint) write_listing(ft_curckt, cp_out);
    if (*if_stopnotes()) fprintf(cp_out, "%s\n", if_stopnotes());
    if (ft_acctprint) {
        wordlist *ww = wl_new("everything");
        com_rusage(ww);
        wl_free(ww);
    } else {
        com_rusage(nullptr);
    }
    fputs("\n", cp_out);
    return 0;
}

static void com_rusage(const wordlist *wl)
{
    // A null list asks for the short report, without the engine's statistics.
    if (!wl) {
        printres("cputime");
        fputs("\n", cp_out);
        printres("totalcputime");
        fputs("\n", cp_out);
        printres("space");
        return;
    }
    if (wl->wl_word && (!strcmp(wl->wl_word, "everything") || !strcmp(wl->wl_word, "all")))
        printres(nullptr);
}

static void printres(const char *name)
{
    // A null name selects every section and, further down, every statistic.
    bool all = name == nullptr;
    if (all || !strcmp(name, "totalcputime") || !strcmp(name, "cputime")) {
        TIMEstamp now = TIMEnow();
        long secs;
        int msecs;
        timediff(&now, &timebegin, &secs, &msecs);
        long ms = msecs;
        if (all || !strcmp(name, "totalcputime"))
            fprintf(cp_out, "Total %s time: %lu.%03lu seconds.\n", "elapsed",
                    static_cast<unsigned long>(secs), static_cast<unsigned long>(ms));
        if (all || !strcmp(name, "cputime")) {
            // Borrows a second when the milliseconds go negative: from 1 s 900 ms to 3 s 200 ms
            // gives s = 2, m = -700, then 1.300 seconds.
            long s = secs - lastsec, m = ms - lastusec;
            while (m < 0) {
                m += 1000;
                s--;
            }
            while (m > 1000) {
                m -= 1000;
                s++;
            }
            fprintf(cp_out, "%s time since last call: %lu.%03lu seconds.\n", "elapsed",
                    static_cast<unsigned long>(s), static_cast<unsigned long>(m));
            lastsec = secs;
            lastusec = ms;
        }
    }
    if (all || !strcmp(name, "space")) {
        // Signed, as the heap may now hold less than at the baseline, which gives a negative
        // usage.
        long used = static_cast<long>(mem_avail) - static_cast<long>(free_memory());
        fprintf(cp_out, "Current dynamic memory usage = %ld,\n", used);
        fprintf(cp_out, "Dynamic memory limit = %ld.\n", static_cast<long>(mem_avail));
    }
    if (!ft_curckt || !ft_curckt->ci_ckt) return;
    if (!all) {
        // Names already handled above are looked up here too; a null result prints nothing.
        variable *v = if_getstat(ft_curckt->ci_ckt, name);
        if (v) {
            fprintf(cp_out, "%s = ", v->va_name);
            wordlist *w = cp_varwl(v);
            wl_print(w, cp_out);
            wl_free(w);
            fputs("\n", cp_out);
            free_variables(v);
        }
        return;
    }
    fputs("\n", cp_out);
    variable *stats = if_getstat(ft_curckt->ci_ckt, nullptr);
    for (variable *v = stats; v; v = v->va_next) {
        fprintf(cp_out, "%s = ", v->va_name);
        wordlist *w = cp_varwl(v);
        wl_print(w, cp_out);
        wl_free(w);
        fputs("\n", cp_out);
    }
    // The list is freed only after the loop, which still follows va_next; each word list is freed
    // within its own pass.
    free_variables(stats);
}
