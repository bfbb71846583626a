// Netlist input: cards and decks, reading, subcircuit expansion, the
// parser's tables, models and card readers.
#pragma once

#include <cstdio>

/* ---------------------------------------------------------------- cards */

// One card of a deck: a logical netlist line.
struct card {
    int li_linenum;     // line number used in messages
    char *li_line;      // the card's text, owned
    char *li_error;     // attached error texts joined by newlines, or null
    card *li_next;      // next card of the deck
    card *li_actual;    // physical lines of a joined card, or null
};

card *card_new(int linenum, char *text);  // takes ownership of text
void free_deck(card *deck);
card *inp_deckcopy(const card *deck);

/* ---------------------------------------------------------------- reading */

char *readline(FILE *fp);
FILE *inp_pathopen(const char *name, const char *mode);
void inp_readall(FILE *fp, card **data);
void inp_casefix(char *text);
constexpr int INP_INCLUDE_DEPTH = 32;  // deepest nesting of .include files

/* ---------------------------------------------------------------- subcircuits */

card *inp_subcktexpand(card *deck);
int inp_numnodes(char c);
constexpr int SUBCKT_MAX_PASSES = 22;

/* ---------------------------------------------------------------- parser */

#include "simif.h"

struct INPtab {
    char *t_ent;
    INPtab *t_next;
};

struct INPnTab {
    char *t_ent;
    CKTnode *t_node;
    INPnTab *t_next;
};

// A circuit's name table and node table; every name is stored once.
struct INPtables {
    INPtab **INPsymtab;
    INPnTab **INPtermsymtab;
    int INPsize;
    int INPtermsize;
    GENmodel *defmod[26];  // default model per element letter a..z
};

// The simulator descriptor the parser builds circuits through; the front
// end sets it when it binds the engine (SIMinit).
extern IFsimulator *ft_sim;

struct INPmodel {
    IFuid INPmodName;
    int INPmodType;
    INPmodel *INPnextModel;
    bool INPmodUsed;
    bool INPmodRefused;     // its values were refused: elements get the default
    card *INPmodLine;
    GENmodel *INPmodfast;
};

extern INPmodel *modtab;

// Identifiers and tables.
INPtables *INPtabInit(int numlines);
int INPinsert(char **token, INPtables *tab);
int INPtermInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node);
int INPgndInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node);
int INPmkTerm(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node);
int INPremove(char *token, INPtables *tab);
int INPremTerm(char *token, INPtables *tab);
void INPtabEnd(INPtables *tab, bool freenames);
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
int INPgetStr(char **line, char **token, int gobble);
double INPevaluate(char **line, int *error, int gobble);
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
char *INPdomodel(CKTcircuit *ckt, card *image, INPtables *tab);
char *INPfindLev(char *line, int *level);
int INPmakeMod(char *token, int type, card *line);
int INPlookMod(const char *name);
int INPtypelook(const char *type);
char *INPgetMod(CKTcircuit *ckt, char *name, INPmodel **model, INPtables *tab);

// Reads an element card with the reader of its card shape, found by its
// first letter among the installed device types (inp2elem.cpp); false when
// no built type has that letter or its shape has no reader, so that the card
// is an unknown device type. gnode is the circuit's ground node.
bool INPelement(CKTcircuit *ckt, INPtables *tab, card *current, CKTnode *gnode);
