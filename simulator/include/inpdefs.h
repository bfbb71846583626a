// Netlist input: cards and decks, reading, subcircuit expansion, the
// parser's tables, models and card readers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

/* ---------------------------------------------------------------- cards */

// One card of a deck: a logical netlist line.
struct card {
    int li_linenum;  // line number used in messages
    char *li_line;   // the card's text, owned
    char *li_error;  // attached error texts joined by newlines, or null
    card *li_next;   // next card of the deck
    card *li_actual; // physical lines of a joined card, or null
};

card *card_new(int linenum, char *text); // takes ownership of text
void free_deck(card *deck);
card *inp_deckcopy(const card *deck);

/* ---------------------------------------------------------------- reading */

// What one reading of a netlist and its include files, and the expansion
// of its subcircuits, may take; beyond any of these the reading or the
// expansion stops with one message and yields no deck.
struct INPlimits {
    long maxLine = 16L << 20;   // characters in one line
    long maxBytes = 256L << 20; // bytes of the netlist and all its include files
    long maxLines = 5000000;    // non-empty lines of them all
    int maxFiles = 10000;       // include files opened
    int maxDepth = 32;          // nesting of include files
    long maxCards = 5000000;    // cards that subcircuit calls may make
};
extern INPlimits inp_limits;

void inp_readall(FILE *fp, card **data);
// Reads the netlist named `name` (for messages) from fp into *data; false
// when a limit or a file that is not plain text stopped the reading, with
// its message written and *data null.
bool inp_readfile(FILE *fp, const char *name, card **data);
// Opens a path where a regular file is needed, for reading ("r") or for
// writing ("w": made, or emptied once it is known to be a file; a device
// such as /dev/null also takes what is written), without ever blocking: a
// FIFO is refused at once and never waits for a reader or a writer. Null,
// with *why set to the reason ("is a directory", "is a FIFO, not a file",
// the system's text), when the path cannot be used. With empty false a file
// opened to be written keeps what it holds: the caller empties it once it
// holds the file.
FILE *inp_openfile(const char *path, const char *mode, const char **why, bool empty = true);
// Why a path that is there cannot be read as a file (a folder, a device, a
// FIFO), or null: for a regular file, and for a path that is not there.
const char *inp_notafile(const char *path);
void inp_casefix(char *text);
// The byte as the run's files and standard error show it: '_' for a control
// byte (below 32, and 127), which a terminal would act on; white space
// (tab to carriage return) stays where `keepBlanks` asks.
char inp_shown(char c, bool keepBlanks);

// Why the last reading stopped (the message it wrote), or "" when it read
// the whole netlist.
const char *inp_stopreason();

// Where a path leads: the file's device and inode where it exists, else its
// folder's and its name in that folder (a link to a file still to be made
// leads to where that file will be), so that two spellings of one file, or
// a link and its file, compare equal.
struct INPfileId {
    bool known = false;  // the file or its folder was found
    bool device = false; // a character device
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    std::string name; // the name in the folder, for a file still to be made
};
INPfileId inp_fileid(const std::string &path);
// True when both lead to one file; a device (/dev/null) takes any number of
// writers and is never one file with another path.
bool inp_samefile(const INPfileId &a, const INPfileId &b);

// The files the run writes (its listing, message and raw data files), set
// by the program before the netlist is read: an include request that names
// one of them stops the reading, for it would read what an earlier run left
// there, or what this run has just emptied, and the run then overwrites it.
struct INPoutput {
    const char *what; // "listing file", "message file", "raw data file"
    std::string path;
};
extern std::vector<INPoutput> inp_outputs;

/* ---------------------------------------------------------------- subcircuits */

card *inp_subcktexpand(card *deck);
int inp_numnodes(char c);
constexpr int SUBCKT_MAX_PASSES = 22;   // deepest nesting of subcircuit calls
constexpr int SUBCKT_MAX_NESTING = 100; // deepest nesting of definitions in definitions

/* ---------------------------------------------------------------- parser */

#include "simif.h"
#include "recpool.h"

struct INPnTab {
    char *t_ent;
    CKTnode *t_node;
    INPnTab *t_next;
};

// A circuit's name table and node table; every name is stored once. The
// name table is an open table of the names, probed linearly and kept at most
// half full; the node table chains its entries. The entries and the names
// live in blocks of the tables, released together when the tables end.
struct INPtables {
    char **INPnames; // a power of two of slots, each a name or null
    std::size_t INPnameSlots;
    std::size_t INPnameCount;
    INPnTab **INPtermsymtab;
    int INPtermsize;
    GENmodel *defmod[26];  // default model per element letter a..z
    RecordPool INPrecords; // the entries and the names
};

