// Printer contexts and print jobs: pages drawn by the layer's rasteriser at
// the printer's resolution into a page bitmap, each page added to a PDF
// file; the system printer hands the finished PDF to lp.
#include "picture_int.h"
#include "plat_faults.h"
#include "plat_kernel.h"
#include "plat_objects.h"
#include "plat_start.h"
#include "win_services.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

struct PrnJob {
    bool system = false; // hand the PDF to lp at the end
    bool info = false;   // an information context: no pages
    int dpi = 150;
    double widthPt = 612, heightPt = 792; // the paper
    double marginPt = 12;                 // kept clear of ink all round
    ABORTPROC abort = nullptr;
    PdfDoc *pdf = nullptr;
    std::string path, docName;
    SfileResult fileResult = SF_OK; // why the file could not be begun, written or ended
    int fileReason = 0;             // the system's error number of it
    PdfTroubleInfo trouble;         // what else failed the job, where memory did not
    std::string output;             // the file the job left, once it ended well
    bool inPage = false;
    int pages = 0;
    HBITMAP page = nullptr; // the bitmap pages are drawn into
};

std::unordered_map<HDC, PrnJob> g_jobs;

PrnJob *job(HDC hdc)
{
    auto it = g_jobs.find(hdc);
    return it != g_jobs.end() && plat_dc(hdc) ? &it->second : nullptr;
}

