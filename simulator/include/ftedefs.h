// Simulator front end: the circuit of a run, the output interface and raw
// data file, save requests, the listing and message files, the engine
// interface of the front end and the shell's batch run.
#pragma once

#include <cstdio>
#include <string>

#include "cpdefs.h"
#include "ftetypes.h"
#include "inpdefs.h"
#include "simif.h"

/* ---------------------------------------------------------------- decks (deck.cpp) */

void inp_spsource(FILE *fp, bool comfile, const char *filename);

/* ---------------------------------------------------------------- circuit */

// The circuit of a run.
struct circ {
    char *ci_name;        // the title card's text as read
    CKTcircuit *ci_ckt;   // the engine circuit, null when building failed
    INPtables *ci_symtab; // name and node tables
    // The listing of the deck, made when the circuit is built: kept in an
    // unnamed temporary file, or in memory when no such file can be made.
    FILE *ci_listFile;
    char *ci_listing;
    card *ci_options;      // option cards, in reverse order of appearance
    variable *ci_vars;     // option values in the order they were applied
    bool ci_inprogress;    // a run was started and not finished
    bool ci_runonce;       // the circuit has been run
    wordlist *ci_commands; // output request cards, one word each
    circ *ci_next;
    void *ci_nodes;
    void *ci_devices;
    char *ci_filename; // copy of the netlist's file name
    TSKtask *ci_defTask;
    TSKtask *ci_specTask;
    TSKtask *ci_curTask;
    JOB *ci_defOpt;
    JOB *ci_specOpt;
    JOB *ci_curOpt;
    bool ci_expandfailed; // subcircuit expansion failed: nothing may run
    // The output asked the run to stop (a plot full, or results that could
    // not be written): the next pause test answers it and clears it.
    bool ci_stopAsked;
    // The error number of the write of results that failed and so stopped
    // the run, 0 while none did (OUTtakeStopFailure).
    int ci_outputError;
    // Where the run's failed analyses stopped, a line each, for the
    // listing; null while none did.
    char *ci_stopNotes;
};

extern circ *ft_curckt;
extern const char *ft_rawfile;
extern bool ft_listprint;
extern bool ft_acctprint;
extern bool ft_intrpt;

/* ---------------------------------------------------------------- output */

enum GRIDTYPE { GRID_NONE = 0, GRID_LIN = 1, GRID_LOGLOG = 2, GRID_XLOG = 3 };

// What a device-parameter column reads, apart from its column.
struct dataSpec {
    IFuid specName;      // the device
    char *specParamName; // ... its parameter
    GENinstance *specFast;
    int specIndex;
    int specType;
    bool noValueTold; // the message file has said why the column holds 0
};

// One column of an output run; a run of a large circuit has one per
// equation, so the fields are packed: pointers, then numbers, then flags,
// and what only device-parameter columns need is a record of its own.
static_assert(PARM_REAL <= 0xFF && PARM_COMPLEX <= 0xFF && GRID_XLOG <= 0xFF);
struct dataDesc {
    char *name;          // an identifier of the engine's, or a copy when ownsName is set
    dataSpec *spec;      // a device-parameter column's; null for the others
    int outIndex;        // position in the engine's value vector; -1 for the reference
    unsigned char type;  // PARM_REAL or PARM_COMPLEX; 0 until a special column has a value
    unsigned char gtype; // grid type: 1 linear, 3 logarithmic
    bool regular;        // value from the engine's vector (else a device parameter)
    bool ownsName;
    bool outOfRange; // a value of the column was no finite number (reported once)
};

struct runDesc {
    JOB *analysis;
    CKTcircuit *circuit;
    char *name;
    char *type;
    int numData;
    int refIndex;
    dataDesc *data;
    bool writeOut;
    bool windowed;
    void *runPlot;
    FILE *fp;
    long pointPos;
    long pointCount;
    long pointEnd; // offset just past its last point in the raw data file; -1 unknown
    bool isComplex;
    int windowCount;
    int outOfRangeCount; // columns with a value that was no finite number
    double lastRef;      // the reference value of the last point written
};

extern IFfrontEnd vivizoinfo;

int OUTpBeginPlot(CKTcircuit *ckt, JOB *job, IFuid plotName, IFuid refName, int refType,
                  int numNames, IFuid *names, int dataType, IFplot *plot);
