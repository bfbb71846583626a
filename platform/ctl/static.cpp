// Static controls: text (left, centred, right, with or without word wrap),
// filled and framed rectangles, and icons.
#include "ctl_int.h"

namespace {

// The low four bits of the style choose the path: rectangle and icon kinds draw and return at
// once, while other kinds go on to draw text over the face colour.
void paint(HWND w, HDC dc)
{
    RECT rc;
    GetClientRect(w, &rc);
    DWORD style = (DWORD)GetWindowLong(w, GWL_STYLE);
    int k = int(style & 0x0F);
    COLORREF black = RGB(0, 0, 0), grey = ctl_Shadow(), white = RGB(255, 255, 255);
    switch (k) {
    case SS_BLACKRECT: ctl_FillRect(dc, rc, black); return;
    case SS_GRAYRECT: ctl_FillRect(dc, rc, grey); return;
    case SS_WHITERECT: ctl_FillRect(dc, rc, white); return;
    case SS_BLACKFRAME: ctl_FrameRect(dc, rc, black); return;
    case SS_GRAYFRAME: ctl_FrameRect(dc, rc, grey); return;
    case SS_WHITEFRAME: ctl_FrameRect(dc, rc, white); return;
    case SS_ICON: {
        std::string name = ctl_WindowText(w);
        HINSTANCE inst = (HINSTANCE)(UINT_PTR)GetWindowWord(w, GWW_HINSTANCE);
        // The control's text serves as the icon's resource name. A zero instance word falls back
        // to the layer's instance, and if no icon loads nothing is drawn.
        if (HICON icon = LoadIcon(inst ? inst : plat_instance(), name.c_str()))
            DrawIcon(dc, 0, 0, icon);
        return;
    }
    default: break;
    }
    ctl_FillRect(dc, rc, ctl_Face());
    HFONT of = SelectObject(dc, ctl_Font(w));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ctl_Text(IsWindowEnabled(w)));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    bool prefix = !(style & SS_NOPREFIX);
    bool wrap = k == SS_LEFT || k == SS_CENTER || k == SS_RIGHT;
    std::vector<std::string> lines = ctl_Lines(dc, ctl_WindowText(w), wrap ? rc.right : 0);
    int y = 0;
    for (const std::string &l : lines) {
        int tw = ctl_TextWidth(dc, l, prefix);
        int x = k == SS_CENTER ? (rc.right - tw) / 2 : k == SS_RIGHT ? rc.right - tw : 0;
        ctl_DrawMnemonic(dc, x, y, l, prefix);
        y += tm.tmHeight;
        // Tested after drawing, so a line that only partly fits still shows.
        if (y >= rc.bottom) break;
    }
    SelectObject(dc, of);
}

const CtlClass kStatic = {.paint = paint};

} // namespace

LRESULT ctl_StaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Passes the mouse on to the window underneath, so a label never takes a click.
    case WM_NCHITTEST: return HTTRANSPARENT;
    }
    return ctl_DefProc(kStatic, w, msg, wp, lp);
}
