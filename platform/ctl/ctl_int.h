// Controls, internal side: what the control classes, the dialog manager and
// the message boxes share (notifications, fonts, text layout, frames).
#pragma once

#include "plat.h"
#include "win_services.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Registers every control class and the dialog class (once per start).
void ctl_RegisterClasses();
// Forgets the caches of a previous start of the layer.
void ctl_Reset();
void dlg_Reset();
// Sends the parent WM_COMMAND with the control's id and a notification.
void ctl_Notify(HWND ctl, int code);
// Notifications of ctl go to target instead of its parent (a combo box's
// dropped list lives beside it); a null target removes the forwarding.
void ctl_Forward(HWND ctl, HWND target);
bool ctl_IsForwarded(HWND ctl);
// A list box whose notifications are forwarded tells its owner that the
// mouse let go of it (a dropped combo list closes then).
#define CTL_LBN_RELEASED 0x7F00
// The font a control draws with: its WM_SETFONT font, else the dialog font.
HFONT ctl_Font(HWND ctl);
HFONT ctl_DialogFont();
// Per-window font storage for WM_SETFONT and WM_GETFONT.
void ctl_SetFont(HWND ctl, HFONT font);
void ctl_ForgetFont(HWND ctl);
// Colours of the period's plain style.
COLORREF ctl_Face();
COLORREF ctl_Shadow();
COLORREF ctl_Light();
COLORREF ctl_Text(bool enabled);
void ctl_FillRect(HDC dc, const RECT &rc, COLORREF c);
void ctl_FrameRect(HDC dc, const RECT &rc, COLORREF c);
// A raised (or, pushed, sunken) button face with its black outline.
void ctl_ButtonFrame(HDC dc, RECT rc, bool pushed, bool thickOutline);
// The dotted focus rectangle.
void ctl_FocusRect(HDC dc, const RECT &rc);
// The lines of a text as written: split at CR LF, CR or LF, tabs kept.
std::vector<std::string> ctl_SplitLines(const std::string &text);
// Lines of a text: split at CR LF, CR or LF, tabs expanded, and wrapped to
// width when width > 0 (at blanks, or inside a word too long for a line).
std::vector<std::string> ctl_Lines(HDC dc, const std::string &text, int width);
// Draws one line with its '&' mnemonic underlined (&& gives one &); returns
// its width.
int ctl_DrawMnemonic(HDC dc, int x, int y, const std::string &line, bool prefix);
int ctl_TextWidth(HDC dc, const std::string &s, bool prefix);
// The window's text as a string.
std::string ctl_WindowText(HWND w);
// The members of ctl's group in a dialog (from the WS_GROUP control that
// starts it to the one before the next), in tab order.
std::vector<HWND> dlg_GroupOf(HWND ctl);
// Runs a modal loop until the dialog is ended; returns its result.
int dlg_RunModal(HWND dlg, HWND owner);
// What the shared control procedure needs of a control class. Each class
// fills one and hands every message it does not handle itself to ctl_DefProc.
struct CtlClass {
    // Draws the client area on WM_PAINT.
    void (*paint)(HWND w, HDC dc);
    // Where the control keeps whether it has the focus; null for a class that
    // takes the focus its own way, or leaves it to DefWindowProc.
    bool *(*focusFlag)(HWND w);
    // Tells the parent that the focus came or went (setFocus, killFocus are
    // its codes); null for a control that does not tell.
    void (*notify)(HWND w, int code);
    int setFocus, killFocus;
};
// The cases every control shares: its font (WM_SETFONT, WM_GETFONT, and
// forgetting it at WM_NCDESTROY), a repaint when its text or enabling
// changes, no background erase, WM_PAINT through c.paint, and the focus
// through c.focusFlag and c.notify; anything else goes to DefWindowProc.
LRESULT ctl_DefProc(const CtlClass &c, HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The window proc of each control class.
LRESULT ctl_ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ctl_StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ctl_EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ctl_ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ctl_ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ctl_ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
// The text viewer's window class and procedure; ctl_StartViewer makes it the
// viewer that program start opens for "NOTEPAD file".
extern const char *const ctl_ViewerClass;
LRESULT ctl_ViewerProc(HWND, UINT, WPARAM, LPARAM);
void ctl_StartViewer();
// Makes the task list the one Switch To... and Ctrl+Esc show.
void ctl_StartTaskList();
// The window layer's report of a typed character the program's character
// set lacks: a box that names it, owned by the window's top-level window.
void ctl_CharRefused(HWND window, uint32_t code);
// The class name of a window, lower case.
std::string ctl_ClassName(HWND w);
// The 16-bit word that stands for a window in lParam.
inline WORD ctl_Word(HWND w)
{
    return LOWORD((UINT_PTR)w);
}

// The state record a control keeps for window w, or null when w has none.
template <class T>
T *ctl_StateOf(const std::unordered_map<HWND, std::unique_ptr<T>> &states, HWND w)
{
    auto it = states.find(w);
    return it == states.end() ? nullptr : it->second.get();
}