int OUTpData(IFplot plot, IFvalue *refValue, IFvalue *values);
int OUTendPlot(IFplot plot);
// Ends every run an analysis left open (one that failed after its first
// point, say) when the raw data file closes, so that the file holds whole
// plots with their true point counts; a later OUTendPlot of such a run does
// nothing.
void OUTfinishRuns();
// How many output runs analyses have begun in this process.
long OUTrunsBegun();
int OUTattributes(IFplot plot, IFuid column, int attribute, IFvalue *value);
int OUTstopnow();
// The error number of the failed write of results that stopped the
// circuit's run (0 when none did); the circuit forgets it when asked.
int OUTtakeStopFailure(CKTcircuit *ckt);
// Where the output stands, for the line of a run that was stopped: " in the
// plot NAME after N points (REF = VALUE)" for the plot begun last and not
// yet ended; with none open, " before the plot NAME" for the first plot a
// signal kept from beginning, else " after its analyses".
std::string OUTstopPlace();
void OUTerror(int flags, const char *format, IFuid *names);

// Raw data file writer.
void fileInit(runDesc *run);
void fileInit_pass2(runDesc *run);
void fileStartPoint(FILE *fp, long num);
void fileAddRealValue(FILE *fp, double value);
void fileEndPoint(FILE *fp);
void fileEnd(runDesc *run);

/* ---------------------------------------------------------------- save requests */

// What a save request names: a name as it stands (a column of any plot),
// the voltage of a node (v(x), or either node of v(a,b)) or the current of
// a branch (i(x), the name x#branch).
enum SaveKind : unsigned char { SAVE_NAME, SAVE_NODE, SAVE_BRANCH };

struct save_info {
    char *name;
    char *analysis;
    bool used;
    SaveKind kind;
};

void ft_dotsaves();
int ft_getSaves(save_info **saves);
wordlist *gettoks(const char *text);
void com_save(wordlist *wl);
void ft_freesaves();

/* ---------------------------------------------------------------- listing and messages */

// The message file's line for a file the run cannot open ("open the
// netlist", "write the raw data file"), with the system's reason.
void ft_perror(const char *what, const char *path, const char *why);
void ft_sperror(int code, const char *routine);
void init_rlimits();
int ft_cktcoms(bool terse);

/* ---------------------------------------------------------------- engine interface */

CKTcircuit *if_inpdeck(card *deck, INPtables **tab);
int if_option(CKTcircuit *ckt, const char *name, int type, void *value);
int ft_dorun(const char *file);
// Runs the task: 0 when it ran, 1 when it was paused, 2 when it failed,
// 3 when it stopped because its results could not be written, 4 when a
// signal ended it (ft_stop_signal).
int if_run(CKTcircuit *ckt, const char *what, wordlist *args, INPtables *tab);
int ft_getOutReq(FILE **fp, void **plot, const char *name, const char *title);
variable *if_getstat(CKTcircuit *ckt, const char *name);
char *if_errstring(int code);
// The text of the error code as one line's text: without its line end.
std::string if_errtext(int code);
// Where the run's failed analyses stopped, a line each; empty when none did.
// The current circuit keeps them.
const char *if_stopnotes();
// Adds a line (without its line end) to the current circuit's stop notes.
void if_addstopnote(const char *line);
void if_cktfree(CKTcircuit *ckt, INPtables *tab);

/* ---------------------------------------------------------------- the shell */

// Fixed answers in place of the interactive command front end.
int cp_evloop(const char *string);
int ft_bpcheck(runDesc *run, int iteration);

int GetFileWithNewExt(const char *path, char *result, size_t size, const char *ext);
void free_circuit(circ *list);

// Binds the front end: hands the layers below it the listing stream and the
// fatal exit (SPservices), then installs the devices and binds the engine
// with the front end's callback table (SIMinit with vivizoinfo and ft_sim).
int ft_init();

// The whole program for its argument vector (the netlist path, then the
// raw data file path; "amp1.net amp1.raw" without arguments): opens the
// listing and message files beside the netlist, runs the batch and closes
// them; the exit code, 1 whenever the run failed or could not start.
int simana_main(int argc, const char *const *argv);

// Counts the message; false once it came more often than the bound, when
// it is no longer written.
bool ft_message_allowed(const char *message);
// Writes, for every message counted past the bound, how many more came;
// then forgets the counts.
void ft_message_summary(FILE *out);

// Opens a text file for writing whose line feeds are written as CR LF. A
// path that is no file (a folder, a FIFO) is refused without waiting; null
// then, with *why (when given) set to the reason.
FILE *ft_fopen_text(const char *path, const char *mode, const char **why = nullptr);
// Opens the run's own files at the paths for writing as one set
// (ft_open_set), each a text stream as ft_fopen_text makes; a file that
// cannot be had gets null, and whys[i] says why. The folder another program
// kept locked, where none was taken (null otherwise).
const char *ft_fopen_text_set(int count, const char *const paths[], FILE *streams[],
                              const char *whys[], int deferred = -1);
