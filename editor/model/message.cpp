// Messages and shared routines: string-table messages in message boxes, the
// question whether Save needs a name and the circuit statistics.
#include "model/message.h"

#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/resids.h"
#include "plat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

/* ---------------------------------------------------------------------------
 * Formatting
 * ------------------------------------------------------------------------- */

std::string FormatMessageText(const char *format, MsgArg a, MsgArg b)
{
    // next counts the values handed out: each conversion takes one, even one of an unknown type,
    // while "%%" takes none.
    const MsgArg args[2] = {a, b};
    int next = 0;
    std::string out;
    for (const char *p = format; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p++;
            continue;
        }
        // One conversion: flags, width, precision, a size letter, the type.
        const char *start = p++;
        while (*p && std::strchr("-+ #0", *p))
            p++;
        while (std::isdigit((unsigned char)*p))
            p++;
        if (*p == '.') {
            p++;
            while (std::isdigit((unsigned char)*p))
                p++;
        }
        while (*p == 'l' || *p == 'h')
            p++;
        // A format that ends inside a conversion drops that conversion: "50%" gives "50".
        if (!*p) break;
        std::string conversion(start, p);
        // The size letters go because a number is held as a long whatever the format says: "%5hd"
        // is cut to "%5" here and becomes "%5ld" below, which fits the argument passed.
        conversion.erase(std::remove_if(conversion.begin(), conversion.end(),
                                        [](char c) { return c == 'l' || c == 'h'; }),
                         conversion.end());
        // A third conversion finds no value left and gets one of kind none, which "%d" prints as 0
        // and "%s" as an empty text.
        MsgArg arg = next < 2 ? args[next++] : MsgArg();
        char piece[512];
        switch (*p) {
        case 's':
            // The kind is checked because a number leaves s null. piece takes 511 characters at
            // most; a longer value is cut there.
            std::snprintf(piece, sizeof piece, (conversion + "s").c_str(),
                          arg.kind == MsgArg::text && arg.s ? arg.s : "");
            break;
        case 'c': std::snprintf(piece, sizeof piece, (conversion + "c").c_str(), (int)arg.n); break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            std::snprintf(piece, sizeof piece, (conversion + "l" + *p).c_str(),
                          arg.kind == MsgArg::number ? arg.n : 0L);
            break;
        // An unknown type comes out as written, less its size letters: "%5.2f" stays "%5.2f", and
        // snprintf is not given a conversion that does not fit the value.
        default: std::snprintf(piece, sizeof piece, "%s%c", conversion.c_str(), *p); break;
        }
        out += piece;
    }
    return out;
}

std::string MessageText(int id, MsgArg a, MsgArg b)
{
    // Both failures come back in the string table's form of caption, tab and text, so
    // showCaptioned shows them as an "ERROR" box and callers need no test. Ids 5000 and 6000
    // themselves are accepted.
    if (id < 5000 || id > 6000) return "ERROR\tInvalid Message ID#";
    char text[1025];
    if (LoadString(ModelHooks.app.instance(), (UINT)id, text, sizeof text) <= 0)
        return "ERROR\tCannot load message string";
    return FormatMessageText(text, a, b);
}

/* ---------------------------------------------------------------------------
 * Message boxes
 * ------------------------------------------------------------------------- */

