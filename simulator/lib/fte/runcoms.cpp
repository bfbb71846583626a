// The run command: opens the raw data file, runs every analysis of the
// current circuit and tells the output interface where plots go.
#include "cpdefs.h"
#include "ftedefs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static int dosim(const char *what, wordlist *wl);

namespace {

// Raw files are always written in the text form.
FILE *rawfileFp = nullptr;
// The raw data file's name while the run writes it into a file of its own.
const char *rawfileName = nullptr;
// The raw data file the run took with its set before its netlist was read
// (ft_take_raw_output), its name, and why it could not be had (null when
// it was, or when none was taken).
FILE *takenFp = nullptr;
const char *takenName = nullptr;
const char *takenWhy = nullptr;

} // namespace

void ft_drop_cut_file(const char *name)
{
    // A file another run put at the name since is that run's.
    if (!ft_owns_name(name)) return;
    ft_note_dropped(name);
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) {
        // Emptied before it goes: the program that started the run holds
        // the run's files open, and a file removed alone would keep its
        // blocks, which a full disk needs back for the message file.
        int fd = open(name, O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) close(fd);
        unlink(name);
    } else if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) {
        // Opened to be emptied rather than truncated by name: a handler
        // may open and close, and should the name have become a pipe
        // since, the open fails instead of waiting for a reader.
        int fd = open(name, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
}

void ft_drop_empty_file(const char *name, int fd)
{
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ft_drop_cut_file(name);
}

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
        cp_error("there aren't any circuits loaded.");
        return 1;
    }
    // A circuit whose subcircuits could not be expanded has lost its cards:
    // running it would report success for nothing.
    if (!ft_curckt->ci_ckt || ft_curckt->ci_expandfailed) {
        cp_error("circuit not parsed.");
        return 1;
    }
    ft_intrpt = false;
    long runsBefore = OUTrunsBegun();
    const char *name = (wl && wl->wl_word) ? wl->wl_word : "";
    bool opened = false;
    if (!*name) {
        rawfileFp = cp_out;
    } else {
        // The file the run took with its set, where it took one at the name
        // (one taken at another name is let go).
        const char *why = nullptr;
        bool taken = takenName && strcmp(takenName, name) == 0;
        if (!taken) ft_release_raw_output();
        rawfileFp = taken ? takenFp : ft_fopen_text(name, "w", &why);
        if (taken) why = takenWhy;
        // The file taken with the set is emptied only now that it is
        // written.
        if (taken && rawfileFp) {
            FILE *below = ft_crlf_file(rawfileFp);
            struct stat st;
            if (below && fstat(fileno(below), &st) == 0 && S_ISREG(st.st_mode) &&
                ftruncate(fileno(below), 0) != 0) {
                why = strerror(errno);
                ft_signal_raw_taken(nullptr);
                fclose(rawfileFp);
                rawfileFp = nullptr;
            }
        }
        takenFp = nullptr;
        takenName = takenWhy = nullptr;
        if (!rawfileFp) {
            ft_write_failed("raw data file", name, why);
            ft_perror("write the raw data file", name, why);
            return 1;
        }
        opened = true;
        rawfileName = name;
        ft_signal_rawfile(name, fileno(ft_crlf_file(rawfileFp)));
        // The last resort now cuts the file as the run writes it.
        ft_signal_raw_taken(nullptr);
    }
    // What the listing and message files hold so far is on the disk before
    // the analyses run: a signal's last resort adds its line after it.
    for (FILE *text : {cp_out, cp_err})
        ft_flush_text(text);
    ft_curckt->ci_inprogress = true;
    int err = if_run(ft_curckt->ci_ckt, what, wl, ft_curckt->ci_symtab);
    int result = 0;
    if (err == 4) {
        // A signal ended the run where it was: the points written stay,
        // counted, and the files say where it stopped. The raw data file
        // holds them whole before the run says so, so that what it says is
        // what the file keeps, whatever comes after.
        const std::string place = OUTstopPlace();
        OUTfinishRuns();
        ft_stopped_by_signal(place.c_str());
        result = 1;
    } else if (err == 3) {
        // The results could not be written: the run failed, and the
        // raw data file's close below says why (data that went into the
        // listing: here, as the listing's own close says it only on
        // standard error).
        ft_curckt->ci_inprogress = false;
        result = 1;
        if (!opened)
            cp_error("cannot write the results into the listing: %s",
                     strerror(ft_stream_error(rawfileFp)));
    } else if (err == 1) {
        cp_message("%s simulation interrupted", what);
    } else if (err == 2) {
        cp_message("%s simulation(s) aborted", what);
        ft_curckt->ci_inprogress = false;
        result = 1;
    } else {
        ft_curckt->ci_inprogress = false;
    }
    OUTfinishRuns();
    // Card errors alone do not fail a run that simulates; a run that
    // simulated nothing has no results to offer and fails.
    if (result == 0 && err == 0 && OUTrunsBegun() == runsBefore) {
        cp_error("no analysis was run");
        ft_say("no analysis was run");
        result = 1;
    }
    // Data that did not reach the disk whole fail the run, and the file
    // goes: its header counts points that are not all in it. The message
    // file says why (its room may be what the raw data file gave back).
    int error = 0;
    // Each plot ended whole on the disk with its count: a signal from here
    // on leaves the file as it is, also once its descriptor is closed (and
    // perhaps another file's). A file whose data did not all reach the
    // disk stays the last resort's to cut until it is closed.
    if (opened && !ft_stream_error(rawfileFp)) ft_signal_rawfile(nullptr);
    if (opened && !ft_close_output(rawfileFp, "raw data file", name, &error)) {
        ft_drop_cut_file(name);
        ft_perror("write the raw data file", name, strerror(error));
        result = 1;
    }
    rawfileFp = nullptr;
    rawfileName = nullptr;
    ft_signal_rawfile(nullptr);
    ft_curckt->ci_runonce = true;
    return result;
}

