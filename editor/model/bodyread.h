// Reading one circuit body: what a ReadCircuit call keeps while it reads, shared
// by the body reader and by the expansion of macros from the macro library.
#pragma once

#include "model/cirfile.h"

#include <string>

// One call of ReadCircuit: its temporary lists and pending error.
struct BodyRead {
    ReadMessages *messages; // where the read's messages go, in order
    FileReply *macroLib;
    bool place;
    int16_t ref;
    int x, y, xOffset, yOffset;
    ObjListNode *objs = nullptr;
    WireListNode *wires = nullptr;
    TextNode *texts = nullptr;
    ObjListNode *objsTail = nullptr; // last record of objs
    bool openedLibrary = false;
    OSErr err = noErr;
    std::string text;         // a pending error text
    const char *invalid;      // the invalid-file text of the file being read
    bool outOfMemory = false; // the read stopped for want of memory

    bool failed() const { return err != noErr || !text.empty(); }
    // Stops the read for want of memory: what could not be had.
    void lackMemory(const char *what)
    {
        text = what;
        outOfMemory = true;
    }
};

// The error text of a read that ran out of memory where no allocation of
// its own names what could not be had.
extern const char *const kNoMemoryToRead;

// CheckRoom for the body reader: bytes that run past the end of a circuit
// file read as the file ending early (eofErr); in the macro library they
// break its format (badFormatErr).
OSErr RoomFor(int16_t refNum, int64_t bytes);

// A nested read failed and has added its message already.
constexpr OSErr kReportedErr = -101;

template <typename Node> Node *ListTail(Node *head)
{
    Node *last = head;
    while (last->next != head)
        last = last->next;
    return last;
}

// Opens the macro library for this read when no outer read has, finds the
// macro's body in it and moves to the body; false with b.text set when it
// cannot. A macro already being read further out is refused.
bool MacroOpenBody(BodyRead &b, const char *macroName);
// Ends the body that MacroOpenBody began.
void MacroEndBody();
// Reads a macro device's body from the library after the device's own
// record and puts the device in the place of the symbol that body begins
// with; false with b.err set when it cannot.
bool MacroExpandDevice(BodyRead &b, ObjListNode *device);
// Closes the macro library when it is open.
void MacroCloseLibrary();
