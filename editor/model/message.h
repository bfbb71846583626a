// Messages and shared routines: string-table messages in message boxes, the
// question whether Save needs a name and the circuit statistics.
#pragma once

#include "model/readmsgs.h"
#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

// One value put into a message: a number or a text.
struct MsgArg {
    enum Kind { none, number, text } kind = none;
    long n = 0;
    const char *s = nullptr;
    MsgArg() = default;
    MsgArg(int v) : kind(number), n(v) {}
    MsgArg(long v) : kind(number), n(v) {}
    MsgArg(const char *v) : kind(text), s(v) {}
};

// Formats a message text with up to two values, taken in order by its
// conversions; a value of the wrong kind gives 0 or an empty text.
std::string FormatMessageText(const char *format, MsgArg a = {}, MsgArg b = {});
// The caption and text of string-table message id, formatted.
std::string MessageText(int id, MsgArg a = {}, MsgArg b = {});

// The window a message box asked for over window goes over: window, or the
// window the user works in above it. The editor's routines run for its
// modal dialogs too, while the window they would put a box over waits under
// one, disabled by it (its top window is): the box then goes over that
// dialog, the active window, which it disables until the answer and gives
// the activation back to; else clicks on the dialog would go on under the
// box. Every box the editor shows goes over the window this gives.
HWND MessageOwner(HWND window);

// The message boxes below are the window layer's (MessageBox).
// String-table message id, formatted, in a box over the frame window (see
// MessageOwner), under the message's caption; a box captioned "ERROR" beeps
// first. The button chosen.
int DisplayMessage(int id, UINT style, MsgArg a = {}, MsgArg b = {});
// The same for message id with the texts of the messages a routine met
// below it, so that a failure and its reasons are one box.
int DisplayMessageWith(int id, UINT style, const ReadMessages &met);
// A warning message box over the frame window (see MessageOwner).
int ShowWarning(const char *text, const char *caption = nullptr);
// The box of a change to the circuit's run files that another program kept
// out (BeginRunSetChange), naming the folder whose lock it holds; nothing
// for "" (the change was made, or the editor is ending).
void SayRunFolderLocked(const std::string &folder);
// Shows each message in turn: one with a caption in a box over owner (see
// MessageOwner), the others as warnings.
void ShowMessages(HWND owner, const ReadMessages &messages);
// True while Save must ask for a file name: the circuit has none of its own,
// or it is the file a load failed on.
bool SaveNeedsName();
// The text of a path refused as longer than a file reference holds: the path
// whole (when known), then the limit for kind ("a circuit's", "a file's").
std::string PathTooLongText(const char *path, const char *kind);
// Memory figures of the circuit; with a buffer also the statistics text.
int32_t CircuitInfo(char *buffer, int size);
