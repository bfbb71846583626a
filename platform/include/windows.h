// Window layer umbrella header: the types, constants, messages and calls of
// the windowing system that the editor and the palette library are written against.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ============================================================================
// Basic types
// ============================================================================

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define APIENTRY
#ifndef TRUE
// The guards keep an earlier definition from another header, so including this one second does not
// redefine the macro.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// A plain int, so a result may be any non-zero number. Test it against zero: a value such as 8 is
// true in an if but does not equal TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits rather than built on long, which is 64 bits wide on 64-bit Linux. The packed
// DIB headers depend on it: BITMAPINFOHEADER reaches its asserted 40 bytes only while DWORD and
// LONG take 4 bytes and WORD takes 2.
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef char *PSTR;
typedef void *LPVOID;
typedef BYTE *LPBYTE;
typedef int *LPINT;
typedef WORD *LPWORD;
typedef DWORD *LPDWORD;
typedef LONG *LPLONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
// A word parameter is pointer-sized so that handles and pointers pass through
// it unchanged; the values the messages carry keep their 16-bit layout.
typedef uintptr_t WPARAM;
// Signed, unlike WPARAM, so a 32-bit LONG with its top bit set is sign-extended when stored here.
// MAKELPARAM(0, 0x8000) becomes 0xFFFFFFFF80000000 on a 64-bit system; LOWORD and HIWORD mask the
// extra bits off again and still give 0 and 0x8000.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;

// Handles: opaque, checked by the layer, never dereferenced. Each kind is its
// own type so that a pen cannot be passed where a window is expected.
#define PLAT_HANDLE(name)                                                                          \
    struct name##__;                                                                               \
    typedef struct name##__ *name
// Each line declares a struct such as HWND__ that this header never defines and makes the handle a
// pointer to it. Dereferencing a handle therefore does not compile, and neither does passing one
// kind for another without a cast.
PLAT_HANDLE(HWND);
PLAT_HANDLE(HDC);
PLAT_HANDLE(HMENU);
PLAT_HANDLE(HINSTANCE);
// Defined in full, unlike the handle structs around it, because the GDI kinds below derive from it
// and a base class must be complete.
struct HGDIOBJ__ {};
typedef HGDIOBJ__ *HGDIOBJ;
PLAT_HANDLE(HACCEL);
PLAT_HANDLE(HICON);
PLAT_HANDLE(HRSRC);
PLAT_HANDLE(HGLOBAL);
PLAT_HANDLE(HMETAFILE);
PLAT_HANDLE(HTASK);
#undef PLAT_HANDLE
// GDI object kinds share HGDIOBJ so SelectObject and DeleteObject take any.
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
// Derivation makes the conversion from a GDI handle to HGDIOBJ implicit, while the way back needs
// a cast. That is why SelectObject has typed overloads further down.
typedef HPEN__ *HPEN;
typedef HBRUSH__ *HBRUSH;
typedef HFONT__ *HFONT;
typedef HBITMAP__ *HBITMAP;
typedef HRGN__ *HRGN;
typedef HPALETTE__ *HPALETTE;
// The same type as HICON, so the compiler cannot catch a cursor passed where an icon is wanted;
// the caller has to keep the two apart.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
// Every handle kind converts to this without a cast, which drops the type checking. Getting the
// original kind back takes an explicit cast.
typedef void *HANDLE;
typedef HGLOBAL HLOCAL;
typedef HGLOBAL GLOBALHANDLE;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A placeholder signature without arguments. Cast a stored procedure back to its real type before
// calling it, since a call through a mismatched function type is undefined behaviour.
typedef LRESULT (*FARPROC)();
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

