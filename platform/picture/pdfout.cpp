// PDF output of printed pages: each page's pixels, rendered at the printer's
// resolution, become one PDF page of the paper's size through cairo.
#include "picture_int.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <new>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The document is made by a writer process of its own, forked from the
// program at its first page: cairo's PDF surface does not survive every
// allocation that fails (short of memory it may read through a null
// pointer while the document is finished), and a fault there must end the
// writer, never the program. The program sends each page's pixels over a
// socket and waits for the writer's answer; the writer puts the bytes into
// the save's temporary file, which the program then puts in place whole.
struct PdfDoc {
    double widthPt = 0, heightPt = 0;
    int pages = 0;
    SfileSave save;      // the file is saved whole, as every other
    pid_t writer = -1;   // the writer process, once started
    int channel = -1;    // the program's end of the socket to it
    bool failed = false; // the writer could not make a page or the document
};

namespace {

// What the program sends before each page (its size in pixels, followed by
// its pixels, width times height 32-bit words), and, with a width of 0, to
// have the document finished.
struct PageHeader {
    int32_t width, height;
};

// The writer's answer to a page or to the finish: whether it was made, and
// the save's failure (its result and the system's error number) so far.
struct WriterAnswer {
    int32_t made, result, reason;
};

bool sendAll(int fd, const void *bytes, size_t size)
{
    const char *p = (const char *)bytes;
    while (size > 0) {
        ssize_t put = send(fd, p, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= (size_t)put;
    }
    return true;
}

bool receiveAll(int fd, void *bytes, size_t size)
{
    char *p = (char *)bytes;
    while (size > 0) {
        ssize_t got = recv(fd, p, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= (size_t)got;
    }
    return true;
}

/* ---- The writer ----------------------------------------------------------- */

cairo_status_t writeOut(void *closure, const unsigned char *data, unsigned int length)
{
    auto *d = (PdfDoc *)closure;
    return sfile_Write(&d->save, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Reads a page's pixels into img as RGB24, or past them where img is null
// (a page that cannot be made is still taken off the socket).
bool takePixels(int fd, cairo_surface_t *img, const PageHeader &page)
{
    const size_t rowBytes = (size_t)page.width * 4;
    unsigned char spare[4096];
    unsigned char *data = img ? cairo_image_surface_get_data(img) : nullptr;
    const int stride = img ? cairo_image_surface_get_stride(img) : 0;
    for (int y = 0; y < page.height; y++) {
        if (!data) {
            for (size_t left = rowBytes; left > 0;) {
                size_t part = std::min(left, sizeof spare);
                if (!receiveAll(fd, spare, part)) return false;
                left -= part;
            }
            continue;
        }
        auto *row = (uint32_t *)(data + (size_t)y * stride);
        if (!receiveAll(fd, row, rowBytes)) return false;
        for (int x = 0; x < page.width; x++)
            row[x] &= 0xFFFFFF;
    }
    return true;
}

// One page on the document: the pixels scaled to the paper, kept sharp.
bool drawPage(cairo_t *cr, const PdfDoc &d, int fd, const PageHeader &page)
{
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
    const bool ready = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
    if (ready) cairo_surface_flush(img);
    if (!takePixels(fd, ready ? img : nullptr, page)) _exit(0); // the program has gone
    bool made = ready && cr;
    if (made) {
        cairo_surface_mark_dirty(img);
        cairo_save(cr);
        cairo_scale(cr, d.widthPt / page.width, d.heightPt / page.height);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_t *source = cairo_get_source(cr);
        // Keep printed pixels sharp: no smoothing between neighbours.
        if (cairo_pattern_status(source) == CAIRO_STATUS_SUCCESS)
            cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
        made = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(img);
    return made;
}

// The writer's life: pages until the finish or until the program lets go of
// the socket (the document abandoned), then its end. It never returns into
// the program it was forked from.
[[noreturn]] void runWriter(PdfDoc *d, int fd)
{
    // The program's handlers are not the writer's: a termination ends it,
    // and so does a fault at once (the program learns of it by the socket,
    // with no report of a checker it may have been built with), and a write
    // past the limit on file sizes fails as on a full disk.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    cairo_surface_t *surface =
        cairo_pdf_surface_create_for_stream(writeOut, d, d->widthPt, d->heightPt);
    cairo_t *cr = nullptr;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) cr = nullptr; // a failed context is static
    }
    for (bool whole = cr != nullptr;;) {
        PageHeader page;
        if (!receiveAll(fd, &page, sizeof page)) _exit(0);
        if (page.width > 0 && page.height > 0) {
            whole = drawPage(cr, *d, fd, page) && whole;
        } else {
            // The finish writes the rest of the document.
            if (cr) cairo_destroy(cr);
            cairo_surface_finish(surface);
            whole = whole && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        }
        WriterAnswer answer{whole && !d->save.result, d->save.result, d->save.reason};
        if (!sendAll(fd, &answer, sizeof answer) || page.width <= 0) _exit(0);
    }
}

/* ---- The program's side ------------------------------------------------------ */

// Starts the writer; false where no process can be had.
bool startWriter(PdfDoc *d)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        runWriter(d, ends[1]);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    d->writer = pid;
    d->channel = ends[0];
    return true;
}

// Ends the writer (at once where it is still at work) and waits for it.
void endWriter(PdfDoc *d, bool kill)
{
    if (d->channel >= 0) close(d->channel);
    d->channel = -1;
    if (d->writer <= 0) return;
    if (kill) ::kill(d->writer, SIGKILL);
    while (waitpid(d->writer, nullptr, 0) < 0 && errno == EINTR) {
    }
    d->writer = -1;
}

// Sends a page (or the finish, with no pixels) and takes the writer's
// answer; a writer that ended without one (a fault of its own) made nothing.
bool askWriter(PdfDoc *d, const PageHeader &page, const uint32_t *px)
{
    if (d->failed) return false;
    if (d->writer < 0 && !startWriter(d)) {
        d->failed = true;
        return false;
    }
    WriterAnswer answer{};
    bool answered = sendAll(d->channel, &page, sizeof page) &&
                    (!px || sendAll(d->channel, px, (size_t)page.width * page.height * 4)) &&
                    receiveAll(d->channel, &answer, sizeof answer);
    if (!answered) {
        endWriter(d, true);
        d->failed = true;
        return false;
    }
    // The file's own failure (a full disk, a limit on file sizes) is the
    // save's, as if the program had written it.
    if (answer.result && !d->save.result) {
        d->save.result = (SfileResult)answer.result;
        d->save.reason = answer.reason;
    }
    d->failed = !answer.made;
    return answer.made;
}

} // namespace

PdfDoc *pdf_Open(const char *path, double widthPt, double heightPt, SfileResult *result,
                 int *reason)
{
    *result = SF_FAILED;
    if (reason) *reason = 0;
    if (!path || !*path || widthPt <= 0 || heightPt <= 0) return nullptr;
    PdfDoc *d = new (std::nothrow) PdfDoc;
    if (!d) {
        if (reason) *reason = ENOMEM;
        return nullptr;
    }
    // The file is checked and its temporary file made before anything is
    // written: a pipe or a folder at the name is refused, never waited on.
    if ((*result = sfile_Begin(path, &d->save))) {
        if (reason) *reason = d->save.reason;
        delete d;
        return nullptr;
    }
    d->widthPt = widthPt;
    d->heightPt = heightPt;
    return d;
}

bool pdf_Page(PdfDoc *d, const uint32_t *px, int w, int h)
{
    if (!d || !px || w <= 0 || h <= 0) return false;
    if (!askWriter(d, PageHeader{w, h}, px)) return false;
    d->pages++;
    return true;
}

SfileResult pdf_Close(PdfDoc *d, bool keep, int *reason)
{
    if (!d) return SF_FAILED;
    bool made = keep && askWriter(d, PageHeader{0, 0}, nullptr);
    endWriter(d, !made);
    // A document the writer could not make, while the file took every byte
    // it was given, ran out of memory.
    if (keep && !made && !d->save.result) d->save.reason = ENOMEM;
    SfileResult result = sfile_End(&d->save, made); // SF_OK only kept and made
    if (reason) *reason = d->save.reason;
    delete d;
    return keep ? result : SF_FAILED;
}

SfileResult pdf_Failure(const PdfDoc *d, int *reason)
{
    *reason = d ? d->save.reason : 0;
    return d ? d->save.result : SF_FAILED;
}

int pdf_PageCount(const PdfDoc *d)
{
    return d ? d->pages : 0;
}
