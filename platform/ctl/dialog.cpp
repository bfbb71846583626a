// The dialog manager: dialogs made from templates, modal loops, keyboard
// navigation, default buttons and the dialog item calls.
#include "ctl_int.h"
#include "plat_dialogs.h"
#include "plat_objects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

// Builds dialog windows from parsed templates and runs them. create makes the window and its
// controls and keeps a DlgState per window in g_dlg, which the window procedure, the modal loop
// and the navigation calls look up by handle. Messages reach dialogProc, which asks the program's
// procedure first and hands what it leaves to DefDlgProc. dlg_RunModal pumps messages through
// IsDialogMessage until EndDialog marks the state as ended, then destroys the window. WM_NCDESTROY
// drops the state, so a DlgState pointer must not be used once the window may have gone.
#define DLG_CLASS "#32770"

namespace {

struct DlgState {
    DLGPROC proc = nullptr;
    bool modal = false, ended = false;
    int result = 0;
    // 0 means that there is no default button; DM_GETDEFID then answers 0 and Enter falls back to
    // IDOK.
    int defId = 0;
    HWND savedFocus = nullptr;
    HFONT font = nullptr;
    // True when create made the font itself, so that it is deleted with the dialog; the font from
    // ctl_DialogFont is left alone.
    bool ownFont = false;
    int baseX = 6, baseY = 13; // pixels per 4 horizontal and 8 vertical units
    std::vector<HWND> order;   // controls in template order
};

std::unordered_map<HWND, std::unique_ptr<DlgState>> g_dlg;
// Messages sent while CreateWindowEx is still running arrive before the handle is in g_dlg;
// dialogProc finds the procedure through this pointer instead.
DlgState *g_creating = nullptr; // the state of a dialog inside CreateWindow
std::function<void(HWND)> g_modalHook;

DlgState *state(HWND dlg)
{
    return ctl_StateOf(g_dlg, dlg);
}

DWORD styleOf(HWND w)
{
    return (DWORD)GetWindowLong(w, GWL_STYLE);
}

// The direct child of dlg that holds w (w itself, or a combo box's edit).
HWND topControl(HWND dlg, HWND w)
{
    // The walk ends at null when w is the dialog itself or lies outside it, so callers have to
    // accept a null result.
    while (w && GetParent(w) != dlg)
        w = GetParent(w);
    return w;
}

// Every control of the dialog in tab order: the template's first, then any
// made later.
std::vector<HWND> controls(HWND dlg)
{
    std::vector<HWND> out;
    if (DlgState *s = state(dlg))
        for (HWND c : s->order)
            if (IsWindow(c)) out.push_back(c);
    // Others in the order they were made: the newest child is on top.
    std::vector<HWND> rest;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (std::find(out.begin(), out.end(), c) == out.end()) rest.push_back(c);
    out.insert(out.end(), rest.rbegin(), rest.rend());
    return out;
}

bool canFocus(HWND c)
{
    return IsWindowVisible(c) && IsWindowEnabled(c);
}

bool isPushButton(HWND c)
{
    if (ctl_ClassName(c) != "button") return false;
    DWORD k = styleOf(c) & 0x0F;
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

// The default button follows the focus among push buttons and returns to
// the dialog's own default when the focus leaves them.
void trackDefault(HWND dlg, HWND focus)
{
    DlgState *s = state(dlg);
    if (!s) return;
    // With the focus in an edit and defId 1, button 1 is wanted. With the focus on push button 2
    // that one is, and button 1 goes back to the plain style.
    HWND want =
        focus && isPushButton(focus) ? focus : (s->defId ? GetDlgItem(dlg, s->defId) : nullptr);
    for (HWND c : controls(dlg))
        if (isPushButton(c)) {
            DWORD k = styleOf(c) & 0x0F;
            DWORD should = c == want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            if (k != should) SendMessage(c, BM_SETSTYLE, should, TRUE);
        }
}

void focusControl(HWND dlg, HWND c)
{
    if (!c) return;
    SetFocus(c);
    // A control that reports DLGC_HASSETSEL gets its whole text selected, from 0 to 0xFFFF packed
    // in lParam, so that typing replaces the old value.
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(c, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    trackDefault(dlg, c);
}

void pressButton(HWND c)
{
    SendMessage(c, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(c, WM_KEYUP, VK_SPACE, 0);
}

void command(HWND dlg, int id, HWND ctl)
{
    // The message is packed the 16-bit way: the id alone in wParam, the control in the low word of
    // lParam and the notification code in the high word.
    SendMessage(dlg, WM_COMMAND, (WPARAM)id, MAKELPARAM(ctl_Word(ctl), BN_CLICKED));
}

// The control whose text marks ch with '&'.
HWND mnemonicControl(HWND dlg, char ch)
{
    for (HWND c : controls(dlg)) {
        std::string t = ctl_WindowText(c);
        // Stops one short of the end so that t[i + 1] exists. In "A && &B" the doubled pair is
        // skipped as a literal ampersand and B is the marked letter. The first single '&' decides;
        // later ones are not looked at.
        for (size_t i = 0; i + 1 < t.size(); i++)
            if (t[i] == '&') {
                if (t[i + 1] == '&') {
                    i++;
                    continue;
                }
                if (std::tolower((unsigned char)t[i + 1]) == std::tolower((unsigned char)ch))
                    return c;
                break;
            }
    }
    return nullptr;
}

bool mnemonic(HWND dlg, char ch)
{
    HWND c = mnemonicControl(dlg, ch);
    if (!c || !IsWindowEnabled(c)) return false;
    std::string cls = ctl_ClassName(c);
    if (cls == "static") { // a label gives the focus to the control after it
        std::vector<HWND> all = controls(dlg);
        auto it = std::find(all.begin(), all.end(), c);
        for (++it; it != all.end(); ++it)
            if (canFocus(*it) && ctl_ClassName(*it) != "static") {
                focusControl(dlg, *it);
                return true;
            }
        return false;
    }
    focusControl(dlg, c);
    if (cls == "button" && (styleOf(c) & 0x0F) != BS_GROUPBOX) pressButton(c);
    return true;
}

/* ---------------------------------------------------------------------
 * Keyboard navigation
 * ------------------------------------------------------------------- */

bool dialogKey(HWND dlg, const MSG *m)
{
    HWND focus = GetFocus();
    // The focus may sit in a combo box's edit, while tab and group order know the dialog's direct
    // children. Navigation therefore starts from the top control, but the focused window itself
    // says which keys it wants.
    HWND ctl = topControl(dlg, focus);
    LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, m->wParam, (LPARAM)m) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (m->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        HWND next = GetNextDlgTabItem(dlg, ctl, shift);
        // Into a group of radio buttons: the checked one takes the focus.
        if (next && (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            for (HWND r : dlg_GroupOf(next))
                if ((SendMessage(r, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                    SendMessage(r, BM_GETCHECK, 0, 0) && canFocus(r))
                    next = r;
        focusControl(dlg, next);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        // Left and Up go back, Right and Down go forward, wrapping inside the group. When no other
        // control can take the focus, the key is used up without effect.
        HWND next = GetNextDlgGroupItem(dlg, ctl, m->wParam == VK_LEFT || m->wParam == VK_UP);
        if (!next || next == ctl) return true;
        focusControl(dlg, next);
        if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON &&
            (styleOf(next) & 0x0F) == BS_AUTORADIOBUTTON)
            pressButton(next);
        return true;
    }
    case VK_RETURN: {
        HWND target = nullptr;
        if (ctl && isPushButton(ctl))
            target = ctl;
        else {
            // The question goes through dialogProc, so the dialog's own procedure may answer it
            // first. With defId 5 the low word is 5 and the high word DC_HASDEFID.
            LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            target = GetDlgItem(dlg, id);
            if (!target) {
                command(dlg, id, nullptr);
                return true;
            }
        }
        // A disabled default button gets no command, yet the key is still used up.
        if (IsWindowEnabled(target)) command(dlg, GetDlgCtrlID(target), target);
        return true;
    }
    case VK_ESCAPE:
        // With a combo box's list dropped down Escape closes the list alone.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (ctl_ClassName(c) == "combobox" && SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) {
                SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
                return true;
            }
        command(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL));
        return true;
    }
    return false;
}

/* ---------------------------------------------------------------------
 * Creation
 * ------------------------------------------------------------------- */

void measureBase(DlgState &s)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT of = SelectObject(dc, s.font);
    static const char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The extent covers all 52 letters. Dividing by 26 gives twice the mean width, and adding 1
    // before halving rounds it: 312 pixels give 12 and then 6, 338 give 13 and then 7.
    int w = LOWORD(GetTextExtent(dc, abc, 52));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, of);
    DeleteDC(dc);
    s.baseX = std::max(1, (w / 26 + 1) / 2);
    s.baseY = std::max<int>(1, tm.tmHeight);
}

HWND create(const DlgTemplate &t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    ctl_RegisterClasses();
    auto sp = std::make_unique<DlgState>();
    DlgState &s = *sp;
    s.proc = proc;
    s.modal = modal;
    if (t.fontFace != "MS Sans Serif" || t.pointSize != 8) {
        // Points become pixels at 96 per inch, with 36 added to round to the nearest: 8 points
        // give 804 / 72 = 11, 10 points give 996 / 72 = 13. The minus sign asks for character
        // height, not cell height.
        s.font = CreateFont(-(t.pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                            ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH | FF_SWISS, t.fontFace.c_str());
        s.ownFont = s.font != nullptr;
    }
    if (!s.font) s.font = ctl_DialogFont();
    measureBase(s);
    // Works from the base units, so measureBase has to run first. With baseX 6 a width of 50 units
    // gives 300 / 4 = 75 pixels; fractions are cut off.
    auto px = [&](int v) { return t.pixels ? v : v * s.baseX / 4; };
    auto py = [&](int v) { return t.pixels ? v : v * s.baseY / 8; };

    POINT origin{px(t.x), py(t.y)};
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
    // WS_VISIBLE is held back so that the window does not appear before it has its final size, its
    // controls and its initial values; the end of this function shows it.
    DWORD style = (t.style & ~WS_VISIBLE);
    if (style & DS_MODALFRAME) style |= WS_DLGFRAME;
    g_creating = &s;
    HWND dlg = CreateWindowEx((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0, DLG_CLASS,
                              t.caption.c_str(), style, origin.x, origin.y, px(t.cx), py(t.cy),
                              owner, nullptr, plat_instance(), nullptr);
    g_creating = nullptr;
    if (!dlg) {
        if (s.ownFont) DeleteObject((HGDIOBJ)s.font);
        return nullptr;
    }
    // Moving the pointer leaves the object where it is, so s and the two lambdas stay valid below.
    g_dlg[dlg] = std::move(sp);
    // Grow the window so that its client area has the template's size.
    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    // Window width less client width is the frame. A window of 300 with a client width of 294 has
    // 6 pixels of frame, so it grows to 306.
    int w = (wr.right - wr.left) - cr.right + px(t.cx);
    int h = (wr.bottom - wr.top) - cr.bottom + py(t.cy);
    int x = wr.left, y = wr.top;
    if (t.centred) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    MoveWindow(dlg, std::max(0, x), std::max(0, y), w, h, FALSE);

    DlgState *ds = state(dlg);
    for (const DlgItem &it : t.items) {
        // A combo box's scroll bar belongs to its list, not to the box.
        DWORD style =
            it.cls == "combobox" ? it.style & ~(DWORD)(WS_VSCROLL | WS_HSCROLL) : it.style;
        HWND c = CreateWindowEx(0, it.cls.c_str(), it.text.c_str(), style | WS_CHILD, px(it.x),
                                py(it.y), px(it.cx), py(it.cy), dlg, (HMENU)(UINT_PTR)(WORD)it.id,
                                plat_instance(), nullptr);
        if (!c) {
            // One control that cannot be made gives up the whole dialog; WM_NCDESTROY then frees
            // its font and state.
            DestroyWindow(dlg);
            return nullptr;
        }
        SendMessage(c, WM_SETFONT, (WPARAM)ds->font, 0);
        ds->order.push_back(c);
        if (it.cls == "button" && (it.style & 0x0F) == BS_DEFPUSHBUTTON && !ds->defId)
            ds->defId = it.id;
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    auto init = [&] { return proc(dlg, WM_INITDIALOG, (WPARAM)first, param); };
    // A nonzero answer to WM_INITDIALOG asks for the first tab stop to get the focus; zero leaves
    // the focus as the procedure set it. The procedure may also have destroyed the dialog, hence
    // the IsWindow test after the call.
    if (proc && plat_call_program(init, BOOL(FALSE)) && first && IsWindow(dlg))
        focusControl(dlg, first);
    // IsWindow has to be tested first, because ds is gone when the window is. A dialog already
    // ended during WM_INITDIALOG is not shown at all.
    if (IsWindow(dlg) && (t.style & WS_VISIBLE) && !ds->ended) ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

HWND createNamed(LPCSTR name, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    const PlatResBlock *b = plat_find_resource("dialog", name);
    DlgTemplate t;
    std::string err;
    if (!b || !dlgt_Parse(*b, &t, &err)) return nullptr;
    return create(t, owner, proc, param, modal);
}

LRESULT dialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    DlgState *s = state(dlg);
    if (!s) s = g_creating;
    if (s && s->proc && msg != WM_INITDIALOG) {
        // Handled messages answer with the procedure's value (for the list
        // keys -1 or -2 as the list box reads them); FALSE leaves them to the
        // default processing.
        DLGPROC proc = s->proc;
        // The procedure may destroy the dialog and its state with it, so proc is copied out
        // beforehand and s is not touched after the call.
        BOOL r = plat_call_program([&] { return proc(dlg, msg, wp, lp); }, BOOL(FALSE));
        // WM_NCDESTROY goes on to DefDlgProc even when the procedure claims it, or the state and
        // its font would stay behind.
        if (r && msg != WM_NCDESTROY) return r;
    }
    return DefDlgProc(dlg, msg, wp, lp);
}

} // namespace

/* ---------------------------------------------------------------------
 * Classes
 * ------------------------------------------------------------------- */

bool g_classesDone = false;

// Forgets all dialog states and lets ctl_RegisterClasses register the classes again. It does not
// destroy windows.
void dlg_Reset()
{
    g_dlg.clear();
    g_classesDone = false;
    g_modalHook = nullptr;
}

void ctl_RegisterClasses()
{
    if (g_classesDone) return;
    g_classesDone = true;
    struct Cls {
        const char *name;
        WNDPROC proc;
        UINT style;
        LPCSTR cursor;
    } list[] = {
        {"button", ctl_ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"static", ctl_StaticProc, CS_PARENTDC, IDC_ARROW},
        {"edit", ctl_EditProc, CS_DBLCLKS, IDC_IBEAM},
        {"listbox", ctl_ListBoxProc, CS_DBLCLKS, IDC_ARROW},
        {"combobox", ctl_ComboProc, CS_DBLCLKS, IDC_ARROW},
        {"scrollbar", ctl_ScrollBarProc, CS_DBLCLKS, IDC_ARROW},
        {DLG_CLASS, dialogProc, CS_SAVEBITS, IDC_ARROW},
        {ctl_ViewerClass, ctl_ViewerProc, 0, IDC_ARROW},
    };
    for (const Cls &c : list) {
        WNDCLASS wc{};
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = 8;
        wc.hCursor = LoadCursor(nullptr, c.cursor);
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

void plat_modal_idle(HWND waiting);

void plat_set_modal_hook(std::function<void(HWND)> hook)
{
    g_modalHook = std::move(hook);
}

/* ---------------------------------------------------------------------
 * Dialog boxes
 * ------------------------------------------------------------------- */

HWND dlg_CreateIndirect(const DlgTemplate &t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    // For a template already in memory. The modal flag starts no loop here: it keeps EndDialog
    // from hiding the window, and the waiting is left to dlg_RunModal.
    return create(t, owner, proc, param, modal);
}

int dlg_RunModal(HWND dlg, HWND owner)
{
    DlgState *s = state(dlg);
    if (!s) return -1;
    s->modal = true;
    // A child window given as owner stands for its top-level window: that
    // is what is disabled, so that neither the frame's menus nor its other
    // children act while the dialog waits for its answer.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Remembered so that a window already disabled, for instance by an outer modal loop, stays
    // disabled when this dialog ends.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    if (!s->ended) {
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
    }
    int idle = 0;
    // The state is looked up afresh on each pass, since a dispatched message may have destroyed
    // the dialog; IsWindow guards the lookup.
    while (IsWindow(dlg) && !state(dlg)->ended) {
        MSG m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            idle = 0;
            if (m.message == WM_QUIT) { // ends the dialog; the quit stays for the caller
                PostQuitMessage((int)m.wParam);
                state(dlg)->result = IDCANCEL;
                break;
            }
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            continue;
        }
        if (plat_backend() != PLAT_BACKEND_HEADLESS) {
            WaitMessage();
            continue;
        }
        // Headless and idle: the test's hook answers; a loop left idle is
        // cancelled, first through the dialog's own Cancel, then for good.
        idle++;
        // A removed message sets the count back to 0. With a hook, pass 1 is the hook's, pass 2
        // sends IDCANCEL and pass 3 ends the dialog; without one, passes 1 and 2 both send
        // IDCANCEL.
        if (idle == 1 && g_modalHook)
            g_modalHook(dlg);
        else if (idle <= 2)
            command(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL));
        else {
            EndDialog(dlg, IDCANCEL);
            break;
        }
    }
    // Read before DestroyWindow, which erases the state. A dialog that its own procedure destroyed
    // counts as cancelled.
    int result = IsWindow(dlg) && state(dlg) ? state(dlg)->result : IDCANCEL;
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // the activation back.
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

int DialogBoxParam(HINSTANCE, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND dlg = createNamed(name, owner, proc, param, true);
    return dlg ? dlg_RunModal(dlg, owner) : -1;
}

int DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(inst, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    return createNamed(name, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(inst, name, owner, proc, 0);
}

// Marks the dialog instead of destroying it: the modal loop sees ended, reads the result and
// destroys the window itself. A modeless dialog has no such loop, so it is hidden and its owner
// must destroy it.
BOOL EndDialog(HWND dlg, int result)
{
    DlgState *s = state(dlg);
    if (!s) return FALSE;
    s->ended = true;
    s->result = result;
    if (!s->modal) ShowWindow(dlg, SW_HIDE);
    return TRUE;
}

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    DlgState *s = state(dlg);
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(dlg, &rc);
        ctl_FillRect((HDC)wp, rc, ctl_Face());
        return 1;
    }
    case WM_CLOSE: command(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL)); return 0;
    case WM_SETFOCUS:
        if (s && s->savedFocus && IsWindow(s->savedFocus) && IsChild(dlg, s->savedFocus))
            SetFocus(s->savedFocus);
        else if (HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE))
            focusControl(dlg, first);
        return 0;
    case WM_ACTIVATE:
        if (s && LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(dlg, f)) s->savedFocus = f;
        }
        return DefWindowProc(dlg, msg, wp, lp);
    case DM_GETDEFID: return s && s->defId ? MAKELONG(s->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (s) {
            s->defId = (int)wp;
            trackDefault(dlg, GetFocus() ? topControl(dlg, GetFocus()) : nullptr);
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means that wParam is the control to focus. Otherwise wParam
        // gives the direction, nonzero for the previous tab stop.
        HWND c =
            LOWORD(lp) ? (HWND)wp : GetNextDlgTabItem(dlg, topControl(dlg, GetFocus()), wp != 0);
        focusControl(dlg, c);
        return 0;
    }
    case WM_NCDESTROY:
        if (s && s->ownFont) DeleteObject((HGDIOBJ)s->font);
        g_dlg.erase(dlg);
        break;
    }
    return DefWindowProc(dlg, msg, wp, lp);
}