// The casts go through the pointer-sized type so that handles, pointers and both message
// parameters can be taken apart without a compile error. Bits above the low 32 are ignored by this
// pair: for 0x00050003 LOWORD gives 3 and HIWORD gives 5.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// Both halves are cut to 16 bits before they are joined, so a negative low half cannot spill into
// the high one: MAKELONG(-1, 2) is 0x0002FFFF. The high half is widened to DWORD before the shift,
// which keeps the shift out of a signed type.
#define MAKELONG(lo, hi) ((LONG)(((DWORD)LOWORD(lo)) | (((DWORD)LOWORD(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
// Packs a 16-bit number into a string pointer. The result is not an address, so code that receives
// a resource name has to test it with IS_INTRESOURCE before reading it as text.
#define MAKEINTRESOURCE(i) ((LPCSTR)(UINT_PTR)((WORD)(i)))
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)
// True when nothing is set above the low 16 bits, as for 32512. A null pointer passes as well, so
// code that treats null differently must check for it first.
#define IS_INTRESOURCE(p) ((((UINT_PTR)(p)) >> 16) == 0)
// A window handle carried in a word field (a control in WM_COMMAND, ...).
#define HWND_FROM_WORD(w) ((HWND)(UINT_PTR)(WORD)(w))
// Red sits in the low byte and blue in the third: RGB(255, 128, 0) is 0x000080FF. This is the
// reverse of the byte order in RGBQUAD, so DIB colours cannot be copied across as they are. Each
// component is cut to a byte, which turns 256 into 0.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
// The cast to BYTE drops the top byte, so a PALETTERGB value yields the same blue as the plain RGB
// value.
#define GetBValue(c) ((BYTE)((c) >> 16))
// Marks the colour with 2 in the top byte. The result does not compare equal to RGB of the same
// components, so compare the components or mask the top byte away first.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ============================================================================
// Structures
// ============================================================================

struct POINT {
    LONG x, y;
};
struct RECT {
    // By the Windows convention right and bottom lie just outside the rectangle, so the width is
    // right - left without adding 1: left 10 and right 30 cover the 20 columns 10 to 29.
    LONG left, top, right, bottom;
};
struct SIZE {
    LONG cx, cy;
};
typedef POINT *LPPOINT;
typedef RECT *LPRECT;
typedef const RECT *LPCRECT;
typedef SIZE *LPSIZE;
// The casts to int16_t restore the sign of each coordinate. A mouse position left of the client
// area arrives as 0xFFFB, for instance, and has to become -5 rather than 65531. The argument is
// evaluated twice, so pass a plain value, not a call.
#define MAKEPOINT(l) (POINT{(LONG)(int16_t)LOWORD(l), (LONG)(int16_t)HIWORD(l)})

// The first four fields are, in order, the arguments of a WNDPROC, which is what DispatchMessage
// needs to call the window's procedure.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *LPMSG;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS *LPWNDCLASS;

// The fields run in exactly the reverse order of CreateWindowEx's arguments, from param back to
// exStyle. Fill them by name: an initialiser written in argument order would swap position and
// size.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    // Signed, so a WS_POPUP window has a negative style here. Test the bits with & instead of
    // comparing the value: where long is 64 bits, WS_POPUP itself is a positive constant and ==
    // would not match.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT *LPCREATESTRUCT;

// Filled by BeginPaint and handed back unchanged to EndPaint. Keep it in one local variable for
// the whole paint, and draw with its hdc.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
typedef PAINTSTRUCT *LPPAINTSTRUCT;