bool same(const char *a, const char *b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// The last part of a document's name (programs name a document by its
// path), in letters, digits, blanks, dots, dashes and underscores: nothing
// of it can lead the file elsewhere.
std::string safeName(const char *doc)
{
    const char *last = doc ? std::strrchr(doc, '/') : nullptr;
    std::string s;
    for (const char *p = last ? last + 1 : doc ? doc : ""; *p && s.size() < 64; p++) {
        char c = *p;
        s += std::isalnum((unsigned char)c) || c == ' ' || c == '-' || c == '_' || c == '.' ? c
                                                                                            : '_';
    }
    while (!s.empty() && (s[0] == '.' || s[0] == ' '))
        s.erase(0, 1);
    return s.empty() ? "document" : s;
}

// The folder of a document named by its path, where it is one; else empty.
std::string documentFolder(const char *doc)
{
    const char *last = doc ? std::strrchr(doc, '/') : nullptr;
    if (!last) return "";
    std::string folder = last == doc ? "/" : std::string(doc, last);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : "";
}

// Where a PDF goes when the job names no file: into the folder the
// directory key of the printer's WIN.INI section names, else beside the
// document, else into the current directory; named after the document.
std::string defaultOutput(const char *doc)
{
    char dir[512];
    GetProfileString(PRF_PDF_PRINTER, "directory", "", dir, sizeof dir);
    std::string d = *dir ? dir : documentFolder(doc);
    if (d.empty()) {
        char cwd[512];
        d = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    if (d.back() != '/') d += '/';
    return d + safeName(doc) + ".pdf";
}

void dropPage(PrnJob &j, PlatDC *dc)
{
    if (PlatGdiObj *b = plat_gdi(j.page, GT_BITMAP)) b->bmp.selectedIn = nullptr;
    if (dc) {
        if (dc->s.bitmap == j.page) dc->s.bitmap = nullptr;
        for (PlatDcState &st : dc->saved)
            if (st.bitmap == j.page) st.bitmap = nullptr;
    }
    if (j.page) DeleteObject((HGDIOBJ)j.page);
    j.page = nullptr;
}

// Whether the document could not be begun or finished for want of memory,
// which is no failure of its file (the job's file result is cleared).
bool outOfMemory(PrnJob &j)
{
    if (j.fileResult != SF_FAILED || j.fileReason != ENOMEM) return false;
    j.fileResult = SF_OK;
    j.fileReason = 0;
    return true;
}

// The failure code of a job its writer failed where its file did not: a
// termination signal of the program stops it as the program's own abort,
// any other trouble is a failure of the printer, memory the rest.
int troubleCode(const PdfTroubleInfo &trouble)
{
    switch (trouble.kind) {
    case PT_STOPPED: return SP_APPABORT;
    case PT_NO_PROCESS:
    case PT_WRITER_ENDED:
    case PT_WRITER_SILENT: return SP_ERROR;
    default: return SP_OUTOFMEMORY;
    }
}

// Ends a job without output: its file goes, its page bitmap too.
void abortJob(PrnJob &j, PlatDC *dc)
{
    if (j.pdf) pdf_Close(j.pdf, false);
    j.pdf = nullptr;
    j.inPage = false;
    dropPage(j, dc);
}

// Jobs whose context was deleted without ending them are aborted.
void sweepJobs()
{
    for (auto it = g_jobs.begin(); it != g_jobs.end();) {
        if (plat_dc(it->first)) {
            ++it;
            continue;
        }
        abortJob(it->second, nullptr);
        it = g_jobs.erase(it);
    }
}

HDC makePrinter(LPCSTR driver, LPCSTR device, const DEVMODE *mode, bool info)
{
    sweepJobs();
    bool pdf = same(device, PRF_PDF_PRINTER) || (!device && same(driver, PRF_PDF_DRIVER));
    bool sys = same(device, "System Printer");
    if (!pdf && !(sys && pex_HaveProgram("lp"))) return nullptr;
    HDC h = plat_dc_new(DCT_PRINTER);
    PlatDC *dc = plat_dc(h);
    if (!dc) return nullptr;
    PrnJob j;
    j.system = sys;
    j.info = info;
    int wmm = 2159, hmm = 2794; // tenths of a millimetre: Letter
    if (mode && mode->dmSize >= sizeof(DEVMODE) - 8) {
        if (mode->dmPrintQuality >= 72 && mode->dmPrintQuality <= 600) j.dpi = mode->dmPrintQuality;
        if (mode->dmPaperSize == DMPAPER_A4) {
            wmm = 2100;
            hmm = 2970;
        } else if (mode->dmPaperSize == DMPAPER_LEGAL) {
            hmm = 3556;
        }
        if (mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(wmm, hmm);
    }
    // As a real printer, it prints inside a margin of the paper (a sixth of
    // an inch all round): the context is that printable area, its size in
    // millimetres and pixels, its origin the area's top-left corner.
    const int margin = j.dpi / 6;
    j.widthPt = wmm / 254.0 * 72;
    j.heightPt = hmm / 254.0 * 72;
    j.marginPt = margin * 72.0 / j.dpi;
    dc->logPixels = j.dpi;
    dc->devW = (int)(wmm * (long)j.dpi / 254) - 2 * margin;
    dc->devH = (int)(hmm * (long)j.dpi / 254) - 2 * margin;
    dc->horzSize = (int)(dc->devW * 254L / (j.dpi * 10L));
    dc->vertSize = (int)(dc->devH * 254L / (j.dpi * 10L));
    dc->s.bitmap = nullptr;
    g_jobs[h] = j;
    return h;
}

} // namespace

/* ---------------------------------------------------------------------
 * Contexts
 * ------------------------------------------------------------------- */

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODE *mode)
{
    if (same(driver, "DISPLAY")) return plat_dc_new(DCT_SCREEN);
    return makePrinter(driver, device, mode, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODE *mode)
{
    if (same(driver, "DISPLAY")) return plat_dc_new(DCT_SCREEN);
    return makePrinter(driver, device, mode, true);
}

/* ---------------------------------------------------------------------
 * Print jobs
 * ------------------------------------------------------------------- */

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    PrnJob *j = job(hdc);
    if (!j) return SP_ERROR;
    j->abort = proc;
    return 1;
}

int StartDoc(HDC hdc, const DOCINFO *info)
{
    PrnJob *j = job(hdc);
    if (!j || j->info || j->pdf) return SP_ERROR;
    j->docName = info && info->lpszDocName ? info->lpszDocName : "";
    if (j->system) {
        char tmpl[] = "/tmp/printjobXXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) return SP_ERROR;
        close(fd);
        j->path = tmpl;
    } else
        j->path = info && info->lpszOutput && *info->lpszOutput ? info->lpszOutput
                                                                : defaultOutput(j->docName.c_str());
    j->pdf = pdf_Open(j->path.c_str(), j->widthPt, j->heightPt, j->marginPt, &j->fileResult,
                      &j->fileReason);
    j->trouble = {};
    j->output.clear();
    if (!j->pdf) return outOfMemory(*j) ? SP_OUTOFMEMORY : SP_ERROR;
    j->pages = 0;
    static int nextJob = 1;
    return nextJob++;
}

int StartPage(HDC hdc)
{
    PrnJob *j = job(hdc);
    PlatDC *dc = plat_dc(hdc);
    if (!j || !j->pdf || !dc) return SP_ERROR;
    if (!plat_gdi(j->page, GT_BITMAP)) {
        j->page = CreateBitmap(dc->devW, dc->devH, 1, 32, nullptr);
        PlatGdiObj *b = plat_gdi(j->page, GT_BITMAP);
        if (!b) return SP_OUTOFMEMORY;
        b->bmp.selectedIn = hdc;
    }
    dc->s.bitmap = j->page;
    PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP);
    std::fill(b->bmp.px.begin(), b->bmp.px.end(), 0xFFFFFFu);
    j->inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    PrnJob *j = job(hdc);
    PlatDC *dc = plat_dc(hdc);
    if (!j || !j->pdf || !j->inPage) return SP_ERROR;
    j->inPage = false;
    // A page that cannot be ended ends the job: nothing is left half written.
    int failure = PLAT_REFUSAL(pageRefusal, hdc);
    if (!failure && j->abort && !j->abort(hdc, 0)) // the program looks at its messages
        failure = SP_APPABORT;
    if (!failure) {
        PlatGdiObj *b = plat_gdi(j->page, GT_BITMAP);
        if (!b || !pdf_Page(j->pdf, b->bmp.px.data(), b->bmp.w, b->bmp.h)) {
            // The file's own failure, where it is one, names the reason
            // (plat_printer_file); a page that failed while the file took
            // every byte failed by its writer's trouble (plat_printer_trouble),
            // or could not be had in memory.
            j->fileResult = pdf_Failure(j->pdf, &j->fileReason);
            if (!j->fileResult && b) j->trouble = pdf_Trouble(j->pdf);
            failure = j->fileResult ? SP_OUTOFDISK : troubleCode(j->trouble);
        }
    }
    if (failure) {
        abortJob(*j, dc);
        return failure;
    }
    j->pages++;
    return 1;
}

