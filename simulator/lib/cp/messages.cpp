// Message lines and the reasons they carry: the writers of an error or of a
// message without a severity word keep it as they write it, so that a run
// that fails can say why without reading its message file back.
#include "cpdefs.h"

#include <cstdarg>
#include <cstring>

namespace {

// The run's reasons, each kept to one message line; empty while none came.
char firstError[CP_MESSAGE_LINE + 1];
char firstMessage[CP_MESSAGE_LINE + 1];

void keepOnce(char *kept, const char *text, size_t length)
{
    if (*kept) return;
    memcpy(kept, text, length);
    kept[length] = '\0';
}

// The length of text's first line within room bytes.
size_t firstLineLength(const char *text, size_t room)
{
    size_t n = 0;
    while (n < room && text[n] && text[n] != '\n')
        n++;
    return n;
}

// Writes the word, the text and a line end to the message stream, and keeps
// the line. The kept line is formatted again into a buffer of its own, so
// that a text of any length is written whole without taking memory.
void writeLine(const char *word, bool error, const char *format, va_list ap)
{
    va_list again;
    va_copy(again, ap);
    FILE *out = cp_errstream();
    fputs(word, out);
    vfprintf(out, format, ap);
    fputc('\n', out);
    char text[CP_MESSAGE_LINE + 1];
    vsnprintf(text, sizeof text, format, again);
    va_end(again);
    cp_keepReason(word, text, error);
}

} // namespace

size_t cp_lineLength(const char *text, size_t room)
{
    size_t n = firstLineLength(text, room);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == ' '))
        n--;
    return n;
}

void cp_keepError(const char *reason)
{
    keepOnce(firstError, reason, firstLineLength(reason, CP_MESSAGE_LINE));
}

void cp_keepReason(const char *word, const char *text, bool error)
{
    // The line as the message stream has it, less the blanks that end it: a
    // word followed by nothing is no error, only a line.
    char line[CP_MESSAGE_LINE + 1];
    size_t wordLength = strlen(word);
    size_t used = wordLength < CP_MESSAGE_LINE ? wordLength : CP_MESSAGE_LINE;
    memcpy(line, word, used);
    size_t textLength = strnlen(text, CP_MESSAGE_LINE - used);
    memcpy(line + used, text, textLength);
    line[used + textLength] = '\0';
    size_t length = cp_lineLength(line, CP_MESSAGE_LINE);
    if (error && length > wordLength)
        keepOnce(firstError, line + wordLength, length - wordLength);
    else if (length > 0)
        keepOnce(firstMessage, line, length);
}

void cp_error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    writeLine("Error: ", true, format, ap);
    va_end(ap);
}

void cp_message(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    writeLine("", false, format, ap);
    va_end(ap);
}

const char *cp_firstReason()
{
    return *firstError ? firstError : firstMessage;
}