// Travels by pointer in the lParam of WM_GETMINMAXINFO. The window procedure changes fields in
// place, and those it leaves alone keep the defaults.
struct MINMAXINFO {
    POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct LOGPEN {
    UINT lopnStyle;
    // A POINT although a pen has one width: by the Windows convention x holds it and y is not
    // used.
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because its meaning follows lbStyle: an HS_ number for BS_HATCHED, but a
    // bitmap handle for BS_PATTERN, which would not fit in a LONG on a 64-bit system.
    LONG_PTR lbHatch;
};
typedef LOGPEN *LPLOGPEN;
typedef LOGBRUSH *LPLOGBRUSH;

// Counts the terminating NUL, so a face name has at most 31 characters.
#define LF_FACESIZE 32
struct LOGFONT {
    // By the Windows convention a negative lfHeight asks for a character height and a positive one
    // for a cell height including internal leading; escapement and orientation are in tenths of a
    // degree, so 900 is a quarter turn.
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT *LPLOGFONT;

struct TEXTMETRIC {
    // tmHeight is tmAscent plus tmDescent. tmExternalLeading is not part of it and has to be added
    // when text lines are spaced.
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
        tmMaxCharWidth, tmWeight;
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar,
        tmPitchAndFamily, tmCharSet;
    LONG tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
};
typedef TEXTMETRIC *LPTEXTMETRIC;

struct BITMAP {
    int bmType, bmWidth, bmHeight, bmWidthBytes;
    BYTE bmPlanes, bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP *LPBITMAP;

// ============================================================================
// Window messages
// ============================================================================

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The messages for the window frame lie outside the range WM_MOUSEFIRST to WM_MOUSELAST, so a
// message filter with those limits does not pick them up.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
// Lower end of a range for the first and last arguments of GetMessage and PeekMessage, with
// WM_KEYLAST as the upper end. It has the same value as WM_KEYDOWN, so a switch cannot hold a case
// for both.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// Out of numeric order in this list. One number serves the different kinds of control, where
// 32-bit Windows has a separate message for each.
#define WM_CTLCOLOR 0x0019
// With WM_MOUSELAST this spans 0x0200 to 0x0209, the client-area moves and the clicks of three
// buttons. WM_PARENTNOTIFY at 0x0210 is already outside.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_MDICREATE 0x0220
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_PAINTCLIPBOARD 0x0309
// Private messages of a window class are numbered from here, as WM_USER + n. They must stay below
// 0xC000, where the numbers of RegisterWindowMessage begin.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZENORMAL SIZE_RESTORED
#define SIZEICONIC SIZE_MINIMIZED
#define SIZEFULLSCREEN SIZE_MAXIMIZED

// Mouse key state in wParam of mouse messages
#define MK_LBUTTON 0x0001
// Separate bits that arrive combined: wParam 0x0005 means the left button is down while Shift is
// held. Test with &, not with ==.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Hit-test codes of WM_NCHITTEST
#define HTERROR (-2)
// HTERROR and this code are negative, so keep a hit-test result in a signed type; stored in a
// WORD, -1 would read as 65535 and match nothing.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight sizing borders and corners are numbered without a gap from 10 to HTBOTTOMRIGHT at 17,
// so a range check can recognise a sizing hit.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of these codes are zero because Windows uses them for its own purposes in
// wParam. Mask before comparing: 0xF012 & 0xFFF0 gives 0xF010, which is SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

// ============================================================================
// Window styles, classes and positions
// ============================================================================

#define WS_OVERLAPPED 0x00000000L
// The top bit of a 32-bit style, which turns negative when stored in a LONG. Styles passed as
// DWORD keep it as a large positive number.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Not a bit of its own but WS_BORDER and WS_DLGFRAME together (0x00800000 | 0x00400000). A window
// with just a border gives a non-zero result for style & WS_CAPTION, so compare the masked value
// with WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// This bit and the next are also WS_GROUP and WS_TABSTOP. Which meaning applies depends on the
// window: the boxes for a framed window, grouping and tab order for a control in a dialog.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
// Adds up to 0x00CF0000. WS_OVERLAPPED itself is 0 and contributes no bit, so it cannot be tested
// for with &; an overlapped window is one with neither WS_POPUP nor WS_CHILD.
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// With a 32-bit int this is +32768, not the -32768 that the same bits mean in 16 bits. Compare it
// with the int argument before any narrowing.
#define CW_USEDEFAULT ((int)0x8000)

#define SW_HIDE 0
// These are numbers, not bits, and cannot be combined. The show argument of WinExec takes the same
// values.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch parts of the call off, so flags of 0 move, size and reorder the window
// all at once. SWP_NOSIZE | SWP_NOMOVE (3) leaves just the change of order, and the four
// coordinates are then ignored.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_DRAWFRAME 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
// The value is a null handle, so passing null as the after argument of SetWindowPos means "to the
// top" and not "leave the order"; that takes SWP_NOZORDER.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// The predefined indices are negative so that they cannot collide with offsets from 0 up, which
// address the extra bytes a class asked for in cbWndExtra.
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// Class indices reuse numbers of the window indices: -8 is both GWW_HWNDPARENT and GCL_MENUNAME,
// -12 both GWW_ID and GCW_HCURSOR, -20 both GWL_EXSTYLE and GCW_CBCLSEXTRA. A GC index given to a
// window call compiles and names a different value.
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_STYLE (-26)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_MENUNAME (-8)

// ============================================================================
// Scroll bars
// ============================================================================

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
// From here on the values are scroll codes from WM_HSCROLL and WM_VSCROLL, a separate set from the
// bar selectors above, whose numbers they reuse. The vertical and horizontal names are aliases, so
// one switch can serve both directions but cannot list both names.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
// Reports where the thumb was released, while SB_THUMBTRACK is sent repeatedly during the drag. A
// window that finds scrolling costly can act on this one alone.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// ============================================================================
// Keys
// ============================================================================

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// Keypad digits are consecutive, so VK_NUMPAD0 + n is digit n. Letters and the main digits have no
// names here: by the Windows convention their key codes are the ASCII codes of the capitals and
// digits.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys are consecutive too: key Fn is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// ============================================================================
// Menus and accelerators
// ============================================================================

#define MF_INSERT 0x0000
// The change, append, delete and remove bits are commands for ChangeMenu and overlap item flags:
// MF_CHANGE equals MF_HILITE and MF_APPEND equals MF_OWNERDRAW. Read them as commands there and as
// item state elsewhere.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
// Zero, so it is what applies when neither way of naming an item is given. Test for MF_BYPOSITION
// instead; a test with & MF_BYCOMMAND is false for any flags.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
// By the Windows convention a disabled item cannot be chosen but looks normal, while a grayed one
// also looks faded. They are separate bits, so a check for an unusable item has to mask both (3).
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Accelerator entry flags in the resource tables.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
// The modifier bits combine with FVIRTKEY: Ctrl+Shift with a virtual key is 0x01 | 0x04 | 0x08 =
// 0x0D. Without FVIRTKEY the entry's key is a character code.
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// ============================================================================
// System metrics and colours
// ============================================================================

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
// One more than the last index, 40, so it serves as a count and an exclusive limit. The indices
// have gaps, such as 24 to 27.
#define SM_CMETRICS 41

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index (20), not a count: a loop over the colours must include it, unlike one up
// to SM_CMETRICS.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ============================================================================
// Resources, cursors, icons, message beeps
// ============================================================================

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
// The number is the same as IDC_ARROW's. Nothing clashes, because a resource is found by type and
// name together: LoadIcon and LoadCursor look for different types.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)

// Message box styles and results (the boxes themselves: the dialog part).
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
// The low digit is a number, not a set of bits (MB_YESNOCANCEL is 3), so mask first and then
// compare. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124, which the three masks split into
// 4, 0x20 and 0x100.
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_DEFMASK 0x0F00
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// ============================================================================
// GDI constants
// ============================================================================

#define R2_BLACK 1
// Less 1, each mode is a four-bit truth table, with the pen as 1100 and the destination as 1010.
// R2_COPYPEN is 13 - 1 = 1100, the pen itself; R2_XORPEN is 7 - 1 = 0110, the exclusive or of the
// two; R2_NOP is 11 - 1 = 1010, the destination unchanged.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// The third byte is the truth table of the operation, with pattern F0, source CC and destination
// AA. SRCCOPY has CC, SRCAND has CC & AA = 88 and SRCINVERT has CC ^ AA = 66, so the result of a
// raster operation can be worked out from its constant.
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS have tables that do not depend on the
// source, which makes them the ones suited to PatBlt; PATPAINT does use a source.
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

#define MM_TEXT 1
// By the Windows convention y grows upwards in the fixed-scale modes from here to MM_TWIPS, so
// positions down a page are negative, whereas in MM_TEXT y grows downwards. Window and viewport
// extents take effect in MM_ISOTROPIC and MM_ANISOTROPIC.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define WHITE_BRUSH 0
// Brushes, pens, fonts and the palette share one index range, so the index alone decides the kind
// of object GetStockObject returns. There is no index 9 in this list.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// The value contains TA_RIGHT's bit (6 = 2 + 4), just as TA_BASELINE contains TA_BOTTOM's (24 = 8
// + 16). Mask with the larger constant and compare: (align & TA_CENTER) == TA_RIGHT; a bare &
// TA_RIGHT is true for centred text as well.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// GetDeviceCaps indices
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
// Pixels per logical inch, used to turn points into a font height: points * LOGPIXELSY / 72, so 10
// points at 96 per inch are about 13 pixels.
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// The TECHNOLOGY values share the DT_ prefix with the DrawText flags but have nothing to do with
// them, although DT_RASPRINTER and DT_RIGHT are both 2.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Fonts
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
// The family sits in the high four bits and the pitch in the low two, so one byte holds both:
// FIXED_PITCH | FF_MODERN is 0x31. Mask with 0xF0 to compare families.
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// DrawText
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
// By the Windows convention the text is measured, not drawn, and the rectangle is changed to fit
// it; this is why DrawText takes a writable rectangle.
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

// ============================================================================
// USER: window classes and windows
// ============================================================================

ATOM RegisterClass(const WNDCLASS *wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE inst);
BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS *wc);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// For a child window the menu argument carries the control's identifier, cast to HMENU, instead of
// a menu. The last argument reaches WM_CREATE as lpCreateParams.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
void UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
// GA_PARENT: the parent (the desktop for a top-level window); GA_ROOT: the
// top-level window a child belongs to (the window itself when top-level);
// GA_ROOTOWNER: that window's last owner up the chain.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
HWND GetAncestor(HWND hwnd, UINT flags);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HWND FindWindow(LPCSTR className, LPCSTR title);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// Returns 16 bits, so a handle or pointer does not come back whole. GetWindowLong and
// SetWindowLong carry pointer-sized values.
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, UINT_PTR value);
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
WORD GetClassWord(HWND hwnd, int index);
// Class words that hold handles (GCW_HCURSOR, GCW_HBRBACKGROUND, GCW_HICON)
// are read back whole through GetClassHandle.
UINT_PTR SetClassWord(HWND hwnd, int index, UINT_PTR value);
UINT_PTR GetClassHandle(HWND hwnd, int index);
LONG_PTR GetClassLong(HWND hwnd, int index);
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value);
int GetClassName(HWND hwnd, LPSTR buf, int size);
int GetDlgCtrlID(HWND hwnd);
int GetWindowText(HWND hwnd, LPSTR buf, int size);
// By the Windows convention the length leaves out the NUL, so the buffer for GetWindowText needs
// one byte more.
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
BOOL GetClientRect(HWND hwnd, LPRECT rc);
BOOL GetWindowRect(HWND hwnd, LPRECT rc);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
BOOL FlashWindow(HWND hwnd, BOOL invert);

