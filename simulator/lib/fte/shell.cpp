// The simulator's batch run: binds the streams, the engine and the front end
// together, reads and parses the netlist, runs the analyses, writes the
// listing and releases everything after a good run.
#include "cpdefs.h"
#include "devices.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"
#include "runreport.h"
#include "runset.h"
#include "simfaults.h"
#include "simutil.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

circ *ft_curckt = nullptr;
const char *ft_rawfile = "";
bool ft_listprint = true;
bool ft_acctprint = false;

namespace {

bool started = false;

} // namespace

/* ---------------------------------------------------------------- fixed answers */

int cp_evloop(const char *)
{
    return 0;
}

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
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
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
        cp_free(ct->ci_stopNotes);
        free_deck(ct->ci_options);
        if (ct->ci_listFile) fclose(ct->ci_listFile);
        free(ct->ci_listing); // from open_memstream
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
    free_value_lists();
    ft_freesaves();
    freeMemUsed(nullptr);
}

/* ---------------------------------------------------------------- batch run */

// The batch run of the netlist into the raw data file (an empty path puts
// the plots into the listing): 0 when it succeeded, 1 when nothing could be
// run (the netlist cannot be opened), 2 when the run failed or built no
// circuit; a failed run keeps its circuit, as the process ends right after.
static int DoZirovSim(const char *netlist, const char *rawfile, FILE *listing, FILE *messages)
{
    if (!netlist) return 1;
    ft_rawfile = rawfile ? rawfile : "";
    if (started) {
        const char *twice = "main: Internal Error: jump to zero";
        fprintf(messages, "%s\n", twice);
        cp_keepReason("", twice, false);
        return 1;
    }
    started = true;
    cp_in = cp_curin = stdin;
    cp_out = cp_curout = listing;
    cp_err = cp_curerr = messages;
    init_time();
    init_rlimits();
    ft_init();
#ifdef PKG_FAULTS
    // A test holds the run here, its files taken, as a large netlist or a
    // slow disk holds it in its read.
    ft_fault_hold(SimFaults.holdNetlistRead);
#endif
    // A directory, a device or a FIFO is refused as a file that cannot be
    // opened: reading one would find nothing, or never end.
    const char *why = nullptr;
    FILE *fp = inp_openfile(netlist, "r", &why);
    if (!fp) {
        ft_say("cannot open the netlist %s: %s", netlist, why);
        ft_perror("open the netlist", netlist, why);
        return 1;
    }
    inp_spsource(fp, false, netlist);
    // A signal while the netlist was read ends the run before its analyses.
    if (ft_stop_signal()) {
        ft_stopped_by_signal(" before its analyses");
        ft_message_summary(cp_err);
        ft_cktcoms(false);
        fflush(listing);
        fflush(messages);
        return 2;
    }
    ft_dotsaves();
    int err = ft_dorun(ft_rawfile);
    // Past its analyses the run is at its end: a signal now lets it write
    // its listing whole.
    ft_signal_settled(nullptr);
    ft_message_summary(cp_err);
    int listed = ft_cktcoms(false);
    if (listed || err) {
        fflush(listing);
        fflush(messages);
        return 2;
    }
    free_circuit(ft_curckt);
    return 0;
}