// Notes errno as the reason a write, seek or flush on the stream failed,
// unless an earlier failure is noted already.
void ft_stream_failed(FILE *stream);
// The error number of the stream's first failed write (0 while none has).
int ft_stream_error(FILE *stream);
// Puts what a stream that ft_fopen_text opened holds so far on the disk, as
// far as the system takes it; a failure is noted as ft_stream_failed does.
// Any other stream is left as it is.
void ft_flush_text(FILE *stream);
// The file below a stream that ft_fopen_text opened, which takes text whose
// lines already end in CR LF (the stream writes nothing ahead of it); null
// for any other stream.
FILE *ft_crlf_file(FILE *stream);
// Says on standard error that the file (the "raw data file", say) cannot
// be written, and why.
void ft_write_failed(const char *what, const char *path, const char *why);
// Closes a stream, saying on standard error why the file was not written
// whole (a write, flush or close that failed on it); false then. error, when
// given, gets the failure's error number (0 for none).
bool ft_close_output(FILE *stream, const char *what, const char *path, int *error = nullptr);
// A run that ran out of memory: the raw data file being written is taken
// away (its header would count points it does not hold), the message file
// gets "Fatal error: Out of Memory", with what could not be had when detail
// is given, and standard error says the run ran out of memory, with the
// detail. Takes no memory of its own.
void ft_out_of_memory(const char *detail);
// Closes and takes away the raw data file the run is writing, if any.
void ft_drop_raw_output();
// The raw data file the run took with its set before it read its netlist
// (null, with why, where it could not be had): the run command writes its
// plots into it rather than opening the name again, and gives why as its
// reason where there is none.
void ft_take_raw_output(FILE *stream, const char *name, const char *why);
// Closes a raw data file taken with the set that the run command never
// used (the netlist could not be read, a signal stopped the run before its
// analyses): an empty one (a new file of the run's own) goes, one that
// still holds what an earlier run left stays as it was.
void ft_release_raw_output();
// Takes away a file that was not written whole: a file is emptied and
// removed, and the file a link names is emptied (the link stays); a device such as /dev/full
// stays as it is, and so does a file another run put at the name since
// (ft_owns_name). Nothing is said: the failure has been. It makes only calls
// a signal handler may make.
void ft_drop_cut_file(const char *name);
// Takes away the file at name as ft_drop_cut_file does where the open file
// fd is a regular file that holds nothing (a raw data file the run took and
// never wrote). It makes only calls a signal handler may make.
void ft_drop_empty_file(const char *name, int fd);

/* ---------------------------------------------------------------- the run's own files
 * (ownfile.cpp) */

// Opens the run's own file at path for writing (as inp_openfile does) and
// notes which file it is. A regular file is locked for as long as the run
// holds it open, and emptied only once it is locked: a file there that
// another run still holds (a run that is stopped, say, its editor gone, or
// one started at the same moment) stays that run's, and the name gets a new
// empty file with its permission bits, locked before it has the name. So
// does a file whose lock cannot be taken at all (a file system without
// locks), as whether a run still writes it cannot be told. Where no such
// file can be put at the name the open is refused, *why saying why. A
// device such as /dev/null is shared and neither locked nor emptied.
// ft_fopen_text opens its files for writing this way.
FILE *ft_open_own(const char *path, const char *mode, const char **why);
// Opens the run's own files at the paths (its raw data, listing and message
// files) for writing as one set, as ft_open_own opens one, with the folders
// of the names locked meanwhile (runset.h): the set is taken whole, every
// regular file there locked and only then emptied, or, where any of them
// is held by a run still alive or cannot be judged (a file system without
// locks), every name gets a new file of this run's own. Never does the run
// take some of the names while another holds the rest. files[i] is null
// where a file cannot be had, whys[i] saying why.
// The file at index deferred (none: -1) is locked but not emptied: its user
// empties it once it writes it (the raw data file, which a run refused as
// its netlist is read leaves as it was).
// Where another program keeps the lock of a folder of the names past the
// wait (some 20 seconds on the clock), nothing is taken: every files[i] is
// null, and the folder is returned (null otherwise).
const char *ft_open_set(int count, const char *const paths[], const char *mode, FILE *files[],
                        const char *whys[], int deferred = -1);