void ft_take_raw_output(FILE *stream, const char *name, const char *why)
{
    takenFp = stream;
    takenName = name;
    takenWhy = why;
    FILE *below = stream ? ft_crlf_file(stream) : nullptr;
    if (below) ft_signal_raw_taken(name, fileno(below));
}

void ft_release_raw_output()
{
    if (!takenFp) return;
    ft_signal_raw_taken(nullptr);
    FILE *below = ft_crlf_file(takenFp);
    ft_drop_empty_file(takenName, below ? fileno(below) : -1);
    fclose(takenFp);
    takenFp = nullptr;
    takenName = takenWhy = nullptr;
}

void ft_drop_raw_output()
{
    ft_release_raw_output();
    if (!rawfileName) return;
    fclose(rawfileFp);
    ft_drop_cut_file(rawfileName);
    rawfileFp = nullptr;
    rawfileName = nullptr;
    ft_signal_rawfile(nullptr);
}

void ft_stopped_by_signal(const char *place)
{
    const std::string why = std::string("the run was stopped by ") +
                            ft_signal_name(ft_stop_signal()) + place + ft_signal_cause();
    // The run has come to where it stops, before it says so anywhere: a
    // second signal's last resort gives this same reason, as the one line
    // of each file, where the run's own line is not on the disk yet.
    ft_signal_settled(why.c_str());
    cp_error("%s", why.c_str());
    std::string note = "T" + why.substr(1);
    if (ft_curckt)
        if_addstopnote(note.c_str());
    else
        fprintf(cp_out, "%s\n", note.c_str());
    for (FILE *text : {cp_out, cp_err})
        ft_flush_text(text);
    ft_say("%s", why.c_str());
}

int ft_getOutReq(FILE **fp, void **plot, const char *, const char *)
{
    if (!rawfileFp) return 0;
    *fp = rawfileFp;
    if (plot) *plot = nullptr;
    return 1;
}
