// Text files with CR LF line ends: a stream that writes every line feed as
// a carriage return and a line feed, as the simulator's files require on
// every platform, and remembers the first reason a write to it failed.
#include "ftedefs.h"
#include "inpdefs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The file below a stream, and the error number of the first write, seek or
// flush that failed on it (0 while none has).
struct TextFile {
    FILE *file;
    int failure;
    bool masked = false; // control bytes of its text are written as '_'
};

// The streams open now and their files.
std::vector<std::pair<FILE *, TextFile *>> open_streams;

void note_failure(TextFile *t, int error)
{
    if (!t->failure) t->failure = error ? error : EIO;
}

TextFile *text_file_of(FILE *stream)
{
    for (auto &[s, t] : open_streams)
        if (s == stream) return t;
    return nullptr;
}

// Copies the text into a chunk with a carriage return before every line
// feed, runs between line feeds at a time, and writes the chunk whole.
ssize_t crlf_write(void *cookie, const char *buf, size_t size)
{
    TextFile *t = static_cast<TextFile *>(cookie);
    FILE *f = t->file;
    char chunk[16384];
    size_t used = 0;
    auto flush = [&]() {
        bool ok = fwrite(chunk, 1, used, f) == used;
        if (!ok) note_failure(t, errno);
        used = 0;
        return ok;
    };
    const char *p = buf, *end = buf + size;
    while (p < end) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = nl ? nl : end;
        while (p < stop) {
            if (used == sizeof chunk && !flush()) return -1;
            size_t n = std::min(static_cast<size_t>(stop - p), sizeof chunk - used);
            memcpy(chunk + used, p, n);
            // Tabs lay out columns; any other control byte (ESC, BEL, CR,
            // BS, DEL, ...) of a name or title from the netlist would act
            // on the terminal that shows the file.
            if (t->masked)
                for (char *c = chunk + used; c < chunk + used + n; c++)
                    if (*c != '\t') *c = inp_shown(*c, false);
            used += n;
            p += n;
        }
        if (nl) {
            if (used + 2 > sizeof chunk && !flush()) return -1;
            chunk[used++] = '\r';
            chunk[used++] = '\n';
            p = nl + 1;
        }
    }
    if (!flush()) return -1;
    return static_cast<ssize_t>(size);
}

int crlf_seek(void *cookie, off64_t *offset, int whence)
{
    TextFile *t = static_cast<TextFile *>(cookie);
    if (fflush(t->file) != 0 || fseeko(t->file, *offset, whence) != 0) {
        note_failure(t, errno);
        return -1;
    }
    *offset = ftello(t->file);
    return 0;
}

// The failure of the stream closed last, for ft_fclose_text.
int closed_failure = 0;

// What the file below still buffers reaches the disk, or fails to, here.
int crlf_close(void *cookie)
{
    TextFile *t = static_cast<TextFile *>(cookie);
    if (fflush(t->file) != 0) note_failure(t, errno);
    if (fclose(t->file) != 0) note_failure(t, errno);
    closed_failure = t->failure;
    std::erase_if(open_streams, [&](const auto &p) { return p.second == t; });
    delete t;
    return closed_failure ? -1 : 0;
}

} // namespace

namespace {

// The file as a text stream (null when no stream can be made; the file is
// closed then).
FILE *text_stream(FILE *f, const char *mode)
{
    auto *t = new TextFile{f, 0};
    cookie_io_functions_t io = {nullptr, crlf_write, crlf_seek, crlf_close};
    FILE *s = fopencookie(t, mode, io);
    if (!s) {
        int error = errno;
        fclose(f);
        delete t;
        errno = error;
        return nullptr;
    }
    open_streams.emplace_back(s, t);
    // The file below buffers; a buffer here too would only copy every
    // byte once more.
    setvbuf(s, nullptr, _IONBF, 0);
    return s;
}

} // namespace

FILE *ft_fopen_text(const char *path, const char *mode, const char **why)
{
    const char *reason = nullptr;
    FILE *f = mode[0] == 'w' ? ft_open_own(path, mode, &reason) : inp_openfile(path, mode, &reason);
    if (why) *why = reason;
    return f ? text_stream(f, mode) : nullptr;
}

const char *ft_fopen_text_set(int count, const char *const paths[], FILE *streams[],
                              const char *whys[], int deferred)
{
    const char *busy = ft_open_set(count, paths, "w", streams, whys, deferred);
    for (int i = 0; i < count; i++)
        if (streams[i]) {
            streams[i] = text_stream(streams[i], "w");
            if (!streams[i]) whys[i] = strerror(errno);
        }
    return busy;
}

void ft_stream_failed(FILE *stream)
{
    if (TextFile *t = text_file_of(stream)) note_failure(t, errno);
}

void ft_flush_text(FILE *stream)
{
    TextFile *t = text_file_of(stream);
    if (t && fflush(t->file) != 0) note_failure(t, errno);
}

FILE *ft_crlf_file(FILE *stream)
{
    TextFile *t = text_file_of(stream);
    return t ? t->file : nullptr;
}

int ft_stream_error(FILE *stream)
{
    TextFile *t = text_file_of(stream);
    if (!t) return ferror(stream) ? EIO : 0;
    if (ferror(stream)) note_failure(t, EIO);
    return t->failure;
}

// Closes a stream; 0, or the error number of the first write, flush or
// close that failed on it.
static int ft_fclose_text(FILE *stream)
{
    TextFile *t = text_file_of(stream);
    if (!t) {
        int failed = ferror(stream);
        return fclose(stream) != 0 || failed ? (errno ? errno : EIO) : 0;
    }
    if (ferror(stream)) note_failure(t, EIO);
    fclose(stream);
    return closed_failure;
}

void ft_write_failed(const char *what, const char *path, const char *why)
{
    ft_say("cannot write the %s %s: %s", what, path, why);
}

void ft_mask_control_bytes(FILE *stream)
{
    if (TextFile *t = text_file_of(stream)) t->masked = true;
}

static void ft_write_failed(const char *what, const char *path, int error)
{
    ft_write_failed(what, path, strerror(error));
}

bool ft_close_output(FILE *stream, const char *what, const char *path, int *error)
{
    int failure = ft_fclose_text(stream);
    if (failure) ft_write_failed(what, path, failure);
    if (error) *error = failure;
    return failure == 0;
}