// Locks the folders of the names as ft_open_set does, waiting some 20
// seconds on the clock for a folder another program holds (runset.h).
struct RunSetFolders;
void ft_lock_folders(const char *const paths[], int count, RunSetFolders *folders);
// Whether the file at path is still the one the run opened there, not one
// another run put in its place; true for a name the run did not open. It
// makes only calls a signal handler may make.
bool ft_owns_name(const char *path);
// The run took away the file it opened at path itself (ft_drop_cut_file):
// the name is not one a newer run took from it.
void ft_note_dropped(const char *path);
// Whether a newer run took the name of a file the run opened there: the
// file at path is another than the run's, and the run did not take its own
// away itself.
bool ft_lost_name(const char *path);
// Reasons on standard error. Writes "simana: " and the text as one line
// there; every reason the program gives goes this way. Only the first is
// written: a run says one line, and what fails after it follows from it.
void ft_say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Whether the program has said anything on standard error yet.
bool ft_said();
// Writes every control byte of the stream's text but tabs and line feeds
// as '_' from now on, as the netlist's names are shown to a terminal.
void ft_mask_control_bytes(FILE *stream);

/* ---------------------------------------------------------------- signals (signals.cpp) */

// Makes SIGINT, SIGHUP, SIGTERM, SIGXCPU and a SIGPIPE sent by another
// process end the run as a run that stops: the pause test stops it at its
// next point and its files close whole (ft_stop_signal says which signal
// came). A SIGPIPE the program raises itself, writing to a pipe nobody
// reads, only fails that write, and the SIGXCPU the system sends again
// every second past a limit on CPU time is taken once. A run that comes to
// no point where it can stop within a few seconds of the signal, or gets a
// second one of another kind (the same signal again is the same request),
// ends there: its raw data file is cut after its last whole point, the
// message and listing files get the reason on a line of their own as their
// last line, and the exit code is 128 plus the signal's number.
void ft_catch_signals();
// The signal that asked the run to end, 0 while none has.
int ft_stop_signal();
// "SIGTERM" and the like, for the signals above.
const char *ft_signal_name(int sig);
// Why the signal came, as the run's files add it after where the run
// stopped: "; the program that started it had ended" when the process that
// started the run had ended by then (the signal the system sends the run
// when its editor ends), else "".
const char *ft_signal_cause();
// The listing and message streams (ft_fopen_text's) the last resort writes
// its reason to; null for none.
void ft_signal_files(FILE *listing, FILE *messages);
// The raw data file the run is writing (its name and the descriptor of the
// file below its stream), which the last resort cuts after its last whole
// point; null while there is none.
void ft_signal_rawfile(const char *path, int fd = -1);
// The raw data file the run took with its set and has not begun to write
// (its name and the descriptor of the file below its stream), which the
// last resort removes where it is empty; null once it is written or let go.
void ft_signal_raw_taken(const char *path, int fd = -1);
// The plot the run writes into the raw data file: the offset it begins at
// and the offset of its count of points (-1 while its header up to there
// is not on the disk); start -1 once the plot is ended and on the disk.
void ft_signal_plot(long start, long countAt);
// A point of that plot handed whole to the file: the offset just past it
// and the count of points up to it, which the last resort cuts the file
// after, and counts, when the disk holds it. True when the marks kept are
// full: the file's buffered bytes go to the disk now, and then
// ft_signal_points_on_disk says so.
bool ft_signal_point(long end, long count);
void ft_signal_points_on_disk();
// Holds the stop signals off (true) and lets them in again (false): a line
// on standard error and the note that it is said go together.
void ft_signals_held(bool held);
// The run came to where it ends: the point where it stopped for the
// signal, with the reason it gives there (the message file, standard error
// and the listing are to have it), or, with none, the end of its analyses. The
// deadline is off: a signal from now on lets the run write its files to
// their end, and a second one's last resort gives the reason kept.
void ft_signal_settled(const char *reason);
// The run's files are about to be closed: the run is settled, and the last
// resort has nothing left to do but end the process.
void ft_signal_done();
// The lines of a run a signal ended: the message file's error, standard
// error's line and the listing's note (place says where it stopped, as
// OUTstopPlace gives it, the raw data file holding those points whole by
// now). The run is settled (ft_signal_settled) with that reason before any
// of them is written, and what the listing and message files hold goes to
// the disk before standard error's line.
void ft_stopped_by_signal(const char *place);

#ifdef PKG_FAULTS
// Holds the run until a byte can be read from the FIFO at that path (a
// test's hold, see SimFaultTable; none: goes on at once), or a signal asks
// the run to end: the run then goes on to stop as it would have stopped at
// this moment, and a run a signal asked to end before is not held.
void ft_fault_hold(const char *fifo);
#endif

// A double as "%.15e" with an exponent of at least three digits.
void ft_format_real(char *buf, size_t size, double value);
