// Text files with CR LF line ends: a stream that writes every line feed as
// a carriage return and a line feed, as the simulator's files require on
// every platform.
#include "ftedefs.h"

#include <cstring>

namespace {

ssize_t crlf_write(void *cookie, const char *buf, size_t size)
{
    FILE *f = static_cast<FILE *>(cookie);
    size_t start = 0;
    for (size_t i = 0; i < size; i++) {
        if (buf[i] != '\n')
            continue;
        if (fwrite(buf + start, 1, i - start, f) != i - start || fputs("\r\n", f) == EOF)
            return -1;
        start = i + 1;
    }
    if (fwrite(buf + start, 1, size - start, f) != size - start)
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
    if (!s)
        fclose(f);
    return s;
}