// Painting and scrolling
BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rc);
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);
// Pair each call with EndPaint, and use it just while handling WM_PAINT. It also validates the
// update region; a handler that skips it gets WM_PAINT again and again.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip);
BOOL ScrollDC(HDC hdc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
              LPRECT updateRect);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);

// ============================================================================
// USER: messages, input, timers, cursors
// ============================================================================

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
// Queues the message and returns at once, whereas SendMessage returns after the window procedure
// has run and gives its result. A pointer to a local variable can therefore go with SendMessage
// but not with a posted message, which is handled later.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Comes before DispatchMessage in the loop: it makes the WM_CHAR messages out of key presses, and
// without it a window sees keys but no characters.
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
// Waits at most ms milliseconds for a message or input. The layer has no
// kernel objects to wait on: count is 0 and handles is ignored. Returns
// WAIT_OBJECT_0 + count when a message is there, else WAIT_TIMEOUT; the
// wait counts as no empty peek of a headless program.
#define WAIT_OBJECT_0 0x00000000
// Since count is 0, the result for an available message is WAIT_OBJECT_0 + 0, which is zero.
// Compare with the constants; treating the result as a BOOL would turn the meaning round.
#define WAIT_TIMEOUT 0x00000102
#define QS_ALLINPUT 0x04FF
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms,
                                DWORD wakeMask);
