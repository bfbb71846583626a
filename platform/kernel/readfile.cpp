// Whole files: a regular file read into memory, up to a bound, without ever
// waiting on a FIFO or reading a device, for the viewer and the programs.
#include "plat.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BOOL plat_read_file(const char *path, std::string *text, size_t most, uint64_t *size)
{
    // Opened without waiting, so that a FIFO with no writer cannot hold the
    // open; only a regular file is read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    struct stat st;
    int error = fstat(fd, &st) != 0   ? errno
                : S_ISREG(st.st_mode) ? 0
                : S_ISDIR(st.st_mode) ? EISDIR
                                      : EINVAL;
    if (error) {
        close(fd);
        errno = error;
        return FALSE;
    }
    if (size) *size = (uint64_t)st.st_size;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    size_t taken = 0;
    while (taken < most) {
        ssize_t n = read(fd, buffer, std::min(sizeof buffer, most - taken));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close(fd);
            errno = error;
            return FALSE;
        }
        if (n == 0) break;
        text->append(buffer, (size_t)n);
        taken += (size_t)n;
    }
    close(fd);
    return TRUE;
}
