// Raw data file reader: the plots and data vectors of a simulator run read
// back from its raw file, text or binary, one or many plots per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

struct wordlist;
struct variable;
struct plot;

// Flags of a data vector.
enum : int {
    VF_REAL = 0x01,
    VF_COMPLEX = 0x02,
    VF_MINGIVEN = 0x20,
    VF_MAXGIVEN = 0x40,
    VF_PERMANENT = 0x80,
};

constexpr int MAXDIMS = 8;

struct complex {
    double cx_real;
    double cx_imag;
};

// One column of a plot. Counts and lengths are 32-bit, so long runs fit.
struct dvec {
    char *v_name;        // a name that begins with a digit reads V(3) and the like
    int v_type;          // vector type number (ft_typnum)
    int v_flags;         // VF_ bits
    double *v_realdata;  // v_length values of a real vector
    complex *v_compdata; // v_length values of a complex vector
    double v_minsignal, v_maxsignal;
    int v_gridtype, v_plottype;
    int32_t v_length; // points read: the plot's points, or fewer after dims=
    int32_t v_rlength, v_outindex;
    int v_linestyle, v_color;
    char *v_defcolor;
    int v_numdims;
    int32_t v_dims[MAXDIMS];
    plot *v_plot;
    dvec *v_next;
    dvec *v_link2;
    dvec *v_scale; // the vector named by scale=, or null
};

// The analysis a plot holds.
enum PlotKind : int {
    pkOther,
    pkOperatingPoint,
    pkDcSweep,
    pkAcSweep,
    pkTransient,
};

// One plot of the file.
struct plot {
    char *pl_title;
    char *pl_date;
    char *pl_name;    // "Transient Analysis" and the like, as the file has it
    PlotKind pl_kind; // told by the name when the plot is read
    char *pl_typename;
    dvec *pl_dvecs; // in file order
    dvec *pl_scale; // the first vector, the reference column
    plot *pl_next;  // the plot read before this one
    wordlist *pl_commands;
    variable *pl_env; // the plot's Option: variables
    char *pl_ccom;
    int pl_written, pl_ndims;
};

// How the last raw_read went; where several apply, the last of them.
enum RawReadStatus {
    rawComplete,    // read as it stands
    rawJunkAfter,   // whole plots, then bytes that begin no plot, left unread
    rawDamaged,     // an error was written to the error stream
    rawHeaderCut,   // the file ends inside a plot's header; that plot is left out
    rawUnfinished,  // a plot counts no points, yet points follow: the run that
                    // writes the file is still at it, or left it so; nothing
                    // was returned
    rawOutOfMemory, // memory ran out; nothing was returned
    rawStopped,     // a termination signal ended the read; nothing was returned
};

// Reads a raw file: the last plot of the file first, each linked to the one
// before it; null when the file cannot be opened, holds no plot, or is
// refused. Warnings and errors go to the command layer's error stream. Each
// plot is read as its header declares it; after a plot's values, what
// follows must begin another plot (white space aside), and the first bytes
// that do not end the reading there, the plots before them kept. A plot
// whose header the file ends in, or that such bytes break off, is left out.
// A termination signal (plat_termination_signal) ends the reading at once.
// A file that a run is still writing gives nothing: the simulator holds it
// locked meanwhile, and counts a plot's points when the plot ends (0 till
// then), so a plot that counts none with points after it is unfinished.
plot *raw_read(const char *path);
// Parses a dimension list ("2,3" or "[2][3]"): 0 and the dimensions when it
// is valid; 1 for a syntax error and 2 for more than MAXDIMS dimensions, the
// count then 0. A null text is an empty list.
int atodims(const char *text, int32_t *dims, int *count);
// The kind of analysis a plot of this name holds (any case).
PlotKind PlotKindOfName(const char *name);
// Frees a plot list with everything it holds.
void FreePlots(plot *list);

// The reader's state.
struct RawReadState {
    RawReadStatus RawStatus = rawComplete; // how the last raw_read went
};
extern RawReadState RawRead;