DWORD GetMessageTime();
DWORD GetMessagePos();
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
void Yield();

UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
// A 32-bit millisecond count that wraps after about 49.7 days. Subtract two readings as DWORD
// rather than comparing them: from 0xFFFFFFF0 to 0x00000010 the difference is still 0x20, 32 ms.
DWORD GetTickCount();
DWORD GetCurrentTime();
UINT GetDoubleClickTime();
int GetKeyState(int vk);
int GetAsyncKeyState(int vk);
void MessageBeep(UINT type);

HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
// A message number from 0xC000 up for a name, the same for every caller.
UINT RegisterWindowMessage(LPCSTR name);
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// ============================================================================
// USER: menus, accelerators, resources, message boxes
// ============================================================================

HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetSubMenu(HMENU menu, int pos);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
// For MF_POPUP items newItem is the pop-up's handle, cast to UINT_PTR.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
// The flags decide how position is read: an item's command number by default, or a zero-based
// place with MF_BYPOSITION. The new item goes in front of the one named.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR text, UINT_PTR newItem, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
// Screen rectangle of an item (by position) of the window's menu bar; FALSE
// for a menu that is not the window's bar or an item it does not have.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rc);
void DrawMenuBar(HWND hwnd);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, LPCRECT rc);

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name);
// Call it before TranslateMessage and DispatchMessage, and skip both when the result is non-zero:
// the key has then already been turned into a command and would otherwise be handled twice.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int size);
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Rectangles
BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, LPCRECT src);
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// By the Windows convention the left and top edges are inside and the right and bottom ones
// outside: in a rectangle from 0 to 10, the point at 9 is in and the one at 10 is not.
BOOL PtInRect(LPCRECT rc, POINT pt);
BOOL IsRectEmpty(LPCRECT rc);
BOOL EqualRect(LPCRECT a, LPCRECT b);

