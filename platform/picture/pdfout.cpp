// PDF output of printed pages: each page's pixels, rendered at the printer's
// resolution, become one PDF page of the paper's size through cairo.
#include "picture_int.h"
#include "plat.h"
#include "plat_faults.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <new>
#include <poll.h>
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
// The program never waits on the writer without end: a termination signal
// ends its wait at once, and a writer that lets nothing pass for the bound
// (stopped, or starved of the processor) is ended.
struct PdfDoc {
    double widthPt = 0, heightPt = 0, marginPt = 0;
    int pages = 0;
    SfileSave save;         // the file is saved whole, as every other
    pid_t writer = -1;      // the writer process, once started
    int channel = -1;       // the program's end of the socket to it
    bool failed = false;    // the writer could not make a page or the document
    PdfTroubleInfo trouble; // why, where the file did not fail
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

// How a transfer over the socket ended: every byte moved, the writer gone
// (its end closed), the wait given up for a termination signal or for a
// writer silent past the bound, or the wait itself failed.
enum class Moved { all, writerGone, stopped, silent, failed };

// The program's watch over a transfer: when bytes last moved.
struct Watch {
    std::chrono::steady_clock::time_point moved = std::chrono::steady_clock::now();
    bool silentTooLong() const
    {
        auto silent = std::chrono::steady_clock::now() - moved;
        return silent >=
               std::chrono::milliseconds(PLAT_BOUND(writerSilenceMs, PLAT_WRITER_SILENCE_MS));
    }
};

// The program looks at its watch and at a noted termination signal between
// slices of this many milliseconds (a signal that interrupts the wait is
// seen at once).
constexpr int kSliceMs = 100;

// Sends or receives all the bytes. The writer (no watch) waits as long as
// the program takes; the program waits on the writer in slices, never in
// the call itself, and gives up as the watch and the signal say.
Moved moveAll(int fd, char *p, size_t size, bool sending, Watch *watch)
{
    const int flags = watch ? MSG_DONTWAIT : 0;
    while (size > 0) {
        if (watch) {
            if (plat_termination_signal()) return Moved::stopped;
            pollfd ready{fd, short(sending ? POLLOUT : POLLIN), 0};
            int n = poll(&ready, 1, kSliceMs);
            if (n < 0 && errno != EINTR) return Moved::failed;
            if (n <= 0) {
                if (watch->silentTooLong()) return Moved::silent;
                continue;
            }
        }
        ssize_t n = sending ? send(fd, p, size, MSG_NOSIGNAL | flags) : recv(fd, p, size, flags);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return Moved::writerGone;
        p += n;
        size -= (size_t)n;
        if (watch) watch->moved = std::chrono::steady_clock::now();
    }
    return Moved::all;
}

bool sendAll(int fd, const void *bytes, size_t size)
{
    return moveAll(fd, (char *)bytes, size, true, nullptr) == Moved::all;
}

bool receiveAll(int fd, void *bytes, size_t size)
{
    return moveAll(fd, (char *)bytes, size, false, nullptr) == Moved::all;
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

// One page on the document: the pixels scaled to the paper inside its
// margin, kept sharp.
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
        cairo_translate(cr, d.marginPt, d.marginPt);
        cairo_scale(cr, (d.widthPt - 2 * d.marginPt) / page.width,
                    (d.heightPt - 2 * d.marginPt) / page.height);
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

// Starts the writer; false where no process can be had (the reason is the
// document's trouble).
bool startWriter(PdfDoc *d)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        d->trouble = {errno == ENOMEM || errno == ENOBUFS ? PT_MEMORY : PT_NO_PROCESS, errno};
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        runWriter(d, ends[1]);
    }
    const int forkError = errno;
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        d->trouble = {forkError == ENOMEM ? PT_MEMORY : PT_NO_PROCESS, forkError};
        return false;
    }
    d->writer = pid;
    d->channel = ends[0];
    return true;
}

// Whether a writer's end, by its wait status, was its own failure (a fault
// of the drawing library, short of memory, or an exit before its answer)
// rather than a signal sent to it from outside.
bool ownFailure(int status)
{
    if (!WIFSIGNALED(status)) return true;
    switch (WTERMSIG(status)) {
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGFPE:
    case SIGILL:
    case SIGTRAP:
    case SIGSYS: return true;
    default: return false;
    }
}

