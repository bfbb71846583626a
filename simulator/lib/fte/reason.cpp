// Reasons on standard error: every line the program writes there goes
// through ft_say, and the run keeps the first error its message file got.
#include "ftedefs.h"
#include "inpdefs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

bool said = false;
// The message file's line being written, and what its lines gave so far.
std::string pending;
std::string firstError; // the first error line, less its "Error: " word
std::string firstLine;  // the first line that is no warning or note
std::string cardAt;     // "line N" of a card error whose reason comes next

constexpr size_t kLongestLine = 1024;

bool startsWith(const std::string &s, const char *word)
{
    return s.compare(0, strlen(word), word) == 0;
}

void takeLine(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (!firstError.empty() || line.empty()) return;
    if (!cardAt.empty()) {
        // A card error's second line holds its reason.
        size_t start = line.find_first_not_of(" \t");
        firstError = cardAt + ": " + (start == std::string::npos ? "" : line.substr(start));
        return;
    }
    if (startsWith(line, "Error on line ")) {
        cardAt = "line " + line.substr(14, line.find(' ', 14) - 14);
        return;
    }
    for (const char *word : {"Error: ", "Fatal error: ", "Panic: "})
        if (startsWith(line, word)) {
            firstError = line.substr(strlen(word));
            return;
        }
    if (firstLine.empty() && !startsWith(line, "Warning") && !startsWith(line, "Note"))
        firstLine = line;
}

} // namespace

void ft_say(const char *format, ...)
{
    // One line a run (the other files on the same full disk, say, fail
    // after the first).
    if (said) return;
    // The line is made in place, taking no memory: it may say that there is
    // none left.
    static const char kPrefix[] = "simana: ";
    constexpr size_t kStart = sizeof kPrefix - 1;
    char line[kStart + 1024 + 1];
    memcpy(line, kPrefix, kStart);
    va_list ap;
    va_start(ap, format);
    vsnprintf(line + kStart, sizeof line - kStart - 1, format, ap);
    va_end(ap);
    size_t length = strlen(line);
    while (length > kStart && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        length--;
    // Names from the netlist (an include's, a source's) may hold control
    // bytes, which would act on the user's terminal: they show as in the
    // listing.
    for (size_t i = kStart; i < length; i++)
        line[i] = inp_shown(line[i], false);
    line[length++] = '\n';
    fwrite(line, 1, length, stderr);
    said = true;
}

bool ft_said()
{
    return said;
}

void ft_message_text(const char *text, size_t size)
{
    // Called from within the stream's write: nothing may be thrown through
    // it. Where there is no memory for the lines kept, the text still goes to
    // the file, and the run says for itself that it ran out.
    try {
        for (size_t i = 0; i < size; i++) {
            if (text[i] != '\n') {
                if (pending.size() < kLongestLine) pending += text[i];
                continue;
            }
            takeLine(pending);
            pending.clear();
        }
    } catch (const std::bad_alloc &) {
        pending.clear();
    }
}

const char *ft_message_reason()
{
    return !firstError.empty() ? firstError.c_str() : firstLine.c_str();
}