// ============================================================================
// GDI: device contexts and mapping
// ============================================================================

HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// For contexts from GetDC and GetWindowDC. One from CreateCompatibleDC is ended with DeleteDC
// instead, and one from BeginPaint with EndPaint.
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Returns a number to give to RestoreDC, which brings back the selected objects and settings of
// that moment. By the Windows convention -1 stands for the latest save.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);

int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// The 16-bit extent and origin calls return the previous pair packed in a
// DWORD: x in the low word, y in the high word.
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD SetViewportOrg(HDC hdc, int x, int y);
// Each half of the packed pair is 16 bits without a sign, so a negative extent must be cast back:
// -1000 comes as 0xFC18 and (int16_t) restores it. MAKEPOINT does this for both halves.
DWORD GetWindowExt(HDC hdc);
DWORD GetViewportExt(HDC hdc);
DWORD GetWindowOrg(HDC hdc);
DWORD GetViewportOrg(HDC hdc);
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count);
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count);

// ============================================================================
// GDI: objects
// ============================================================================

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN *lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int style, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HFONT CreateFontIndirect(const LOGFONT *lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void *bits);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Regions are rectangles in device units.
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The region's rectangle; NULLREGION when empty, else SIMPLEREGION.
int GetRgnBox(HRGN rgn, LPRECT rc);
HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Keep it and select it again before deleting your
// own, since an object must not be deleted while a context still uses it. Regions and palettes
// have no typed form below and convert to this one.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
// The kind of object decides what out must point at: a LOGPEN, LOGBRUSH, LOGFONT or BITMAP. Give
// the size of that structure, which limits what is written.
int GetObject(HGDIOBJ obj, int size, LPVOID out);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// The typed forms keep the handle kind through a selection.
inline HPEN SelectObject(HDC hdc, HPEN obj)
{
    // The cast to HGDIOBJ picks the untyped function; without it this overload would call itself
    // without end. Casting the result back assumes that the context hands back the previous object
    // of the same kind. A bare nullptr fits several overloads equally and does not compile, so
    // cast it to the kind meant.
    return (HPEN)SelectObject(hdc, (HGDIOBJ)obj);
}
inline HBRUSH SelectObject(HDC hdc, HBRUSH obj)
{
    return (HBRUSH)SelectObject(hdc, (HGDIOBJ)obj);
}
inline HFONT SelectObject(HDC hdc, HFONT obj)
{
    return (HFONT)SelectObject(hdc, (HGDIOBJ)obj);
}
// The bitmap form is meant for memory contexts such as CreateCompatibleDC gives; the previous
// bitmap it returns has to go back in before DeleteDC.
inline HBITMAP SelectObject(HDC hdc, HBITMAP obj)
{
    return (HBITMAP)SelectObject(hdc, (HGDIOBJ)obj);
}