int EndDoc(HDC hdc)
{
    PrnJob *j = job(hdc);
    if (!j || !j->pdf) return SP_ERROR;
    if (j->inPage) EndPage(hdc);
    j->fileResult = pdf_Close(j->pdf, true, &j->fileReason, &j->trouble);
    j->pdf = nullptr;
    dropPage(*j, plat_dc(hdc));
    if (j->trouble.kind != PT_NONE) { // the writer failed it, not the file
        j->fileResult = SF_OK;
        j->fileReason = 0;
        return troubleCode(j->trouble);
    }
    if (j->fileResult == SF_DISK_FULL) return SP_OUTOFDISK;
    if (outOfMemory(*j)) return SP_OUTOFMEMORY;
    if (j->fileResult) return SP_ERROR;
    if (j->system) { // lp takes the file; no shell sees the names
        std::string title = "-t" + (j->docName.empty() ? std::string("document") : j->docName);
        uintptr_t id = pex_Start({"lp", title, j->path}, SW_HIDE);
        int code = 1;
        bool sent = id >= 32 && pex_Wait(id, &code) && code == 0;
        unlink(j->path.c_str());
        if (!sent) return SP_ERROR;
    } else {
        j->output = j->path;
    }
    return 1;
}

int AbortDoc(HDC hdc)
{
    PrnJob *j = job(hdc);
    if (!j) return SP_ERROR;
    abortJob(*j, plat_dc(hdc));
    return 1;
}

