// Fuzz target of the drawing calls: a byte stream read as calls with 16-bit
// arguments (the coordinates drawing code works in) on a window and on a
// memory bitmap, under any mapping, pen, brush, font and raster operation.
#include "core_int.h"

#include <cstring>

namespace {
// A cursor over the input that yields zeros once it runs out, so a call cut short still gets all
// its arguments without reading past the end. Words are sign-extended and span -32768 to 32767.
struct Reader {
    const uint8_t *p;
    size_t n;
    int byte() { return n ? (n--, *p++) : 0; }
    int word() { return (int16_t)(byte() | (byte() << 8)); }
};
LRESULT proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(h, m, wp, lp);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs once per process, so the layer and window class are shared by
    // all inputs, while the window, contexts and bitmap below are made anew for each.
    static bool started = [] {
        plat_init(PLAT_BACKEND_HEADLESS);
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "Fuzz";
        return RegisterClass(&wc) != 0;
    }();
    (void)started;
    HWND w = CreateWindow("Fuzz", "f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 90, nullptr,
                          nullptr, nullptr, nullptr);
    HDC win = GetDC(w), mem = CreateCompatibleDC(win);
    HBITMAP bmp = CreateCompatibleBitmap(win, 40, 30);
    SelectObject(mem, bmp);
    Reader r{data, size};
    std::vector<HGDIOBJ> made;
    // At most 64 operations run per input, which bounds the time spent on a long one.
    for (int ops = 0; r.n && ops < 64; ops++) {
        int op = r.byte();
        // The top bit picks the surface and the remainder picks the call: 0x81 is 129, and 129 %
        // 24 is 9, so it sets a pixel on the bitmap.
        HDC dc = (op & 0x80) ? mem : win;
        int a = r.word(), b = r.word(), c = r.word(), d = r.word();
        switch (op % 24) {
        case 0:
            MoveTo(dc, a, b);
            LineTo(dc, c, d);
            break;
        case 1: Rectangle(dc, a, b, c, d); break;
        case 2: Ellipse(dc, a, b, c, d); break;
        case 3: RoundRect(dc, a, b, c, d, r.word(), r.word()); break;
        case 4: Arc(dc, a, b, c, d, r.word(), r.word(), r.word(), r.word()); break;
        case 5: Pie(dc, a, b, c, d, r.word(), r.word(), r.word(), r.word()); break;
        case 6: Chord(dc, a, b, c, d, r.word(), r.word(), r.word(), r.word()); break;
        case 7: {
            POINT pts[5] = {{a, b}, {c, d}, {r.word(), r.word()}, {r.word(), r.word()}, {a, d}};
            SetPolyFillMode(dc, r.byte() & 1 ? WINDING : ALTERNATE);
            // The count is 2 to 5, so it never exceeds the five points in the array.
            Polygon(dc, pts, 2 + (r.byte() % 4));
            break;
        }
        case 8: FloodFill(dc, a, b, RGB(c, d, 0)); break;
        // Going through uint16_t stops a negative d from spreading its sign bits over the half
        // that holds c.
        case 9: SetPixel(dc, a, b, (COLORREF)((uint16_t)c << 16 | (uint16_t)d)); break;
        case 10: {
            RECT rc{a, b, c, d};
            FillRect(dc, &rc, (HBRUSH)GetStockObject(r.byte() % 6));
            break;
        }
        case 11:
            // The remainder keeps the sign, so sizes run from -199 to 199: negative extents are
            // still tried, but huge copies are not.
            BitBlt(dc, a, b, c % 200, d % 200, (op & 1) ? win : mem, r.word(), r.word(), SRCCOPY);
            break;
        case 12:
            StretchBlt(dc, a, b, c, d, mem, r.word(), r.word(), r.word(), r.word(),
                       (DWORD)r.word() << 16);
            break;
        case 13:
            // Modes 1 to 8 run from MM_TEXT to MM_ANISOTROPIC. The mode is set first because
            // extents are ignored outside the scalable modes.
            SetMapMode(dc, 1 + r.byte() % 8);
            SetWindowExt(dc, a, b);
            SetViewportExt(dc, c, d);
            break;
        case 14:
            SetViewportOrg(dc, a, b);
            SetWindowOrg(dc, c, d);
            break;
        case 15: {
            HPEN p = CreatePen(r.byte() % 7, a, RGB(b, c, d));
            made.push_back(p);
            SelectObject(dc, p);
            break;
        }
        case 16: {
            HBRUSH br = CreateHatchBrush(r.byte() % 6, RGB(a, b, c));
            made.push_back(br);
            if (br) SelectObject(dc, br);
            break;
        }
        case 17: {
            LOGFONT lf{};
            lf.lfHeight = a;
            lf.lfWidth = b % 64;
            lf.lfEscapement = c;
            lf.lfWeight = d;
            strcpy(lf.lfFaceName, (op & 1) ? "Courier New" : "Arial");
            HFONT f = CreateFontIndirect(&lf);
            made.push_back(f);
            SelectObject(dc, f);
            // Five bits are enough for the alignment flags, including TA_BASELINE, which is 24.
            SetTextAlign(dc, (UINT)r.byte() & 31);
            break;
        }
        case 18: {
            char t[] = "Ab\tc";
            TextOut(dc, a, b, t, 4);
            // A single tab entry means stops at its multiples, and here it may be zero or
            // negative.
            TabbedTextOut(dc, c, d, t, 4, 1, &a, 0);
            break;
        }
        case 19:
            SetROP2(dc, 1 + r.byte() % 16);
            SetBkMode(dc, 1 + (r.byte() & 1));
            break;
        case 20: IntersectClipRect(dc, a, b, c, d); break;
        case 21: ExcludeClipRect(dc, a, b, c, d); break;
        case 22: {
            RECT u;
            RECT s{a, b, c, d};
            ScrollDC(dc, a % 50, b % 50, &s, nullptr, nullptr, &u);
            break;
        }
        default: {
            // Save and restore are paired within one operation, so saved levels do not pile up
            // over the run.
            int n = SaveDC(dc);
            RestoreDC(dc, (op & 1) ? n : -1);
            break;
        }
        }
    }
    ReleaseDC(w, win);
    // The memory context goes before its bitmap, since a selected bitmap cannot be deleted. The
    // pens, brushes and fonts follow once both contexts are given up.
    DeleteDC(mem);
    DeleteObject(bmp);
    for (HGDIOBJ o : made)
        DeleteObject(o);
    DestroyWindow(w);
    return 0;
}