// ============================================================================
// GDI: drawing
// ============================================================================

int SetROP2(HDC hdc, int rop);
int GetROP2(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int SetStretchBltMode(HDC hdc, int mode);
// MoveTo returns the previous position packed as x low word, y high word.
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
DWORD GetCurrentPosition(HDC hdc);
// Draws from the current position and moves it to the end point, so calls can be chained after one
// MoveTo. By the Windows convention the end pixel itself is not drawn.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT *pts, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Polygon(HDC hdc, const POINT *pts, int count);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
int FillRect(HDC hdc, LPCRECT rc, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush);
void InvertRect(HDC hdc, LPCRECT rc);
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                DWORD rop);
// An empty region is 1, not 0; zero is ERROR. A simple truth test of a clipping call's result
// tells failure from success but not whether anything is left to draw.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// A macro with a very common name: an enumerator or variable called ERROR in code after this
// include is replaced by 0 and fails to compile.
#define ERROR 0
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN rgn);
int GetClipBox(HDC hdc, LPRECT rc);

// Text
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// Low word: width, high word: height, in logical units.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
// Writes width and height as 32-bit values, so it also serves texts whose extent would not fit in
// the 16-bit halves that GetTextExtent returns.
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
int GetTextFace(HDC hdc, int size, LPSTR face);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int nTabs, const int *tabs,
                   int tabOrigin);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int nTabs, const int *tabs);
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format);

// ============================================================================
// Strings
// ============================================================================

int lstrlen(LPCSTR s);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// Neither this nor lstrcat is told the size of dst, so the caller has to provide room for the
// whole result and its NUL.
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
// Formats like printf into out, at most 1024 characters and the NUL:
// %c %d %i %u %x %X %s with the flags - 0 #, a width and a precision; an
// "l" size (%ld, %lu, %lx) reads a LONG or DWORD, as plain ones read an int
// or UINT. No floating point. Returns the characters written.
int wsprintf(LPSTR out, LPCSTR fmt, ...);
// For functions that have variable arguments of their own. The caller starts and ends the list,
// and must not read on from args afterwards, as its position is then undetermined. As with
// wsprintf, a buffer of 1025 bytes holds the longest result.
int wvsprintf(LPSTR out, LPCSTR fmt, va_list args);

// The dialog, control, clipboard, metafile, bitmap, printing, profile and
// memory calls are declared in their own headers, included here.
#include "win_services.h"
