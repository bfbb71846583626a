// The font dialog: face, style and size among the fonts the layer draws
// with, shown in a sample, returned as a LOGFONT.
#include "cdlg_int.h"
#include "plat_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs a modal font picker and writes the result to the caller's CHOOSEFONT on OK. ChooseFont
// checks the structure, builds the dialog from kTemplate and passes a FontRun on its own stack,
// which fontProc stores in DWL_USER for the later messages. init fills the lists and selects the
// starting font. choice reads the three fields back, both for the sample and for the final answer,
// so the two follow the same rules.
enum { ID_FACE = 1136, ID_STYLE = 1137, ID_SIZE = 1138, ID_SAMPLE = 1092 };

// The control numbers must agree with the enum above; 1 and 2 are IDOK and IDCANCEL.
const char *kTemplate = R"(dialog FONTDLG 20 20 230 150 "Font" DS_MODALFRAME
  ltext "&Font:" 1088 6 4 90 9
  combobox 1136 6 14 90 60 CBS_SIMPLE CBS_AUTOHSCROLL WS_VSCROLL
  ltext "Font St&yle:" 1089 102 4 56 9
  combobox 1137 102 14 56 60 CBS_SIMPLE WS_VSCROLL
  ltext "&Size:" 1090 164 4 26 9
  combobox 1138 164 14 26 60 CBS_SIMPLE WS_VSCROLL
  groupbox "Sample" -1 6 80 184 62
  ctext "AaBbYyZz" 1092 12 92 172 44 SS_NOPREFIX
  defpushbutton "OK" 1 196 4 30 14 WS_GROUP
  pushbutton "Cancel" 2 196 22 30 14
end)";

const char *kFaces[] = {"Arial", "Courier New", "Times New Roman"};
// The order matters: init works out an index as 2 for bold plus 1 for italic. The words matter
// too, as choice searches for them.
const char *kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Owns the sample font, which must live as long as the sample control uses it.
struct FontRun {
    CHOOSEFONT *cf;
    HFONT sample = nullptr;
};

FontRun *self(HWND dlg)
{
    return (FontRun *)GetWindowLong(dlg, DWL_USER);
}

std::string text(HWND dlg, int id)
{
    char buf[64];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// The choice as a LOGFONT; false when the size is not a number.
bool choice(HWND dlg, LOGFONT *lf, int *points)
{
    // atoi gives 0 for text that does not start with a number, so the range test rejects it; "12x"
    // passes as 12.
    int size = std::atoi(text(dlg, ID_SIZE).c_str());
    if (size < 1 || size > 999) return false;
    std::string face = text(dlg, ID_FACE), style = text(dlg, ID_STYLE);
    memset(lf, 0, sizeof *lf);
    // Points to pixels at 96 per inch, with 36 added to round to nearest: 10 points gives -996 /
    // 72 = -13. The minus sign asks for character height, not cell height.
    lf->lfHeight = -(size * 96 + 36) / 72;
    lf->lfWeight = style.find("Bold") != std::string::npos ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = style.find("Italic") != std::string::npos;
    lf->lfCharSet = ANSI_CHARSET;
    lf->lfPitchAndFamily = face == "Courier New"       ? (FIXED_PITCH | FF_MODERN)
                           : face == "Times New Roman" ? (VARIABLE_PITCH | FF_ROMAN)
                                                       : (VARIABLE_PITCH | FF_SWISS);
    snprintf(lf->lfFaceName, LF_FACESIZE, "%s", face.empty() ? "Arial" : face.c_str());
    *points = size;
    return true;
}

void updateSample(HWND dlg)
{
    LOGFONT lf;
    int pts;
    // While the size is half typed or invalid, the previous sample stays.
    if (!choice(dlg, &lf, &pts)) return;
    FontRun &r = *self(dlg);
    HFONT f = CreateFontIndirect(&lf);
    // The control gets the new font before the old one is deleted, so it does not hold a dead
    // handle.
    SendDlgItemMessage(dlg, ID_SAMPLE, WM_SETFONT, (WPARAM)f, TRUE);
    if (r.sample) DeleteObject((HGDIOBJ)r.sample);
    r.sample = f;
}

void init(HWND dlg, FontRun &r)
{
    for (const char *f : kFaces)
        SendDlgItemMessage(dlg, ID_FACE, CB_ADDSTRING, 0, (LPARAM)f);
    for (const char *s : kStyles)
        SendDlgItemMessage(dlg, ID_STYLE, CB_ADDSTRING, 0, (LPARAM)s);
    for (int s : kSizes) {
        char b[16];
        snprintf(b, sizeof b, "%d", s);
        SendDlgItemMessage(dlg, ID_SIZE, CB_ADDSTRING, 0, (LPARAM)b);
    }
    const LOGFONT *lf = r.cf->lpLogFont;
    bool fromLf = (r.cf->Flags & CF_INITTOLOGFONTSTRUCT) && lf;
    std::string face = fromLf && lf->lfFaceName[0] ? lf->lfFaceName : "Arial";
    // A face that is not in the list falls back to the first entry, Arial.
    if (SendDlgItemMessage(dlg, ID_FACE, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)face.c_str()) ==
        CB_ERR)
        SendDlgItemMessage(dlg, ID_FACE, CB_SETCURSEL, 0, 0);
    int style = fromLf ? (lf->lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf->lfItalic ? 1 : 0) : 0;
    SendDlgItemMessage(dlg, ID_STYLE, CB_SETCURSEL, (WPARAM)style, 0);
    // The reverse of the sum in choice: a height of -13 gives (936 + 48) / 96 = 10 points. Without
    // a height, iPointSize is used, which counts tenths of a point.
    int points = fromLf && lf->lfHeight ? (std::abs((int)lf->lfHeight) * 72 + 48) / 96
                                        : (r.cf->iPointSize > 0 ? r.cf->iPointSize / 10 : 10);
    char b[16];
    snprintf(b, sizeof b, "%d", points);
    SetDlgItemText(dlg, ID_SIZE, b);
    SendDlgItemMessage(dlg, ID_SIZE, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)b);
    // CB_SELECTSTRING matches by prefix, so 7 would pick "72" and replace the text; setting it
    // again restores the real size.
    SetDlgItemText(dlg, ID_SIZE, b);
    updateSample(dlg);
}