int plat_printer_pages(HDC hdc)
{
    PrnJob *j = job(hdc);
    return j ? j->pages : 0;
}

int plat_printer_file(HDC hdc, std::string *path, int *reason)
{
    PrnJob *j = job(hdc);
    if (reason) *reason = 0;
    if (!j) return SF_FAILED;
    if (path) *path = j->path;
    if (reason) *reason = j->fileReason;
    return j->fileResult;
}

std::string plat_printer_trouble(HDC hdc)
{
    PrnJob *j = job(hdc);
    if (!j) return "";
    const PdfTroubleInfo &t = j->trouble;
    char text[160];
    switch (t.kind) {
    case PT_NO_PROCESS:
        if (t.detail == EAGAIN)
            return "no process can be started for the PDF writer: the limit on the user's "
                   "processes is reached";
        std::snprintf(text, sizeof text, "no process can be started for the PDF writer: %s",
                      std::strerror(t.detail));
        return text;
    case PT_WRITER_ENDED:
        std::snprintf(text, sizeof text, "the PDF writer was ended by signal %d (%s)", t.detail,
                      strsignal(t.detail));
        return text;
    case PT_WRITER_SILENT: {
        const int seconds = (PLAT_BOUND(writerSilenceMs, PLAT_WRITER_SILENCE_MS) + 999) / 1000;
        std::snprintf(text, sizeof text,
                      "the PDF writer answered nothing for %d second%s and was ended", seconds,
                      seconds == 1 ? "" : "s");
        return text;
    }
    default: return "";
    }
}

std::string plat_printer_output(HDC hdc)
{
    PrnJob *j = job(hdc);
    return j ? j->output : "";
}

/* ---------------------------------------------------------------------
 * Palettes
 * ------------------------------------------------------------------- */

namespace {
std::unordered_map<HPALETTE, std::vector<PALETTEENTRY>> g_palettes;
std::unordered_map<HDC, HPALETTE> g_selectedPalette;
} // namespace

HPALETTE CreatePalette(const LOGPALETTE *lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return nullptr;
    HPALETTE h = plat_adopt<HPALETTE>(PK_GDI, new PlatGdiObj{GT_PALETTE});
    if (h) g_palettes[h].assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return h;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    if (!plat_dc(hdc) || !plat_gdi(pal, GT_PALETTE)) return nullptr;
    HPALETTE old = g_selectedPalette.count(hdc) ? g_selectedPalette[hdc]
                                                : (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    g_selectedPalette[hdc] = pal;
    return old;
}

UINT RealizePalette(HDC hdc)
{
    return 0;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY *out)
{
    if (!plat_gdi(pal, GT_PALETTE)) return 0;
    std::vector<PALETTEENTRY> entries;
    auto it = g_palettes.find(pal);
    if (it != g_palettes.end())
        entries = it->second;
    else // the default palette: the sixteen standard colours
        for (uint32_t c : dib_DefaultPalette(4))
            entries.push_back(PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0});
    if (!out) return (UINT)entries.size();
    UINT n = 0;
    for (; n < count && start + n < entries.size(); n++)
        out[n] = entries[start + n];
    return n;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY *out)
{
    return GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), start, count, out);
}

void pic_Start()
{
    for (auto &jj : g_jobs)
        if (jj.second.pdf) pdf_Close(jj.second.pdf, false);
    g_jobs.clear();
    g_palettes.clear();
    g_selectedPalette.clear();
}
