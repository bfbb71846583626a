// Model and subcircuit text libraries: opening and checking them, finding a
// .MODEL or .SUBCKT block by name, the line that ends a subcircuit, and the
// model library rewritten with one model replaced or removed.
#pragma once

#include "model/fileio.h"

#include <cstdio>
#include <string>

// Reads the next line whole, with its line end as it stands in the file;
// false at the end of the stream.
bool ReadTextLine(FILE *stream, std::string &line);
// Text with white space (line ends too) removed at both ends.
std::string TrimmedText(const std::string &text);

// Writes a line by its length, NUL bytes and all; false when the write
// failed.
bool WriteTextLine(FILE *stream, const std::string &line);

// The longest line of a model or subcircuit library the editor reads: a
// longer one is more than its dialogs can show, and the file is refused.
constexpr size_t kModelLineLimit = 16384;

enum ModelFileCheck { mfValid, mfInvalid, mfLongLine };
// Reads the stream through: mfValid (the stream rewound) when some line
// begins with ".MODEL " and no line is longer than kModelLineLimit.
ModelFileCheck CheckModelFile(FILE *stream);
// True when the library checks valid (the stream is rewound); false
// otherwise (the stream has been closed).
bool ValidModelFile(FILE *stream);
// Asks, after the model library (ModelLib) was found missing, not valid or
// holding a line too long (problem: msgModelFileMissing, msgBadModelFile or
// msgLongLine), whether the user will choose another; true with the one
// chosen in ModelLib.
bool ChooseAnotherModelLib(int problem);
// The model library (ModelLib) open at its start, or null when it is missing
// or not valid and the user does not choose another.
FILE *OpenModelLib();
// The subcircuit file name made from a library device's name ("OPAMP.SUB");
// "*.SUB" when the name has no letter or digit.
std::string SubCircuitFileName(const char *deviceName);
// The subcircuit library of a library device (SubCircuitLib) open at its
// start, or null.
FILE *OpenSubCircuitLib(const char *deviceName);
// Reads on to the first dot card whose second word is name: true with the
// card in line and the line before it in description; false at the end of the
// stream. With a copy stream, every line passed over is written to it except
// the found block's "*" description.
bool FindModel(FILE *stream, FILE *copy, std::string &line, std::string &description,
               const char *name);
// True when the line is ".ENDS" (any case, then blanks) and the subcircuit's
// name (any case).
bool EndOfSubCkt(const std::string &line, const char *name);

/* ---------------------------------------------------------------------------
 * Rewriting the model library
 * ------------------------------------------------------------------------- */

// What a rewrite of the model library came to (LibraryRewrite). problem is 0
// when the library was replaced, else the message that says why:
// msgDefaultModelKept (deleting the default model), msgModelFileMissing,
// msgBadModelFile or msgLongLine (the library is missing, not valid or holds
// a line too long: library names it, and the user may choose another,
// ChooseAnotherModelLib), msgNoModelLibrary (the library could not be read),
// msgModelNotFound (no such model to delete), msgModelLibraryKept (the
// library could not be replaced, or its lock stayed another program's: it
// is kept, library names it and reason says why), or a refusal of the
// library's own state, msgModelLibraryReadOnly or msgModelLibraryNotReplaced
// (library names it, reason is why, and bytes holds the library as
// rewritten, which may be saved under another name: SaveModelLibraryAs).
struct ModelLibraryRewrite : LibraryRewrite {
    std::string bytes;
};
// Whether a rewrite's problem is a refusal of the library's own state, after
// which the library may be saved under another name.
bool ModelLibraryRefused(const ModelLibraryRewrite &rewrite);
// Whether a rewrite found the library missing or not valid, after which the
// user may choose another (ChooseAnotherModelLib).
bool ModelLibraryUnusable(const ModelLibraryRewrite &rewrite);
// Rewrites the model library at library with the named model replaced by
// text (its lines ended by "\n"), or deleted when text is null, from the
// library as it is at the time and under its lock (FSLockFile), so that a
// rewrite by another program is neither lost nor loses this one.
ModelLibraryRewrite RewriteModelLibrary(const char *library, const std::string &fullName,
                                        const char *text);
// Saves the library a refused rewrite made (its bytes) whole as the file
// other names, under that file's lock, which then becomes the model library
// (Files.ModelLib): problem 0, a refusal of that file's own state (bytes
// kept, for yet another name) or msgModelLibraryKept naming it.
ModelLibraryRewrite SaveModelLibraryAs(const std::string &bytes, const FileReply &other);