// The simulator descriptor the parser builds circuits through; the front
// end sets it when it binds the engine (SIMinit).
extern IFsimulator *ft_sim;

struct INPmodel {
    IFuid INPmodName;
    int INPmodType;
    INPmodel *INPnextModel;
    bool INPmodUsed;
    bool INPmodRefused;   // its values were refused: elements get the default
    bool INPmodRedefined; // a later card defined the name again (warned once)
    card *INPmodLine;
    GENmodel *INPmodfast;
};

extern INPmodel *modtab;

// Identifiers and tables. Each insert takes the token it is given (freed,
// unless the insert fails) and leaves in *token the table's own copy of the
// name, which lives as long as the tables.
INPtables *INPtabInit(int numlines);
int INPinsert(char **token, INPtables *tab);
int INPtermInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node);
int INPgndInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node);
// The node a name of the node table stands for, or NULL; enters nothing.
CKTnode *INPfindTerm(const char *name, INPtables *tab);
int INPremove(char *token, INPtables *tab);
// Releases the tables with every entry and name in them.
void INPtabEnd(INPtables *tab);
int IFnewUid(CKTcircuit *ckt, IFuid *newuid, IFuid olduid, const char *suffix, int type,
             IFnode *nodedata);
int IFdelUid(CKTcircuit *ckt, IFuid uid, int type);

// Card passes and values.
void INPpas1(CKTcircuit *ckt, card *deck, INPtables *tab);
void INPpas2(CKTcircuit *ckt, card *deck, INPtables *tab, TSKtask *task);
IFvalue *INPgetValue(CKTcircuit *ckt, char **line, int type, INPtables *tab);
char *INPerror(int type);
int INPaName(const char *parm, IFvalue *val, CKTcircuit *ckt, int *dev, char *devnam,
             GENinstance **fast, IFsimulator *sim, int *dataType, IFvalue *selector);
void INPkillMods();
void free_value_lists();
char *SPerror(int type);

// Tokens, numbers and parameters.
int INPgetTok(char **line, char **token, int gobble);
int INPgetUTok(char **line, char **token, int gobble);
// True when the next token of the card is a keyword: a word that an "="
// follows (blanks between them allowed), so "temp" in "temp=100".
bool INPkeywordNext(const char *line);
int INPgetStr(char **line, char **token, int gobble);
// A number; *error is 0, 1 for no number, or INP_NUMBER_RANGE for a number
// too large for a double ("1e999"), which reads as 0.0 and, with gobble,
// is passed over like any number.
double INPevaluate(char **line, int *error, int gobble);
constexpr int INP_NUMBER_RANGE = 2;
// The message for the first number too large for a double read since the
// last call ("number out of range: 1e999"), or null; the card passes attach
// it to the card that held the number.
char *INPrangeError();
// A number whose scale letter or word digits follow directly ("4k7",
// "1meg5"): the netlist's number rule reads it up to its scale (4000,
// 1e6) and ignores the digits, which were likely meant as its decimals.
struct INPscaleDigits {
    std::string text; // the number as written
    double value;     // the value read
};
// Those read since the last call, in the order read; the card passes warn
// of each, naming the card that held it.
std::vector<INPscaleDigits> INPscaleDigitsTaken();
// A number truncated toward zero to an integer, held within the integer
// range (a netlist may give any magnitude).
int INPtruncate(double value);
char *INPmkTemp(const char *string);
char *INPerrCat(char *a, char *b);
char *INPdevParse(char **line, CKTcircuit *ckt, int dev, GENinstance *fast, double *leading,
                  int *waslead, INPtables *tab);
int INPpName(const char *parm, IFvalue *val, CKTcircuit *ckt, int dev, GENinstance *fast);
int INPapName(CKTcircuit *ckt, int type, JOB *analPtr, const char *parmname, IFvalue *value);

// Dot cards and models.
int INP2dot(CKTcircuit *ckt, INPtables *tab, card *current, TSKtask *task, CKTnode *gnode);
// Sets the node values of the .ic and .nodeset cards read by the card pass.
void INPsetNodeValues(CKTcircuit *ckt, INPtables *tab);
char *INPdomodel(CKTcircuit *ckt, card *image, INPtables *tab);
int INPlookMod(const char *name);
char *INPgetMod(CKTcircuit *ckt, char *name, INPmodel **model, INPtables *tab);

// Reads an element card with the reader of its card shape, found by its
// first letter among the installed device types (inp2elem.cpp); false when
// no built type has that letter or its shape has no reader, so that the card
// is an unknown device type. gnode is the circuit's ground node.
bool INPelement(CKTcircuit *ckt, INPtables *tab, card *current, CKTnode *gnode);
