// Benchmarks of the window layer: posting and dispatching a million
// messages, and repainting a full-screen window a thousand times.
#include <benchmark/benchmark.h>

#include "plat.h"

namespace {
// Measures the headless window layer with two benchmarks that each open a screen-sized popup
// through make_window, time a loop and shut the platform down. The message benchmark compares the
// deliveries count_proc adds up in handled with the number posted. The paint benchmark sets
// drawLines to choose how much paint_proc draws. The two globals carry data between benchmark and
// window procedure, so they are set before the messages that use them.
long handled = 0;
LRESULT count_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_USER) {
        handled++;
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Paints what a schematic window does: the background, a grid of lines
// and a row of labels.
bool drawLines = false;
LRESULT paint_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // The BeginPaint and EndPaint pair runs with drawLines off too, so that case times the
        // bare paint cycle.
        HDC dc = BeginPaint(h, &ps);
        if (drawLines) {
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
            HPEN old = SelectObject(dc, pen);
            for (int x = 0; x < PLAT_SCREEN_W; x += 32) {
                MoveTo(dc, x, 0);
                LineTo(dc, x, PLAT_SCREEN_H);
            }
            for (int y = 0; y < PLAT_SCREEN_H; y += 32) {
                MoveTo(dc, 0, y);
                LineTo(dc, PLAT_SCREEN_W, y);
            }
            // The old pen goes back first, because a pen must not be deleted while a device
            // context has it selected.
            SelectObject(dc, old);
            DeleteObject(pen);
            SetBkMode(dc, TRANSPARENT);
            for (int x = 0; x < PLAT_SCREEN_W; x += 64)
                TextOut(dc, x + 2, 2, "R12", 3);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

HWND make_window(WNDPROC proc, const char *cls)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    HWND h = CreateWindow(cls, "", WS_POPUP | WS_VISIBLE, 0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H,
                          nullptr, nullptr, plat_instance(), nullptr);
    plat_run_until_idle();
    return h;
}
} // namespace

static void BM_PostAndDispatchMillion(benchmark::State &state)
{
    plat_init(PLAT_BACKEND_HEADLESS);
    HWND h = make_window(count_proc, "Count");
    auto round = [&] {
        handled = 0;
        for (int i = 0; i < 1000000; i++)
            PostMessage(h, WM_USER, i, 0);
        MSG m;
        // The null window takes messages for any window of the thread, and the loop ends once the
        // queue is empty.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        return handled == 1000000;
    };
    round(); // the queue's storage grows once, as in a running program
    for (auto _ : state)
        if (!round()) state.SkipWithError("messages lost");
    plat_shutdown();
}
BENCHMARK(BM_PostAndDispatchMillion)->Unit(benchmark::kMillisecond);

static void BM_RepaintFullWindowThousand(benchmark::State &state)
{
    plat_init(PLAT_BACKEND_HEADLESS);
    // Set before the window exists, since a visible window can be painted while make_window runs.
    drawLines = state.range(0) != 0;
    HWND h = make_window(paint_proc, "Paint");
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) {
            InvalidateRect(h, nullptr, TRUE);
            // Paints at once; left to the queue, the thousand invalidations would merge into fewer
            // paints.
            UpdateWindow(h);
        }
    }
    plat_shutdown();
}
// One iteration is 1,000 repaints, so a result of 5 ms means 5 us a repaint.
BENCHMARK(BM_RepaintFullWindowThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
