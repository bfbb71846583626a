// The frame of the window benchmarks: a plain window standing in for the
// program's frame, found by the data model through its frame hook; and the
// device library records by name.
#pragma once

#include "model/hooks.h"
#include "model/records.h"
#include "plat.h"

#include <cstring>

inline HWND BenchFrame;

inline HWND BenchFrameWindow()
{
    return BenchFrame;
}

inline LRESULT BenchFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(w, m, wp, lp);
}

// Opens the frame, 1024 x 768 at the top left of the screen, with the given
// menu bar (none when null), and gives it to the data model.
inline void OpenBenchFrame(HMENU bar)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = BenchFrameProc;
    wc.lpszClassName = "BenchFrame";
    RegisterClass(&wc);
    BenchFrame = CreateWindow("BenchFrame", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024,
                              768, nullptr, bar, plat_instance(), nullptr);
    ModelHooks.app.frameWindow = BenchFrameWindow;
}

// The library record of the named device; null when the library has none.
inline ObjLibNode *BenchLib(const char *name)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (!std::strcmp(l->name, name)) return l;
    return nullptr;
}
