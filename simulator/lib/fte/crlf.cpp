// Text files with CR LF line ends: a stream that writes every line feed as
// a carriage return and a line feed, as the simulator's files require on
// every platform.
#include "ftedefs.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the text into a chunk with a carriage return before every line
// feed, runs between line feeds at a time, and writes the chunk whole.
ssize_t crlf_write(void *cookie, const char *buf, size_t size)
{
    FILE *f = static_cast<FILE *>(cookie);
    char chunk[16384];
    size_t used = 0;
    auto flush = [&]() {
        bool ok = fwrite(chunk, 1, used, f) == used;
        used = 0;
        return ok;
    };
    const char *p = buf, *end = buf + size;
    while (p < end) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = nl ? nl : end;
        while (p < stop) {
            if (used == sizeof chunk && !flush())
                return -1;
            size_t n = std::min(static_cast<size_t>(stop - p), sizeof chunk - used);
            memcpy(chunk + used, p, n);
            used += n;
            p += n;
        }
        if (nl) {
            if (used + 2 > sizeof chunk && !flush())
                return -1;
            chunk[used++] = '\r';
            chunk[used++] = '\n';
            p = nl + 1;
        }
    }
    if (!flush())
        return -1;
    return static_cast<ssize_t>(size);
}

int crlf_seek(void *cookie, off64_t *offset, int whence)
{
    FILE *f = static_cast<FILE *>(cookie);
    if (fflush(f) != 0 || fseeko(f, *offset, whence) != 0)
        return -1;
    *offset = ftello(f);
    return 0;
}

int crlf_close(void *cookie)
{
    return fclose(static_cast<FILE *>(cookie));
}

}  // namespace

FILE *ft_fopen_text(const char *path, const char *mode)
{
    FILE *f = fopen(path, mode);
    if (!f)
        return nullptr;
    cookie_io_functions_t io = {nullptr, crlf_write, crlf_seek, crlf_close};
    FILE *s = fopencookie(f, mode, io);
    if (!s) {
        fclose(f);
        return nullptr;
    }
    // The file below buffers; a buffer here too would only copy every
    // byte once more.
    setvbuf(s, nullptr, _IONBF, 0);
    return s;
}
