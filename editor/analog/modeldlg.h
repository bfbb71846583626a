// Model selection and editing dialogs: the models of the library that suit
// the selected device, given to it, deleted or edited, and the library
// rewritten with one model replaced or removed.
#pragma once

#include "model/winapi.h"

#include <cstdio>
#include <string>
#include <vector>

struct CardWords;

// The prefix letter followed by the chosen name: the name in the library.
std::string FullModelName();

int BLD_SelectEditModelDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_EditModelDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

// Fills the selection list from the library: 0, msgTakesNoModel (the selected device
// takes no model) or msgNoModelLibrary (no library).
int UpdateModelSelection(HWND dialog);
// The library a rewrite left as it was, and why in words.
struct ModelLibraryKept {
    std::string library, reason;
};
// Rewrites the model library with the named model replaced by text (its
// lines ended by "\n"), or deleted when text is null, from the library as it
// is at the time and under its lock (FSLockFile), so that a rewrite by
// another program is neither lost nor loses this one: 0, msgDefaultModelKept (deleting the
// default model), msgNoModelLibrary (no library), msgModelNotFound (no such
// model to delete), msgModelLibraryKept (the library could not be replaced, or its lock stayed
// another program's; it is kept, and
// *kept, when given, names it and says why; see ShowModelProblem) or kModelLibraryLeft (the
// library is read-only, the user was told and saved it under no other name). A read-only
// library saved under another name becomes the model library.
int UpdateModelData(const std::string &fullName, const char *text,
                    ModelLibraryKept *kept = nullptr);
// Shows a problem UpdateModelData gave in a box; msgModelLibraryKept names the library and the
// reason it could not be rewritten, as kept holds them.
void ShowModelProblem(int problem, const ModelLibraryKept &kept = {});
constexpr int kModelLibraryLeft = -1;

/* ---------------------------------------------------------------------------
 * The rules of the dialogs, apart from their windows
 * ------------------------------------------------------------------------- */

// The list entries of a library for a device: names (less their prefix
// letter) of the keyword's cards that suit the prefix and polarity, each
// with a tab and its "*" description when it has one.
std::vector<std::string> ModelEntries(FILE *library, const char *keyword, char prefix,
                                      char polarity, bool zenerDevice);
// A model name the editor can save: 1 to 7 letters and digits; 0 when good,
// else the message (msgBadModelName, or msgDefaultModelFixed for the name DEFAULT).
int CheckModelName(const std::string &name);
// The model's text from the editor's rows: the "*" description line, the
// header and the parameters present or changed (those read from the card and
// not changed since as they stood there), then the parameters the table does
// not know, continued on "+ " lines.
std::string ModelText(const std::string &description, const std::string &header,
                      const std::vector<std::string> &rows, const CardWords &read);