namespace {

// True, after saying so on standard error, when two of the run's files are
// one: a file written would overwrite the netlist, or another written file.
// The raw data file is left out when there is none (the data then go to the
// listing).
bool files_collide(const char *netlist, const char *rawfile, const char *listpath,
                   const char *errpath)
{
    struct Role {
        const char *what, *path;
        INPfileId id;
    };
    std::vector<Role> roles = {
        {"netlist", netlist, {}}, {"listing file", listpath, {}}, {"message file", errpath, {}}};
    if (*rawfile) roles.push_back({"raw data file", rawfile, {}});
    for (auto &r : roles)
        r.id = inp_fileid(r.path);
    for (size_t i = 0; i < roles.size(); i++)
        for (size_t k = i + 1; k < roles.size(); k++)
            if (inp_samefile(roles[i].id, roles[k].id)) {
                ft_say("the %s %s and the %s %s are one file; nothing was run", roles[i].what,
                       roles[i].path, roles[k].what, roles[k].path);
                return true;
            }
    return false;
}

// The run's files whose names a newer run took while this one held them
// (it found them held, or on a file system without locks could not tell,
// and put files of its own there), as a message's words ("the raw data file
// out.raw"); empty when none was. What this run wrote into them is in files
// that no name reaches.
std::string files_given_up(const char *rawfile, const char *listpath, const char *errpath,
                           int *count)
{
    const std::pair<const char *, const char *> files[] = {
        {"raw data file", rawfile}, {"listing file", listpath}, {"message file", errpath}};
    std::string words;
    *count = 0;
    // Looked at with the folders locked, as a run takes a set: a newer run
    // puts its files at all the names while it holds them, so the names
    // are seen as they were before it or after it, never some of each.
    const char *paths[] = {rawfile, listpath, errpath};
    RunSetFolders folders;
    ft_lock_folders(paths, 3, &folders);
    for (auto [what, path] : files)
        if (*path && ft_lost_name(path)) {
            words += std::string(words.empty() ? "the " : " and the ") + what + " " + path;
            ++*count;
        }
    runset_unlock_folders(&folders);
    return words;
}

// The program that started the run (the editor, which names the socket in
// the environment) learns which files the run took, whatever the run's
// length: each regular file of the set, opened anew for reading (its lock
// stays with the run's own descriptor), sent the moment the set is taken.
// The variable goes with it: nothing else the run does sends on that socket.
void report_set(FILE *raw, FILE *listing, FILE *messages)
{
    const char *named = getenv(kRunReportEnv);
    if (!named) return;
    char *end = nullptr;
    long socket = strtol(named, &end, 10);
    bool number = end != named && !*end && socket > STDERR_FILENO && socket <= INT_MAX;
    unsetenv(kRunReportEnv);
    struct stat st;
    if (!number || fstat(static_cast<int>(socket), &st) != 0 || !S_ISSOCK(st.st_mode)) return;
    int fds[rrCount] = {-1, -1, -1};
    FILE *const files[rrCount] = {raw, listing, messages};
    for (int i = 0; i < rrCount; i++) {
        FILE *below = files[i] ? ft_crlf_file(files[i]) : nullptr;
        if (!below || fstat(fileno(below), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string self = "/proc/self/fd/" + std::to_string(fileno(below));
        fds[i] = open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    runreport_send(static_cast<int>(socket), fds);
    for (int fd : fds)
        if (fd >= 0) close(fd);
    close(static_cast<int>(socket));
}

} // namespace

namespace {

int run_program(int argc, const char *const *argv)
{
    // Each argument is one path, blanks and all.
    const char *netlist = argc > 1 ? argv[1] : "amp1.net";
    const char *rawfile = argc > 1 ? (argc > 2 ? argv[2] : "") : "amp1.raw";
    char listpath[4096], errpath[4096];
    if (GetFileWithNewExt(netlist, listpath, sizeof listpath, ".SIM") ||
        GetFileWithNewExt(netlist, errpath, sizeof errpath, ".ERR")) {
        ft_say("the netlist path is too long: %s", netlist);
        return 1;
    }
    // A netlist that is there but is no file (a folder, a device, a FIFO)
    // is refused before anything is written: its listing and message files
    // would land beside it (in /dev for a device).
    if (const char *why = inp_notafile(netlist)) {
        ft_say("cannot open the netlist %s: %s", netlist, why);
        return 1;
    }
    // Nothing is written when one file would overwrite another.
    if (files_collide(netlist, rawfile, listpath, errpath)) return 1;
    // Nor is one of them read as an include file.
    inp_outputs = {{"listing file", listpath}, {"message file", errpath}};
    if (*rawfile) inp_outputs.push_back({"raw data file", rawfile});
    // The run's files are taken as one set before anything else, the
    // netlist's read among it: all their names together, or files of the
    // run's own at every name where another run still holds any of them.
    const char *paths[3] = {listpath, errpath, rawfile};
    FILE *streams[3] = {};
    const char *whys[3] = {};
    // Another program that keeps the lock of their folder past the wait
    // keeps the run out: nothing is taken, and nothing is run.
    if (const char *busy = ft_fopen_text_set(*rawfile ? 3 : 2, paths, streams, whys, 2)) {
        ft_say("cannot take this run's files: another program holds the lock of their folder "
               "%s; nothing was run",
               busy);
        return 1;
    }
    FILE *listing = streams[0], *messages = streams[1];
    report_set(*rawfile ? streams[2] : nullptr, listing, messages);
    if (!listing) ft_write_failed("listing file", listpath, whys[0]);
    if (!messages) ft_write_failed("message file", errpath, whys[1]);
    if (*rawfile) ft_take_raw_output(streams[2], rawfile, whys[2]);
    // Both are read on terminals: names and titles from the netlist show
    // their control bytes as '_' there, as on standard error.
    for (FILE *text : {listing, messages})
        if (text) ft_mask_control_bytes(text);
    ft_signal_files(listing, messages);
    // Nothing can run without both files, and a run that fails, or finds
    // nothing to run, never ends with exit code 0.
    int code = 1;
    if (listing && messages) {
        // Memory that runs out in any allocation of the run ends the run
        // here, with the memory of everything it was doing given back, as
        // the allocator's own failure ends it: the files close whole below.
        try {
            code = DoZirovSim(netlist, rawfile, listing, messages) == 0 ? 0 : 1;
        } catch (const std::bad_alloc &) {
            ft_out_of_memory(nullptr);
        }
    }
    // A raw data file taken with the set and never written (the netlist
    // could not be read, the run stopped before its analyses) goes: it
    // holds nothing.
    ft_release_raw_output();
    // A run whose files went to a newer run says so, and fails: the files
    // at its names hold another run's results.
    int lost = 0;
    const std::string given = files_given_up(rawfile, listpath, errpath, &lost);
    if (lost && listing && messages) {
        const std::string why = given +
                                (lost == 1 ? " went to a newer run while this one wrote it"
                                           : " went to a newer run while this one wrote them") +
                                "; this run's results are in no file at " +
                                (lost == 1 ? "that name" : "those names");
        cp_error("%s", why.c_str());
        ft_say("%s", why.c_str());
        if (code == 0) code = 1;
    }
    // A listing or message file not written whole fails the run. A signal
    // while they close lets them close whole.
    ft_signal_done();
    if (listing && !ft_close_output(listing, "listing file", listpath)) code = 1;
    if (messages && !ft_close_output(messages, "message file", errpath)) code = 1;
#ifdef PKG_FAULTS
    // A test holds the run here, its files closed and no longer locked.
    ft_fault_hold(SimFaults.holdEnd);
#endif
    // A run a signal ended says so by its exit code, as a shell reports a
    // program the signal ended; one that came before the files were open,
    // or after the run, still gets its line on standard error.
    if (int sig = ft_stop_signal()) {
        ft_say("the run was stopped by %s%s", ft_signal_name(sig), ft_signal_cause());
        code = 128 + sig;
    }
    // Every failed run says why on standard error: a run that has not
    // said it yet gives the first error its messages gave, as their writers
    // kept it.
    else if (code == 1 && !ft_said()) {
        const char *why = cp_firstReason();
        if (*why)
            ft_say("%s: %s", netlist, why);
        else
            ft_say("the run of %s failed; its messages are in %s", netlist, errpath);
    }
    cp_out = stdout;
    cp_err = stderr;
    return code;
}

} // namespace

int simana_main(int argc, const char *const *argv)
{
    // Before the run's files are open (their names, the check that they are
    // apart) memory that runs out has only standard error to say so on.
    try {
        return run_program(argc, argv);
    } catch (const std::bad_alloc &) {
        ft_out_of_memory(nullptr);
        return 1;
    }
}
