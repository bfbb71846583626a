// Fixtures of the picture and printing tests: the editor started headless
// with the sheet's scene as the circuit, pixels read back, scripted dialogs
// and the outside readers.
#include "printfix.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "digital/scope.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>

namespace {

// Null until Script() runs and again after TearDown(). The modal hook holds its own reference to
// the same deque, so steps the hook takes are gone for ScriptDone() too.
std::shared_ptr<std::deque<DialogStep>> script;

// A memory context with a white bitmap of the size selected.
struct Canvas {
    HDC dc;
    HBITMAP bitmap, old;
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Canvas()
    {
        // The bitmap has to leave the context before it is deleted, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

} // namespace

/* ---------------------------------------------------------------------------
 * The editor on the scene
 * ------------------------------------------------------------------------- */

void PictureTest::SetUp()
{
    StartedEditor::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function, so without this check
    // the scene would be built on an editor that never started.
    if (HasFatalFailure()) return;
    BuildScene(dir + "/scene.cir");
    Settings.Grid = Settings.PageBreaks = Settings.fShowNodeNumbers = FALSE;
    FileHeader.TitleBox.mode = 0;
    SetCircuitScale(100);
    View.XOffset = View.YOffset = 0;
    Paint();
    // Comes last, so that TakeBoxes() reports only what the test itself causes.
    plat_clear_message_boxes();
}

void PictureTest::TearDown()
{
    // The hook goes before the base teardown, so a dialog raised while the editor closes is not
    // answered by a leftover step.
    plat_set_modal_hook(nullptr);
    script.reset();
    StartedEditor::TearDown();
}

void PictureTest::Paint()
{
    // UpdateWindow() paints only when there is an invalid region, so the whole client area is
    // invalidated first.
    InvalidateRect(Sheet.MainWnd, nullptr, FALSE);
    UpdateWindow(Sheet.MainWnd);
    Pump();
}

HWND PictureTest::OpenScopeWaveforms()
{
    ObjListNode *sw = Put("Logic Switch", 100, 620);
    ObjListNode *scope = Put("Scope Probe~", 300, 620);
    SaveDeviceData(scope, "S1", nullptr, nullptr, nullptr, nullptr);
    Wire(sw, 1, scope, 1);
    BuildScopeList();
    SetOpenDim();
    USERMenuCommand(App.MainhWnd, cmdWaveforms);
    Pump();
    return Settings.Waves ? Wave.WaveWindow : nullptr;
}

/* ---------------------------------------------------------------------------
 * Pixels
 * ------------------------------------------------------------------------- */

Pixels ScreenPicture(int width, int height)
{
    POINT origin{0, 0};
    ClientToScreen(Sheet.MainWnd, &origin);
    Pixels p{width, height, {}};
    // Row by row from the top, the order Pixels::at() relies on when it indexes y * width + x.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            p.px.push_back(plat_screen_pixel(origin.x + x, origin.y + y));
    return p;
}

Pixels BitmapPixels(HBITMAP bitmap)
{
    // Zeroed, so a handle GetObject() rejects gives a 0 x 0 picture without pixels.
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    Pixels p{bm.bmWidth, bm.bmHeight, {}};
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one context at a time, so callers must have taken it out
    // of theirs.
    HBITMAP old = SelectObject(dc, bitmap);
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            COLORREF c = GetPixel(dc, x, y);
            // A COLORREF keeps red in its low byte, while Pixels wants it high: pure red 0x0000FF
            // becomes 0xFF0000.
            p.px.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
                           GetBValue(c));
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return p;
}

Pixels PlayedPixels(HMETAFILE metafile, int width, int height)
{
    Canvas c(width, height);
    PlayMetaFile(c.dc, metafile);
    // Frees the bitmap for the context BitmapPixels() makes; it is selected again afterwards, as
    // the Canvas destructor expects to find it.
    SelectObject(c.dc, c.old);
    Pixels p = BitmapPixels(c.bitmap);
    SelectObject(c.dc, c.bitmap);
    return p;
}

Pixels DibPixels(const uint8_t *dib)
{
    const auto *h = reinterpret_cast<const BITMAPINFOHEADER *>(dib);
    // A negative height marks rows stored top-down, so -20 still means 20 rows.
    int width = (int)h->biWidth, height = (int)std::abs(h->biHeight);
    // Up to 8 bits per pixel, a zero biClrUsed means a full colour table: 4 bits give 1 << 4 = 16
    // entries. Above that, zero means no table.
    int colours = h->biBitCount <= 8 ? (h->biClrUsed ? (int)h->biClrUsed : 1 << h->biBitCount)
                                     : (int)h->biClrUsed;
    Canvas c(width, height);
    // The pixels follow the header and the 4-byte table entries: with a 40-byte header and 16
    // colours they start at 40 + 64 = 104.
    StretchDIBits(c.dc, 0, 0, width, height, 0, 0, width, height, dib + h->biSize + 4 * colours,
                  reinterpret_cast<const BITMAPINFO *>(dib), DIB_RGB_COLORS, SRCCOPY);
    SelectObject(c.dc, c.old);
    Pixels p = BitmapPixels(c.bitmap);
    SelectObject(c.dc, c.bitmap);
    return p;
}

Pixels ReadPpm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
    // happen to equal a blank or newline.
    in.get();
    Pixels p;
    if (!in || magic != "P6" || most != 255 || width <= 0 || height <= 0) return p;
    std::vector<unsigned char> bytes(size_t(width) * height * 3);
    // The size is set only after a complete read, so a truncated file also returns width 0.
    if (!in.read(reinterpret_cast<char *>(bytes.data()), (std::streamsize)bytes.size())) return p;
    p.width = width;
    p.height = height;
    for (size_t i = 0; i < bytes.size(); i += 3)
        p.px.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return p;
}