namespace {

// Whether window w is owned by window top, directly or through the windows
// that own it.
bool ownedBy(HWND w, HWND top)
{
    for (HWND o = GetWindow(w, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
        if (o == top) return true;
    return false;
}

// A message of the string table's form (caption, tab, text) in a box.
int showCaptioned(const std::string &all, UINT style)
{
    size_t tab = all.find('\t');
    // Without a tab, find gives npos and substr takes the whole string as the caption, leaving the
    // text empty.
    std::string caption = all.substr(0, tab);
    std::string text = tab == std::string::npos ? std::string() : all.substr(tab + 1);
    if (caption == "ERROR") MessageBeep(0);
    return MessageBox(MessageOwner(ModelFrameWindow()), text.c_str(), caption.c_str(), style);
}

} // namespace

HWND MessageOwner(HWND window)
{
    // window may be a child, while a modal dialog disables the top window, so that one is tested.
    // A null window leaves top null and is returned as it is.
    HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    HWND active = GetActiveWindow();
    // With a dialog D open over the frame F, F is disabled and D is active, enabled and owned by
    // F, so D is returned. If F is still enabled, or the active window is not owned by it, window
    // itself is the answer.
    if (top && !IsWindowEnabled(top) && active && active != top && IsWindowEnabled(active) &&
        ownedBy(active, top))
        return active;
    return window;
}

int DisplayMessage(int id, UINT style, MsgArg a, MsgArg b)
{
    return showCaptioned(MessageText(id, a, b), style);
}

int DisplayMessageWith(int id, UINT style, const ReadMessages &met)
{
    std::string all = MessageText(id);
    // The texts are added after formatting, so a '%' in them stays as it is; their captions are
    // not used.
    for (const ModelMessage &m : met)
        all += "\r\r" + m.text;
    return showCaptioned(all, style);
}

int ShowWarning(const char *text, const char *caption)
{
    return MessageBox(MessageOwner(ModelFrameWindow()), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void SayRunFolderLocked(const std::string &folder)
{
    // Not while the editor ends: the wait was ended for that.
    if (!folder.empty() && !plat_termination_signal())
        DisplayMessage(msgRunFolderLocked, MB_OK | MB_ICONEXCLAMATION, folder.c_str());
}

void ShowMessages(HWND owner, const ReadMessages &messages)
{
    // Each MessageBox returns only once answered, and the owner is worked out anew for every box,
    // since the active window may have changed meanwhile.
    for (const ModelMessage &m : messages)
        if (m.caption)
            MessageBox(MessageOwner(owner), m.text.c_str(), m.caption, MB_OK | MB_ICONEXCLAMATION);
        else
            ShowWarning(m.text.c_str());
}

/* ---------------------------------------------------------------------------
 * Saving
 * ------------------------------------------------------------------------- */

namespace {

bool untitled(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    // Only the last part of the path counts, in any letter case: "/a/untitled.cir" is untitled.
    return strcasecmp(slash ? slash + 1 : path, "UNTITLED.CIR") == 0;
}

} // namespace

bool SaveNeedsName()
{
    // The test of the first byte keeps an empty DamagedFile from matching an empty FileName.
    return untitled(Files.FileName.path) ||
           (FileHeader.DamagedFile.path[0] &&
            std::strcmp(FileHeader.DamagedFile.path, Files.FileName.path) == 0);
}

std::string PathTooLongText(const char *path, const char *kind)
{
    std::string named =
        *path ? FormatMessageText("'%s'\r\r", plat_program_text(path).c_str()) : std::string();
    return named + "Path too long: " + kind +
           FormatMessageText(" path may have at most %d characters.", (int)kPathMax - 1);
}

/* ---------------------------------------------------------------------------
 * Circuit statistics
 * ------------------------------------------------------------------------- */

int32_t CircuitInfo(char *buffer, int size)
{
    int32_t memory = 0, undo = 0, macro = 0;
    long devices = 0, wires = 0, texts = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next) {
        int32_t bytes = 362 + DeviceMemorySize(o->type);
        if (o->type == dtPicture && o->lib && o->lib->picture) bytes += o->lib->pictureSize;
        memory += bytes;
        // ifDeleted is tested first, so a deleted inner part of a macro counts as undo, not macro.
        // Inner parts do not add to the device count.
        if (o->flags & ifDeleted)
            undo += bytes;
        else if (o->level == -1)
            macro += bytes;
        else
            devices++;
    }
    memory += 526 * ModelHooks.digital.scopeRecordCount();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        // A wire of three vertices counts 42 + 3 * 8 = 66 bytes.
        int32_t bytes = 42;
        for (XYPair *v = w->vertices; v; v = v->next)
            bytes += 8;
        memory += bytes;
        if (w->level == -1 || (w->flags & ifDeleted))
            undo += bytes;
        else
            wires++;
    }
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next) {
        int32_t bytes = 82 + t->textLength;
        memory += bytes;
        if (t->level == -1 || (t->flags & ifDeleted))
            undo += bytes;
        else
            texts++;
    }
    // Without a buffer the call ends here, before initializeSimulation, so asking for the memory
    // figure alone does not start that work.
    if (!buffer) return memory;
    int nodes = devices + wires + texts > 0 ? ModelHooks.digital.initializeSimulation() : 0;
    // The memory the system can still give the program, digits grouped by
    // threes so the figure reads at a glance.
    std::string digits = std::to_string(GetAvailableMemory());
    std::string available;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one at i = 1 (six left) and at i = 4 (three left), giving "1,234,567". The test of i
        // keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) available += ',';
        available += digits[i];
    }
    std::snprintf(buffer, (size_t)size,
                  "Devices\t\t\t%ld\nWires\t\t\t%ld\nNodes\t\t\t%d\nText Fields\t\t%ld\n"
                  "Bytes In Undo Buffer\t%ld\nBytes Used In Macros\t%ld\n"
                  "Bytes Of Memory Used\t%ld\nBytes Of Memory Available\t%s",
                  devices, wires, nodes, texts, (long)undo, (long)macro, (long)memory,
                  available.c_str());
    return memory;
}
