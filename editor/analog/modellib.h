// Model and subcircuit text libraries: opening and checking them, finding a
// .MODEL or .SUBCKT block by name, and the line that ends a subcircuit.
#pragma once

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
