// Shared fixture of the palette tests: a headless layer with the palette's
// classes, a parent frame that records what the palette posts to it, and
// bitmap strips drawn by the tests themselves.
#pragma once

#include <gtest/gtest.h>

#include "btndeck_int.h"
#include "plat.h"

#include <vector>

// One message the palette posted to the frame.
struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted &o) const
    {
        return msg == o.msg && wParam == o.wParam && lParam == o.lParam;
    }
};
inline std::ostream &operator<<(std::ostream &os, const Posted &p)
{
    return os << "{" << p.msg << ", " << p.wParam << ", " << p.lParam << "}";
}

// Face colours of the strip's state rows, and the mark colours of its columns.
static const COLORREF kRowFace[4] = {RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255),
                                     RGB(224, 224, 160)};
static const COLORREF kColumnMark[8] = {RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),
                                        RGB(160, 0, 160), RGB(0, 160, 160), RGB(160, 160, 0),
                                        RGB(255, 128, 0), RGB(0, 0, 0)};

class PaletteTest : public ::testing::Test {
protected:
    static std::vector<Posted> &posted()
    {
        static std::vector<Posted> list;
        return list;
    }

    void SetUp() override
    {
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        plat_clock_virtual(1000, 0);
        ASSERT_TRUE(BTNDECKINIT());
        posted().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "PaletteTestFrame";
        RegisterClass(&wc);
        frame = CreateWindow("PaletteTestFrame", "Palette", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             640, 400, nullptr, nullptr, plat_instance(), nullptr);
        ASSERT_NE(frame, nullptr);
        plat_run_until_idle();
    }
    void TearDown() override { plat_shutdown(); }

    // A strip of count columns and rows state rows of w x h cells: each cell
    // framed in black, filled with its row's face colour, with its column's
    // mark in the middle (shifted by a pixel in the pressed row).
    static HBITMAP strip(int count, int rows, int w, int h)
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, count * w, rows * h);
        ReleaseDC(nullptr, screen);
        HBITMAP old = SelectObject(dc, bmp);
        for (int r = 0; r < rows; r++)
            for (int i = 0; i < count; i++) {
                RECT cell{i * w, r * h, (i + 1) * w, (r + 1) * h};
                fill(dc, cell, RGB(0, 0, 0));
                InflateRect(&cell, -1, -1);
                fill(dc, cell, kRowFace[r]);
                int shift = r == 1 ? 1 : 0;
                RECT mark{i * w + w / 3 + shift, r * h + h / 3 + shift, (i + 1) * w - w / 3 + shift,
                          (r + 1) * h - h / 3 + shift};
                fill(dc, mark, kColumnMark[i % 8]);
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        return bmp;
    }

    // Records with ids from first upward; gap names a tool with a gap before it.
    static std::vector<ToolButtonSpec> specs(int count, int first, int gap = -1)
    {
        std::vector<ToolButtonSpec> s(count);
        for (int i = 0; i < count; i++) {
            s[i] = ToolButtonSpec{};
            s[i].id = (int16_t)(first + i);
            s[i].style = i == gap ? TOOLSTYLE_GAP : 0;
        }
        return s;
    }

    // A copy of a palette window's button table.
    static std::vector<ToolButton> table(HWND hwnd)
    {
        std::vector<ToolButton> out;
        HGLOBAL h = (HGLOBAL)GetWindowLong(hwnd, TS_TABLE * sizeof(LONG_PTR));
        int n = (int)GetWindowLong(hwnd, TS_COUNT * sizeof(LONG_PTR));
        if (auto *b = (ToolButton *)GlobalLock(h)) {
            out.assign(b, b + n);
            GlobalUnlock(h);
        }
        return out;
    }
    static LONG_PTR slot(HWND hwnd, ToolSlot s)
    {
        return GetWindowLong(hwnd, s * sizeof(LONG_PTR));
    }

    // A point of a window's client area in screen coordinates.
    static POINT screen_point(HWND hwnd, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // The centre of tool i of a palette window, in screen coordinates.
    static POINT tool_centre(HWND hwnd, int i)
    {
        RECT r = table(hwnd)[i].rc;
        return screen_point(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The state row tool i shows on the screen, read from its face colour.
    static int shown_row(HWND hwnd, int i)
    {
        RECT r = table(hwnd)[i].rc;
        POINT p = screen_point(hwnd, r.left + 2, r.top + 2);
        COLORREF c = plat_screen_color(p.x, p.y);
        for (int row = 0; row < 4; row++)
            if (c == kRowFace[row]) return row;
        return -1;
    }

    static void press(POINT p)
    {
        plat_input_mouse_move(p.x, p.y);
        plat_input_mouse_button(0, TRUE);
        plat_run_until_idle();
    }
    static void move(POINT p)
    {
        plat_input_mouse_move(p.x, p.y);
        plat_run_until_idle();
    }
    static void release(POINT p)
    {
        plat_input_mouse_move(p.x, p.y);
        plat_input_mouse_button(0, FALSE);
        plat_run_until_idle();
    }
    static void click(POINT p)
    {
        press(p);
        release(p);
    }

    HWND frame = nullptr;

private:
    static void fill(HDC dc, RECT r, COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    static LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_COMMAND || m == WM_TOOLHINT || m == WM_TOOLBOXCLOSED) {
            posted().push_back(Posted{m, wp, lp});
            return 0;
        }
        return DefWindowProc(h, m, wp, lp);
    }
};
