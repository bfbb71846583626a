// The simulator's batch run: binds the streams, the engine and the front end
// together, reads and parses the netlist, runs the analyses, writes the
// listing and releases everything after a good run.
#include "cpdefs.h"
#include "devices.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"
#include "simutil.h"

#include <cctype>
#include <cstring>
#include <string>

circ *ft_curckt = nullptr;
const char *ft_rawfile = "";
bool ft_batchmode = true;
bool ft_listprint = true;
bool ft_acctprint = false;
bool ft_nodesprint = false;
bool ft_optsprint = false;
bool ft_nopage = false;
bool ft_nomod = false;

namespace {

bool started = false;

bool is_space(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

/* ---------------------------------------------------------------- fixed answers */

char *cp_tildexpand(const char *name)
{
    return cp_copy(name);
}

int cp_evloop(const char *)
{
    return 0;
}

void cp_pushcontrol() {}
void cp_popcontrol() {}
void out_init() {}

int ft_bpcheck(runDesc *, int)
{
    return 1;
}

/* ---------------------------------------------------------------- files */

int GetFileWithNewExt(const char *path, char *result, size_t size, const char *ext)
{
    std::string p = path;
    size_t slash = p.find_last_of("/\\");
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.erase(dot);
    p += ext;
    snprintf(result, size, "%s", p.c_str());
    return p.size() < size ? 0 : 1;
}

/* ---------------------------------------------------------------- release */

void free_circuit(circ *list)
{
    while (list) {
        circ *ct = list;
        list = ct->ci_next;
        cp_free(ct->ci_name);
        cp_free(ct->ci_filename);
        if (ct->ci_deck && ct->ci_deck->li_actual == ct->ci_origdeck)
            ct->ci_origdeck = nullptr;
        if (ct->ci_origdeck == ct->ci_deck)
            ct->ci_origdeck = nullptr;
        free_deck(ct->ci_deck);
        free_deck(ct->ci_origdeck);
        free_deck(ct->ci_options);
        if_cktfree(ct->ci_ckt, ct->ci_symtab);
        free_variables(ct->ci_vars);
        wl_free(ct->ci_commands);
        if (ft_sim) {
            if (ct->ci_curTask != ct->ci_defTask && ct->ci_curTask != ct->ci_specTask)
                ft_sim->deleteTask(ct->ci_curTask);
            ft_sim->deleteTask(ct->ci_defTask);
            ft_sim->deleteTask(ct->ci_specTask);
        }
        cp_free(ct);
    }
    ft_curckt = nullptr;
    ivars_free();
    free_value_lists();
    ft_freesaves();
    freeMemUsed(nullptr);
}

/* ---------------------------------------------------------------- batch run */

int DoZirovSim(char *cmdline, FILE *listing, FILE *messages)
{
    if (!cmdline)
        return 1;
    char *s = cmdline;
    while (*s && !is_space(*s))
        s++;
    while (*s && is_space(*s))
        *s++ = '\0';
    ft_rawfile = s;
    while (*s && !is_space(*s))
        s++;
    *s = '\0';
    if (started) {
        fputs("main: Internal Error: jump to zero\n", messages);
        return 1;
    }
    started = true;
    ivars();
    cp_in = cp_curin = stdin;
    cp_out = cp_curout = listing;
    cp_err = cp_curerr = messages;
    init_time();
    init_rlimits();
    ft_init();
    cp_interactive = false;
    FILE *fp = fopen(cmdline, "r");
    if (!fp) {
        ft_perror(cmdline);
        return 1;
    }
    inp_spsource(fp, false, cmdline);
    ft_dotsaves();
    int err = ft_dorun(ft_rawfile);
    int listed = ft_cktcoms(false);
    if (listed || err) {
        fflush(listing);
        fflush(messages);
        return 2;
    }
    free_circuit(ft_curckt);
    return 0;
}

int simana_main(const char *cmdline)
{
    if (!cmdline || !*cmdline)
        cmdline = "amp1.net amp1.raw";
    char *line = cp_copy(cmdline);
    char *s = line;
    while (*s && !is_space(*s))
        s++;
    std::string netlist(line, s);
    char listpath[4096], errpath[4096];
    GetFileWithNewExt(netlist.c_str(), listpath, sizeof listpath, ".SIM");
    GetFileWithNewExt(netlist.c_str(), errpath, sizeof errpath, ".ERR");
    FILE *listing = ft_fopen_text(listpath, "w");
    FILE *messages = ft_fopen_text(errpath, "w");
    int code = 0;
    if (listing && messages) {
        int status = DoZirovSim(line, listing, messages);
        // A failed run ends the process with exit code 1; a netlist that
        // cannot be opened is reported in the message file and ends with 0.
        code = status == 2 ? 1 : 0;
    }
    if (listing)
        fclose(listing);
    if (messages)
        fclose(messages);
    cp_out = stdout;
    cp_err = stderr;
    cp_free(line);
    return code;
}