BOOL IsDialogMessage(HWND dlg, LPMSG m)
{
    if (!dlg || !m || !IsWindow(dlg) || (m->hwnd != dlg && !IsChild(dlg, m->hwnd))) return FALSE;
    switch (m->message) {
    case WM_KEYDOWN:
        if (dialogKey(dlg, m)) return TRUE;
        break;
    case WM_CHAR: {
        HWND focus = GetFocus();
        LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, m->wParam, (LPARAM)m) : 0;
        if (code & DLGC_WANTALLKEYS) break;
        if (m->wParam == '\t' || m->wParam == '\r' || m->wParam == 27)
            return TRUE; // their keys were handled as WM_KEYDOWN
        // When the focused control takes no characters, a plain letter works as a mnemonic without
        // Alt: on a check box, 'o' can press "&OK".
        if (!(code & DLGC_WANTCHARS) && mnemonic(dlg, (char)m->wParam)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (mnemonic(dlg, (char)m->wParam)) return TRUE;
        break;
    }
    // TRUE is also the answer for messages dispatched here, so the caller must not dispatch them a
    // second time.
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

/* ---------------------------------------------------------------------
 * Items
 * ------------------------------------------------------------------- */

HWND GetDlgItem(HWND dlg, int id)
{
    if (!dlg || !IsWindow(dlg)) return nullptr;
    // Ids are compared as 16-bit words, so -1 finds a control whose id is kept as 65535. When
    // several controls share an id, the topmost in window order is found.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((WORD)GetDlgCtrlID(c) == (WORD)id) return c;
    return nullptr;
}

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int size)
{
    if (!buf || size <= 0) return 0;
    buf[0] = 0;
    HWND c = GetDlgItem(dlg, id);
    return c ? GetWindowText(c, buf, size) : 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text)
{
    if (HWND c = GetDlgItem(dlg, id)) SetWindowText(c, text ? text : "");
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL *translated, BOOL isSigned)
{
    // Stays FALSE through each early return, which is how a caller tells a failed read from a real
    // 0.
    if (translated) *translated = FALSE;
    char buf[64];
    if (!GetDlgItem(dlg, id)) return 0;
    GetDlgItemText(dlg, id, buf, sizeof buf);
    const char *p = buf;
    while (*p == ' ')
        p++;
    bool neg = false;
    // Read as signed, "-5" gives v = 5 and neg, then -5 at the end. Read as unsigned, the '-'
    // stays in place, fails the digit test and the answer is 0.
    if (*p == '-' && isSigned) {
        neg = true;
        p++;
    }
    if (!std::isdigit((unsigned char)*p)) return 0;
    long long v = 0;
    while (std::isdigit((unsigned char)*p)) {
        v = v * 10 + (*p++ - '0');
        // Tested inside the loop so that a long run of digits cannot overflow v.
        if (v > 65535) return 0;
    }
    while (*p == ' ')
        p++;
    if (*p) return 0;
    if (neg) v = -v;
    // The 16-bit ranges the values are stored in.
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    return (UINT)(int)v;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned)
{
    char buf[24];
    if (isSigned)
        snprintf(buf, sizeof buf, "%d", (int)value);
    else
        snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(dlg, id, buf);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check)
{
    for (int id = first; id <= last; id++)
        if (HWND c = GetDlgItem(dlg, id)) SendMessage(c, BM_SETCHECK, id == check ? 1 : 0, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wp, lp) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    std::vector<HWND> all = controls(dlg);
    int n = (int)all.size();
    if (n == 0) return nullptr;
    int at = (int)(std::find(all.begin(), all.end(), ctl) - all.begin());
    // A null or unknown ctl starts at the far end: going forward the first step from n - 1 lands
    // on 0, going back the step from 0 lands on n - 1.
    if (at >= n) at = previous ? 0 : n - 1;
    for (int k = 1; k <= n; k++) {
        // Adding n before the second % keeps the index in range: going back from 0 with k 1 and n
        // 5 gives -1, then 4. At k == n a listed ctl is tried itself.
        HWND c = all[((at + (previous ? -k : k)) % n + n) % n];
        if ((styleOf(c) & WS_TABSTOP) && canFocus(c)) return c;
    }
    return ctl;
}

std::vector<HWND> dlg_GroupOf(HWND ctl)
{
    HWND dlg = GetParent(ctl);
    std::vector<HWND> all = dlg ? controls(dlg) : std::vector<HWND>{};
    auto it = std::find(all.begin(), all.end(), ctl);
    if (it == all.end()) return {ctl};
    size_t i = size_t(it - all.begin());
    size_t start = i;
    // Back to the nearest control with WS_GROUP, or to the first of all; the loop below stops
    // before the next WS_GROUP. With the style on controls 0 and 3, control 2 lies in the group 0
    // to 2.
    while (start > 0 && !(styleOf(all[start]) & WS_GROUP))
        start--;
    size_t end = i + 1;
    while (end < all.size() && !(styleOf(all[end]) & WS_GROUP))
        end++;
    return std::vector<HWND>(all.begin() + (ptrdiff_t)start, all.begin() + (ptrdiff_t)end);
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    if (!ctl) return nullptr;
    std::vector<HWND> group = dlg_GroupOf(ctl);
    int n = (int)group.size();
    int at = (int)(std::find(group.begin(), group.end(), ctl) - group.begin());
    for (int k = 1; k < n; k++) {
        HWND c = group[((at + (previous ? -k : k)) % n + n) % n];
        if (canFocus(c)) return c;
    }
    return ctl;
}

BOOL MapDialogRect(HWND dlg, LPRECT rc)
{
    DlgState *s = state(dlg);
    if (!s || !rc) return FALSE;
    // Uses this dialog's own base units. With 6 by 13, left 10 becomes 60 / 4 = 15 and top 10
    // becomes 130 / 8 = 16.
    rc->left = rc->left * s->baseX / 4;
    rc->right = rc->right * s->baseX / 4;
    rc->top = rc->top * s->baseY / 8;
    rc->bottom = rc->bottom * s->baseY / 8;
    return TRUE;
}

DWORD GetDialogBaseUnits()
{
    DlgState s;
    s.font = ctl_DialogFont();
    measureBase(s);
    return MAKELONG(s.baseX, s.baseY);
}
