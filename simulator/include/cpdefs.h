// Command layer: word lists, the word lexer, typed variables and numbers.
// Shared by the simulator and the editor's raw file reader; no engine types.
#pragma once

#include <cstdio>

/* ---------------------------------------------------------------- streams */

extern FILE *cp_in;  // command input; bound to standard input, never read in a batch run
extern FILE *cp_out; // the listing stream
extern FILE *cp_err; // the message stream
extern FILE *cp_curin;
extern FILE *cp_curout;
extern FILE *cp_curerr;
extern FILE *cp_inp_cur; // the lexer's input stream when no text is given
extern char cp_hash;     // comment character "#"

// The stream messages go to: cp_err when bound, else standard error.
FILE *cp_errstream();
FILE *cp_outstream();

/* ---------------------------------------------------------------- messages */

// A message line of the message stream: "Error: ", "Warning: " and the like,
// then the text. Errors and messages without such a word are kept as they
// are written, as the reasons a failed run gives (cp_firstReason); warnings
// and notes are written directly and kept by no one.

// The most a reason keeps of its line, the severity word included.
constexpr size_t CP_MESSAGE_LINE = 1024;
// Writes "Error: " and the text as a line of the message stream.
void cp_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text, without a severity word, as a line of the message stream.
void cp_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Keeps a line that was written otherwise: its severity word as written
// ("Fatal error: ", "" for none) and the text after it. Only the first line
// of the text counts, cut to CP_MESSAGE_LINE with the word and less the
// carriage returns and blanks that end it. An error whose text is empty is
// kept as a message.
void cp_keepReason(const char *word, const char *text, bool error);
// Keeps an error's reason as it is given (the first line of it, cut to
// CP_MESSAGE_LINE): a card error's, which its writer words itself.
void cp_keepError(const char *reason);
// The length of text's first line within room bytes, less the carriage
// returns and blanks that end it.
size_t cp_lineLength(const char *text, size_t room);
// Why the run failed, by what its messages said: the first error kept, else
// the first message without a severity word, else "".
const char *cp_firstReason();

/* ---------------------------------------------------------------- memory */

// Zero-filled block; a failed allocation throws std::bad_alloc, as new does
// (callers never see null for a non-zero size).
void *cp_alloc(size_t size);
char *cp_copy(const char *text);
void cp_free(void *block);

/* ---------------------------------------------------------------- words */

struct wordlist {
    char *wl_word; // owned by the node; null for the empty line
    wordlist *wl_next;
    wordlist *wl_prev;
};

// Eighth bit of a character that was quoted in the input.
constexpr int CP_QUOTE_BIT = 0x80;
constexpr int CP_QUOTE_NEXT = 22; // control character that quotes the next one
constexpr int CP_WORD_MAX = 511;  // longest word and raw line the lexer keeps

wordlist *cp_lexer(const char *text);
wordlist *wl_new(const char *word); // one node holding a copy of the word
void wl_free(wordlist *list);
wordlist *wl_append(wordlist *list, wordlist *list2);
wordlist *wl_reverse(wordlist *list);
char *wl_flatten(const wordlist *list);
void wl_print(const wordlist *list, FILE *stream);
char *cp_unquote(const char *word);

/* ---------------------------------------------------------------- variables */

enum cp_vartype : char {
    VT_BOOL = 1,
    VT_NUM = 2,
    VT_REAL = 3,
    VT_STRING = 4,
    VT_LIST = 5,
};

struct variable {
    char va_type;
    char *va_name;
    union {
        int vV_bool;
        int vV_num;
        double vV_real;
        char *vV_string;
        variable *vV_list;
    } va_V;
    variable *va_next;
};
#define va_bool va_V.vV_bool
#define va_num va_V.vV_num
#define va_real va_V.vV_real
#define va_string va_V.vV_string
#define va_vlist va_V.vV_list

// The global variable list that cp_getvar searches by name ("printinfo",
// "filetype", ...); nothing adds to it, so every such lookup finds nothing
// and its caller keeps its own default.
extern variable *variables;

variable *cp_setparse(const wordlist *words);
wordlist *cp_varwl(const variable *var);
int cp_getvar(const char *name, int type, void *value);
void free_variables(variable *list);

/* ---------------------------------------------------------------- numbers */

double *ft_numparse(char **position, bool whole);
double pow10(int n);