// Ends the writer and waits for it: at once where asked (a stopped writer
// too), else it is ending by itself (its end of the socket has closed). Its
// wait status, 0 where there is none.
int endWriter(PdfDoc *d, bool kill)
{
    if (d->channel >= 0) close(d->channel);
    d->channel = -1;
    if (d->writer <= 0) return 0;
    if (kill) ::kill(d->writer, SIGKILL);
    int status = 0;
    while (waitpid(d->writer, &status, 0) < 0 && errno == EINTR) {
    }
    d->writer = -1;
    return status;
}

// Sends a page (or the finish, with no pixels) and takes the writer's
// answer. A writer that ended without one, let nothing pass for the bound,
// or was waited on when a termination signal came is ended, and why is the
// document's trouble.
bool askWriter(PdfDoc *d, const PageHeader &page, const uint32_t *px)
{
    if (d->failed) return false;
    if (d->writer < 0 && !startWriter(d)) {
        d->failed = true;
        return false;
    }
    WriterAnswer answer{};
    Watch watch;
    Moved moved = moveAll(d->channel, (char *)&page, sizeof page, true, &watch);
    if (moved == Moved::all && px)
        moved = moveAll(d->channel, (char *)px, (size_t)page.width * page.height * 4, true, &watch);
    if (moved == Moved::all)
        moved = moveAll(d->channel, (char *)&answer, sizeof answer, false, &watch);
    if (moved != Moved::all) {
        int status = endWriter(d, moved != Moved::writerGone);
        switch (moved) {
        case Moved::stopped: d->trouble = {PT_STOPPED, 0}; break;
        case Moved::silent: d->trouble = {PT_WRITER_SILENT, 0}; break;
        case Moved::writerGone:
            d->trouble = ownFailure(status) ? PdfTroubleInfo{PT_MEMORY, 0}
                                            : PdfTroubleInfo{PT_WRITER_ENDED, WTERMSIG(status)};
            break;
        default: d->trouble = {PT_MEMORY, 0}; break;
        }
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
    // A page or document not made while the file took every byte: the
    // drawing library ran short of memory.
    if (d->failed && !d->save.result) d->trouble = {PT_MEMORY, 0};
    return answer.made;
}

} // namespace

PdfDoc *pdf_Open(const char *path, double widthPt, double heightPt, double marginPt,
                 SfileResult *result, int *reason)
{
    *result = SF_FAILED;
    if (reason) *reason = 0;
    if (!path || !*path || marginPt < 0 || widthPt <= 2 * marginPt || heightPt <= 2 * marginPt)
        return nullptr;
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
    d->marginPt = marginPt;
    return d;
}

bool pdf_Page(PdfDoc *d, const uint32_t *px, int w, int h)
{
    if (!d || !px || w <= 0 || h <= 0) return false;
    if (!askWriter(d, PageHeader{w, h}, px)) return false;
    d->pages++;
    return true;
}

SfileResult pdf_Close(PdfDoc *d, bool keep, int *reason, PdfTroubleInfo *trouble)
{
    if (trouble) *trouble = {};
    if (!d) return SF_FAILED;
    bool made = keep && askWriter(d, PageHeader{0, 0}, nullptr);
    // After its answer to the finish the writer has nothing left to do.
    endWriter(d, true);
    // A document the writer could not make, while the file took every byte
    // it was given, ran out of memory unless the writer's trouble says else.
    const bool writerFailed = keep && !made && !d->save.result;
    const bool memory = d->trouble.kind == PT_MEMORY || d->trouble.kind == PT_NONE;
    if (writerFailed && memory) d->save.reason = ENOMEM;
    SfileResult result = sfile_End(&d->save, made); // SF_OK only kept and made
    if (reason) *reason = d->save.reason;
    if (trouble && writerFailed && !memory) *trouble = d->trouble;
    delete d;
    return keep ? result : SF_FAILED;
}

SfileResult pdf_Failure(const PdfDoc *d, int *reason)
{
    *reason = d ? d->save.reason : 0;
    return d ? d->save.result : SF_FAILED;
}

PdfTroubleInfo pdf_Trouble(const PdfDoc *d)
{
    return d ? d->trouble : PdfTroubleInfo{};
}

int pdf_PageCount(const PdfDoc *d)
{
    return d ? d->pages : 0;
}