int Inked(const Pixels &p)
{
    int n = 0;
    for (uint32_t c : p.px)
        n += c != 0xFFFFFF;
    return n;
}

int Differences(const Pixels &a, const Pixels &b)
{
    // Equal sizes also keep the index into b.px within range below.
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.px.size(); i++)
        n += a.px[i] != b.px[i];
    return n;
}

int DifferencesFromScreen(const Pixels &picture, const Pixels &screen)
{
    // Works on a copy; anything drawn in exactly the background colour turns white as well, not
    // just the empty area.
    Pixels seen = screen;
    COLORREF bk = RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]);
    uint32_t background =
        uint32_t(GetRValue(bk)) << 16 | uint32_t(GetGValue(bk)) << 8 | GetBValue(bk);
    for (uint32_t &c : seen.px)
        if (c == background) c = 0xFFFFFF;
    return Differences(picture, seen);
}

/* ---------------------------------------------------------------------------
 * Dialogs
 * ------------------------------------------------------------------------- */

void Script(std::vector<DialogStep> steps)
{
    script = std::make_shared<std::deque<DialogStep>>(steps.begin(), steps.end());
    // The hook captures this copy, so its deque stays alive even when the global pointer is reset
    // or replaced.
    auto shared = script;
    plat_set_modal_hook([shared](HWND w) {
        if (!shared->empty() && Caption(w) == shared->front().caption) {
            // Copied and removed before it runs: act() may open another dialog, which re-enters
            // the hook and must find the next step at the front.
            DialogStep step = shared->front();
            shared->pop_front();
            step.act(w);
        }
    });
}

bool ScriptDone()
{
    return !script || script->empty();
}

DialogStep ChooseFile(const std::string &caption, const std::string &path)
{
    // The path is captured by value because the step runs long after this function has returned.
    return {caption, [path](HWND dlg) {
                SetDlgItemText(dlg, 1152, path.c_str());
                // The key stroke names no window, so the focus decides where Enter goes.
                SetFocus(GetDlgItem(dlg, 1152));
                plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
            }};
}

DialogStep Cancel(const std::string &caption)
{
    return {caption, [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); }};
}

DialogStep PrintAll()
{
    return {"Print", [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }};
}

DialogStep PrintPages(int from, int to, int copies)
{
    return {"Print", [=](HWND dlg) {
                // Checks 1058 and clears the other buttons from 1056 on.
                CheckRadioButton(dlg, 1056, 1058, 1058);
                SetDlgItemInt(dlg, 1152, (UINT)from, FALSE);
                SetDlgItemInt(dlg, 1153, (UINT)to, FALSE);
                SetDlgItemInt(dlg, 1154, (UINT)copies, FALSE);
                SendMessage(dlg, WM_COMMAND, IDOK, 0);
            }};
}

DialogStep PrintToFile()
{
    return {"Print", [](HWND dlg) {
                CheckDlgButton(dlg, 1040, 1);
                SendMessage(dlg, WM_COMMAND, IDOK, 0);
            }};
}

/* ---------------------------------------------------------------------------
 * Outside readers
 * ------------------------------------------------------------------------- */

std::string RunCommand(const std::string &command, int *code)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    // When the pipe cannot be opened, *code is left as the caller set it.
    if (!p) return out;
    char buf[4096];
    size_t n;
    // Reads to the end before pclose(), so a command with much output is not cut off; appending by
    // count keeps zero bytes.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    // A command ended by a signal has no exit code and gives -1.
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string PythonReader(const char *kind, const std::string &path, const std::string &ppm)
{
    std::string command =
        std::string("python3 '") + PKG_TEST_DIR + "/pictures.py' " + kind + " '" + path + "'";
    if (!ppm.empty()) command += " '" + ppm + "'";
    // Error output is merged in, so a Python traceback shows up in the returned text.
    return RunCommand(command + " 2>&1");
}

int PdfPages(const std::string &path)
{
    std::string info = RunCommand("pdfinfo '" + path + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    // Skips the 6 characters of "Pages:"; atoi() passes over the blanks, so "Pages:   3" gives 3.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

Pixels PdfPage(const std::string &path, int page)
{
    std::string base = path + ".page";
    std::string n = std::to_string(page);
    // First and last page are the same, and -singlefile leaves out the page number suffix, so the
    // output is exactly base + ".ppm".
    RunCommand("pdftoppm -r 150 -f " + n + " -l " + n + " -singlefile '" + path + "' '" + base +
               "'");
    Pixels p = ReadPpm(base + ".ppm");
    // Removed so that a later failed rendering cannot pick up this page.
    std::remove((base + ".ppm").c_str());
    return p;
}

std::vector<std::string> TakeBoxes()
{
    std::vector<std::string> texts;
    for (const PlatMessageBoxRecord &b : plat_message_boxes())
        texts.push_back(b.caption + "|" + b.text);
    // Emptied only after the texts are copied, so the next call starts with newer boxes.
    plat_clear_message_boxes();
    return texts;
}
