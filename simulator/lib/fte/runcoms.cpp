// The run command: opens the raw data file, runs every analysis of the
// current circuit and tells the output interface where plots go.
#include "cpdefs.h"
#include "ftedefs.h"

#include <cstring>

static int dosim(const char *what, wordlist *wl);

namespace {

// Raw files are always written in the text form.
FILE *rawfileFp = nullptr;

} // namespace

bool ft_intrpt = false;

int ft_dorun(const char *file)
{
    wordlist *wl = wl_new(file ? file : "");
    int result = dosim("run", wl);
    wl_free(wl);
    return result;
}

static int dosim(const char *what, wordlist *wl)
{
    if (!ft_curckt) {
        fputs("Error: there aren't any circuits loaded.\n", cp_err);
        return 1;
    }
    // A circuit whose subcircuits could not be expanded has lost its cards:
    // running it would report success for nothing.
    if (!ft_curckt->ci_ckt || ft_curckt->ci_expandfailed) {
        fputs("Error: circuit not parsed.\n", cp_err);
        return 1;
    }
    ft_intrpt = false;
    long runsBefore = OUTrunsBegun();
    const char *name = (wl && wl->wl_word) ? wl->wl_word : "";
    bool opened = false;
    if (!*name) {
        rawfileFp = cp_out;
    } else {
        const char *why = nullptr;
        rawfileFp = ft_fopen_text(name, "w", &why);
        if (!rawfileFp) {
            ft_write_failed("raw data file", name, why);
            ft_perror(name);
            return 1;
        }
        opened = true;
    }
    ft_curckt->ci_inprogress = true;
    int err = if_run(ft_curckt->ci_ckt, what, wl, ft_curckt->ci_symtab);
    int result = 0;
    if (err == 1) {
        fprintf(cp_err, "%s simulation interrupted\n", what);
    } else if (err == 2) {
        fprintf(cp_err, "%s simulation(s) aborted\n", what);
        ft_curckt->ci_inprogress = false;
        result = 1;
    } else {
        ft_curckt->ci_inprogress = false;
    }
    OUTfinishRuns();
    // Card errors alone do not fail a run that simulates; a run that
    // simulated nothing has no results to offer and fails.
    if (result == 0 && err == 0 && OUTrunsBegun() == runsBefore) {
        fputs("Error: no analysis was run\n", cp_err);
        ft_say("no analysis was run");
        result = 1;
    }
    // Data that did not reach the disk whole fail the run.
    if (opened && !ft_close_output(rawfileFp, "raw data file", name)) result = 1;
    rawfileFp = nullptr;
    ft_curckt->ci_runonce = true;
    return result;
}

int ft_getOutReq(FILE **fp, void **plot, const char *, const char *)
{
    if (!rawfileFp) return 0;
    *fp = rawfileFp;
    if (plot) *plot = nullptr;
    return 1;
}
