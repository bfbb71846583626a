// Model selection and editing dialogs: the models of the library that suit
// the selected device, given to it, deleted or edited, what the library's
// rewrite came to shown, and a library refused offered another name.
#pragma once

#include "analog/modellib.h"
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
// The model editor's save and the selection's Delete: the model library
// rewritten with the named model replaced by text or deleted when text is
// null (RewriteModelLibrary). A library missing or not valid is asked about
// once the rewrite let its lock go: the user may choose another, which is
// rewritten in its turn. A library that may not be replaced as it
// stands is not: the user is told why and offered to save it under another
// name (SaveModelLibraryAs), which then becomes the model library. The
// rewrite's result, or problem kModelLibraryLeft when the user saved it
// under no other name.
ModelLibraryRewrite ChangeModelLibrary(const std::string &fullName, const char *text);
constexpr int kModelLibraryLeft = -1;
// Shows the problem of a rewrite in a box; msgModelLibraryKept names the
// library and the reason it could not be rewritten.
void ShowModelProblem(const ModelLibraryRewrite &rewrite);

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