BOOL fontProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        // Must come before init, whose updateSample call fetches the FontRun through self.
        SetWindowLong(dlg, DWL_USER, lp);
        init(dlg, *(FontRun *)lp);
        return TRUE;
    }
    if (msg == WM_DESTROY) {
        FontRun &r = *self(dlg);
        // Detaches the font from the control before deleting it.
        SendDlgItemMessage(dlg, ID_SAMPLE, WM_SETFONT, 0, FALSE);
        if (r.sample) DeleteObject((HGDIOBJ)r.sample);
        r.sample = nullptr;
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    // Messages use the 16-bit layout: the notification code is in the high word of lParam.
    int id = LOWORD(wp), code = (int)(int16_t)HIWORD(lp);
    if ((id == ID_FACE || id == ID_STYLE || id == ID_SIZE) &&
        (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        updateSample(dlg);
        return TRUE;
    }
    if (id == IDOK) {
        FontRun &r = *self(dlg);
        LOGFONT lf;
        int pts;
        if (!choice(dlg, &lf, &pts)) {
            MessageBox(dlg, "Size must be a number.", "Font", MB_OK | MB_ICONEXCLAMATION);
            // Leaves without EndDialog, so the dialog stays open for another try.
            return TRUE;
        }
        if ((r.cf->Flags & CF_LIMITSIZE) && (pts < r.cf->nSizeMin || pts > r.cf->nSizeMax)) {
            char m[80];
            snprintf(m, sizeof m, "Size must be between %d and %d points.", r.cf->nSizeMin,
                     r.cf->nSizeMax);
            MessageBox(dlg, m, "Font", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        if (r.cf->lpLogFont) *r.cf->lpLogFont = lf;
        r.cf->iPointSize = pts * 10;
        r.cf->nFontType = SCREEN_FONTTYPE |
                          (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                          (lf.lfItalic ? ITALIC_FONTTYPE : 0);
        EndDialog(dlg, TRUE);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dlg, FALSE);
        return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL ChooseFont(CHOOSEFONT *cf)
{
    cdlg_SetError(0);
    if (!cf || (cf->lStructSize != sizeof(CHOOSEFONT) && cf->lStructSize != CHOOSEFONT_SIZE16)) {
        cdlg_SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!cf->lpLogFont) {
        cdlg_SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
        cdlg_SetError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    DlgTemplate t;
    std::string err;
    if (!dlgt_FromText(kTemplate, &t, &err)) {
        cdlg_SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    FontRun run{cf};
    // A stale owner handle is treated as no owner.
    HWND owner = cf->hwndOwner && IsWindow(cf->hwndOwner) ? cf->hwndOwner : nullptr;
    HWND dlg = dlg_CreateIndirect(t, owner, fontProc, (LPARAM)&run, true);
    if (!dlg) {
        cdlg_SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // Cancel gives FALSE with the error still 0, which lets the caller tell it from a failure.
    return dlg_RunModal(dlg, owner) == TRUE;
}
