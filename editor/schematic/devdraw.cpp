// Device drawing: one library device with or without its placed instance,
// from its picture or its shape list with the control shapes that show state.
#include "schematic/devdraw.h"

#include "model/devdata.h"
#include "model/engnum.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/dib.h"
#include "schematic/rotation.h"
#include "schematic/sheet.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// A global hide setting wins over everything. Otherwise the global show setting or the device's
// own flag is enough to show the text.
bool DeviceTextShown(const ObjListNode *d, int text)
{
    switch (text) {
    case dtxPackage:
        return !Settings.fHidePackage && (Settings.fShowPackage || (d->flags & ifShowPackage));
    case dtxDesignation:
        return !Settings.fHideDesignation &&
               (Settings.fShowDesignation || (d->flags & ifShowDesig));
    case dtxLabel:
        return !Settings.fHideDeviceLabel &&
               (Settings.fShowDeviceLabel || (d->flags & ifShowLabel));
    default: return false;
    }
}

const char *ShownDeviceName(const ObjLibNode *lib, const ObjListNode *d)
{
    // A preview has no instance, so the flags that the library record holds for instances decide.
    int16_t flags = d ? d->flags : lib->instanceFlags;
    if (Settings.fHideDeviceName || !(flags & ifShowName)) return nullptr;
    const char *text = d && (d->flags & ifLabelAsName) ? GetDeviceLabel(d) : lib->name;
    size_t n = std::strlen(text);
    // An empty text or one ending in '~' or '-' is not shown. The length test comes first, so
    // text[n - 1] is not read before the start.
    if (n == 0 || text[n - 1] == '~' || text[n - 1] == '-') return nullptr;
    return text;
}

namespace {

// What one device drawing carries from shape to shape.
struct Walk {
    HDC dc;
    ObjListNode *device; // null for a preview
    int x, y;
    int mode;
    // Carried between shapes: a flood fill takes the colour left by the shape drawn before it.
    int16_t fill; // fill colour code
    int16_t typeColour, keyCap;
    // Kept so that DrawObj can put it back before it deletes the last shape pen.
    HPEN firstPen; // the context's pen before the first shape
    HPEN shapePen; // the pen of the last shape, created here
    // While false, every pin is drawn and pinMask is ignored.
    bool maskSet;
    bool pinMask[kPins];
};

/* ---- Colours ------------------------------------------------------------- */

bool isCode(int v)
{
    return v >= kFirstColorCode && v < kFirstColorCode + kColorCodes;
}

// The type colour; a device with a colour of its own keeps it in word 0, which
// takes the type's default when it holds no colour code.
int16_t typeColour(const ObjLibNode *lib, ObjListNode *device)
{
    int item = TypeColourItem(lib->type);
    // Types without a colour item of their own share the seven-segment colour.
    if (item < 0) return Drawing.DefinedColors[ciSevenSeg];
    if (!device) return Drawing.DefinedColors[item];
    // Drawing can therefore change the device: an invalid word 0 is replaced for good, so a later
    // change of the type's default no longer reaches this device.
    if (!isCode(device->pins[pwColour])) device->pins[pwColour] = Drawing.DefinedColors[item];
    return device->pins[pwColour];
}

int16_t selectorColour(const Walk &w, int selector)
{
    // The small numbers and 100..103 are symbolic and follow the user's colour settings. Other
    // values count as direct colour codes, and anything outside the code range becomes black.
    switch (selector) {
    case 0: return Drawing.DefinedColors[ciCircuitBkgnd];
    case 1: return Drawing.DefinedColors[ciDevice];
    case 2: return w.typeColour;
    case 3: return w.keyCap;
    case 4: return Drawing.DefinedColors[ciGate];
    case 5: return Drawing.DefinedColors[ciSymbol];
    case 6: return Drawing.DefinedColors[ciInstrument];
    case 7: return Drawing.DefinedColors[ciMacro];
    case 8: return Drawing.DefinedColors[ciAsciiDisp];
    case 100: return Drawing.DefinedColors[ciLow];
    case 101: return Drawing.DefinedColors[ciHigh];
    case 102: return Drawing.DefinedColors[ciSelect];
    case 103: return Drawing.DefinedColors[ciObject];
    default:
        return isCode(selector) ? static_cast<int16_t>(selector) : static_cast<int16_t>(ccBlack);
    }
}

// A brush of a code, created or stock; deleted by DropBrush.
HBRUSH makeBrush(int code, bool *created)
{
    // Only these codes need a brush made from BrushRecords; white, black and the greys exist as
    // stock objects. The caller must delete the brush only when created is true.
    if ((code >= ccRed && code <= ccMagenta) || (code >= ccLtBlue && code <= ccBrown)) {
        *created = true;
        return CreateBrushIndirect(&Drawing.BrushRecords[code - kFirstColorCode]);
    }
    *created = false;
    int stock = code == ccWhite    ? WHITE_BRUSH
                : code == ccGray   ? GRAY_BRUSH
                : code == ccLtGray ? LTGRAY_BRUSH
                : code == ccDkGray ? DKGRAY_BRUSH
                                   : BLACK_BRUSH;
    return (HBRUSH)GetStockObject(stock);
}

void setShapePen(Walk &w, int code)
{
    // The code indexes PenRecords, so one out of range is replaced by black first.
    if (!isCode(code)) code = ccBlack;
    HPEN pen = CreatePenIndirect(&Drawing.PenRecords[code - kFirstColorCode]);
    HPEN old = SelectObject(w.dc, pen);
    // The previous shape pen is deleted only now that the new one is selected, since GDI does not
    // delete a pen in use. On the first call the old pen belongs to the context and is saved
    // instead.
    if (w.shapePen)
        DeleteObject(w.shapePen);
    else
        w.firstPen = old;
    w.shapePen = pen;
}

/* ---- Shapes -------------------------------------------------------------- */

// Draws one shape moved by (dx, dy) in the given draw mode.
void drawShape(Walk &w, const ShapeNode &s, int mode, int dx, int dy)
{
    // The low 12 bits are the colour selector; the bits above hold the fill flags 0x1000 and
    // 0x2000.
    int sel = s.color & 0x0FFF;
    int16_t penCode;
    // Only the last branch updates w.fill. When erasing or drawing selected, w.fill keeps the
    // colour DrawObj preset for the mode, so filled areas follow the mode too.
    if (s.color == 0 || mode == dmErase)
        penCode = Drawing.DefinedColors[ciCircuitBkgnd];
    else if (mode == dmSelected)
        penCode = Drawing.DefinedColors[ciSelect];
    else
        penCode = w.fill = selectorColour(w, sel);
    if (s.kind == shRect && s.color == 0) return;
    setShapePen(w, penCode);
    // 0x1000 fills in every mode, while 0x2000 fills only in normal and lit drawing. A shape with
    // just 0x2000 thus appears hollow when unlit or selected.
    bool filled = (s.color & 0x1000) || ((s.color & 0x2000) && (mode == dmNormal || mode == dmLit));
    int ox = w.x + dx, oy = w.y + dy;
    const int16_t *p = s.pts;
    bool created = false;
    HBRUSH brush = nullptr;
    // Closed shapes always get a brush. One that is not filled is painted with the background
    // colour inside, so it covers what was drawn beneath it; the order of the shapes matters.
    if (s.kind == shEllipse || s.kind == shRect || s.kind == shRoundRect || s.kind == shPolygon)
        brush = makeBrush(filled ? w.fill : Drawing.DefinedColors[ciCircuitBkgnd], &created);
    if (s.kind == shFill) {
        // Unlit drawing floods with the background colour. Selected, erase and outline modes skip
        // the flood, which would depend on what the screen already holds.
        if (mode == dmNormal || mode == dmLit)
            brush = makeBrush(w.fill, &created);
        else if (mode == dmUnlit)
            brush = makeBrush(Drawing.DefinedColors[ciCircuitBkgnd], &created);
        else
            return;
    }
    HBRUSH oldBrush = brush ? SelectObject(w.dc, brush) : nullptr;
    switch (s.kind) {
    case shLine: rLine(w.dc, ox + p[0], oy + p[1], ox + p[2], oy + p[3]); break;
    case shFill: rFloodFill(w.dc, ox + p[0], oy + p[1], RGB(0, 0, 0)); break;
    case shEllipse: rEllipse(w.dc, ox + p[0], oy + p[1], ox + p[2], oy + p[3]); break;
    case shRect: rRectangle(w.dc, ox + p[0], oy + p[1], ox + p[2], oy + p[3]); break;
    case shRoundRect:
        // The last two values are passed on without the origin added, unlike the corner
        // coordinates before them.
        rRoundRect(w.dc, ox + p[0], oy + p[1], ox + p[2], oy + p[3], p[4], p[5]);
        break;
    case shPolygon: {
        // A shape holds four points; a larger stored count draws those four.
        int n = s.count < 0 ? 0 : s.count > 4 ? 4 : s.count;
        POINT pts[4];
        for (int i = 0; i < n; i++)
            pts[i] = POINT{ox + p[2 * i], oy + p[2 * i + 1]};
        rPolygon(w.dc, pts, n);
        break;
    }
    case shArc:
        rArc(w.dc, ox + p[0], oy + p[1], ox + p[2], oy + p[3], ox + p[4], oy + p[5], ox + p[6],
             oy + p[7]);
        break;
    default: break;
    }
    if (brush) {
        // The old brush goes back into the context before the created one is deleted.
        SelectObject(w.dc, oldBrush);
        if (created) DeleteObject(brush);
    }
}

// An operand: the literal, or with its mode bit set and an instance, the
// instance's word of that index (words outside 0..64 read as 0).
int operand(const Walk &w, int control, int bit, int value)
{
    // Each operand has its own mode bit. With bit 0 set and pts[0] equal to 11, the first operand
    // is the device's word 11; with the bit clear it is the number 11.
    if (!(control & (1 << bit)) || !w.device) return value;
    return value >= 0 && value < kPins ? w.device->pins[value] : 0;
}

bool testPasses(const Walk &w, const ShapeNode &c)
{
    int test = (c.color >> 8) & 7;
    // Test 7 passes only for a preview, since the switch below fails it for a placed device. Its
    // controls thus choose what a device looks like without any state.
    if (!w.device) return test == 7;
    // Both operands are cut to signed 16 bits, so a stored 0xFFFF compares as -1.
    int16_t a = static_cast<int16_t>(operand(w, c.color, 0, c.pts[0]));
    int16_t b = static_cast<int16_t>(operand(w, c.color, 1, c.pts[1]));
    switch (test) {
    case 1: return a == b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a >= b;
    case 6: return a != b;
    default: return false;
    }
}

ShapeNode *nth(ShapeNode *first, int index)
{
    // An index below zero or past the end of the list gives null, which the callers treat as
    // nothing to do.
    if (index < 0) return nullptr;
    while (first && index-- > 0)
        first = first->next;
    return first;
}

void act(Walk &w, const ShapeNode &c, ShapeNode *conditional)
{
    int ctl = c.color & 0xFFFF;
    // Mode bits 2 to 5 belong to pts[2] to pts[5], so the shape index, count and offsets can each
    // come from the device's state.
    int first = operand(w, ctl, 2, c.pts[2]);
    int count = operand(w, ctl, 3, c.pts[3]);
    int dx = operand(w, ctl, 4, c.pts[4]);
    int dy = operand(w, ctl, 5, c.pts[5]);
    int action = (ctl >> 12) & 0xF;
    // Action 6 chooses which pins are drawn; here count is the last pin number, not a count. The
    // mask is emptied by the first such control only, so later ones add: 1..8 and then 12..12
    // leaves pins 1 to 8 and 12.
    if (action == 6) {
        if (!w.maskSet)
            for (bool &m : w.pinMask)
                m = false;
        w.maskSet = true;
        // Pins outside 0..64 are left out.
        if (first >= 0 && first < kPins) w.pinMask[first] = true;
        // The first pin was marked above, so it counts even when the last number is smaller. A
        // negative first starts the range at 0.
        for (int pin = first < 0 ? 0 : first + 1; pin <= count && pin < kPins; pin++)
            w.pinMask[pin] = true;
        return;
    }
    // These move one corner of a conditional shape: count 2 addresses pts[2] and pts[3], with
    // action 7 setting x, 8 setting y and 9 both. The change is made in the library's own shape
    // and outlasts this drawing, so a control relying on the position must set it before the shape
    // is drawn.
    if (action >= 7 && action <= 9) {
        ShapeNode *s = nth(conditional, first);
        if (s && count >= 1 && count <= 4) {
            if (action != 8) s->pts[2 * (count - 1)] = static_cast<int16_t>(dx);
            if (action != 7) s->pts[2 * (count - 1) + 1] = static_cast<int16_t>(dy);
        }
        return;
    }
    // The remaining actions draw count shapes starting at index first. Action 2 draws them erased,
    // 3 shifts them by dx, 4 by dy and 5 by both.
    int mode = action == 2 ? dmErase : w.mode;
    int sx = action == 3 || action == 5 ? dx : 0;
    int sy = action == 4 || action == 5 ? dy : 0;
    ShapeNode *s = nth(conditional, first);
    for (int i = 0; s && i < count; i++, s = s->next)
        drawShape(w, *s, mode, sx, sy);
}

void shapeWalk(Walk &w, ShapeNode *shapes)
{
    // The list has three parts in order: shapes that are always drawn, a run of controls, and the
    // conditional shapes that the controls pick by index.
    ShapeNode *s = shapes;
    for (; s && s->kind != shControl; s = s->next)
        drawShape(w, *s, w.mode, 0, 0);
    if (!s) return;
    ShapeNode *conditional = s;
    // Index 0 of the controls means the first shape after the whole run of controls, so that place
    // is found before any of them acts.
    while (conditional && conditional->kind == shControl)
        conditional = conditional->next;
    for (ShapeNode *c = s; c && c->kind == shControl; c = c->next) {
        if (!testPasses(w, *c)) continue;
        act(w, *c, conditional);
        // Bit 0x0800 ends the walk once its control has passed, which lets a run of controls work
        // as an if / else-if chain. A failed test does not stop the walk.
        if (c->color & 0x0800) return;
    }
}

/* ---- Display texts ------------------------------------------------------- */

void setPinText(ObjLibNode *lib, int pin, const char *text)
{
    // The text is written into the library record's pin name, which all devices of the record
    // share. It holds only for the drawing in progress and is rewritten for the next device.
    if (pin < 1 || pin >= kPins) return;
    // strncpy leaves no terminator when the text fills the field, hence the explicit zero after
    // it.
    std::strncpy(lib->pinTable[pin].name, text, kPinNameLen);
    lib->pinTable[pin].name[kPinNameLen] = 0;
}

// Four characters from the low bytes of four words.
void lowBytes(ObjLibNode *lib, int pin, const ObjListNode *d, int word)
{
    char t[5];
    for (int i = 0; i < 4; i++)
        t[i] = static_cast<char>(d->pins[word + i] & 0xFF);
    t[4] = 0;
    setPinText(lib, pin, t);
}

void signalGenTexts(ObjLibNode *lib, const ObjListNode *d)
{
    // The frequency is a float stored as two words, low half first. The casts to uint16_t keep a
    // negative low word from spreading its sign into the high half.
    uint32_t bits = static_cast<uint16_t>(d->pins[18]) |
                    static_cast<uint32_t>(static_cast<uint16_t>(d->pins[19])) << 16;
    float freq;
    std::memcpy(&freq, &bits, sizeof freq);
    char buf[40];
    floatToEng(freq, buf, 0);
    size_t n = std::strlen(buf);
    // Padding to seven characters gives "Hz" a fixed place at index 7.
    while (n < 7)
        buf[n++] = ' ';
    std::strcpy(buf + 7, "Hz");
    // Brings the unit prefix next to "Hz" when the number is short. A buffer of " 100k" has 'k' at
    // index 4; it is copied to index 6, so pin 4 reads "kHz" and pin 3 reads "100".
    if (buf[6] == ' ' && buf[4] != '.') buf[6] = buf[4];
    setPinText(lib, 4, buf + 6);
    char first[4] = {buf[1], buf[2], buf[3], 0};
    setPinText(lib, 3, first);
}

void multimeterTexts(ObjLibNode *lib, const ObjListNode *d)
{
    lowBytes(lib, 6, d, 10);
    lowBytes(lib, 7, d, 14);
    char mode[5];
    std::strcpy(mode, std::toupper(static_cast<unsigned char>(d->s.zirovPrefix)) == 'V' ? "DC A"
                                                                                        : "DC V");
    // Word 20 edits the text in place: 2 turns "DC V" into "AC V", 0 turns it into "OP V", and
    // other values leave it alone.
    if (d->pins[20] == 2)
        mode[0] = 'A';
    else if (d->pins[20] == 0) {
        mode[0] = 'O';
        mode[1] = 'P';
    }
    setPinText(lib, 5, mode);
}

void displayTexts(ObjLibNode *lib, const ObjListNode *d)
{
    switch (lib->type) {
    case dtHexKeypad:
        if (kPinNameLen > 0) lib->pinTable[5].name[0] = static_cast<char>(d->pins[11] & 0xFF);
        break;
    case dtKeyboard: {
        int c = d->pins[11] & 0xFF;
        char t[3] = {static_cast<char>(c), 0, 0};
        // Control characters are shown in caret form: code 3 becomes "^C", as 3 + 64 is 'C'.
        if (c < 32) {
            t[0] = '^';
            t[1] = static_cast<char>(c + 64);
        }
        setPinText(lib, 9, t);
        break;
    }
    case dtAsciiDisplay:
        for (int pin = 9; pin <= 24; pin++) {
            // Each pin shows four characters from two words, high byte first. Pin 9 reads words 11
            // and 12, and pin 24 reads words 41 and 42.
            int w = 11 + 2 * (pin - 9);
            char t[5] = {static_cast<char>((d->pins[w] >> 8) & 0xFF),
                         static_cast<char>(d->pins[w] & 0xFF),
                         static_cast<char>((d->pins[w + 1] >> 8) & 0xFF),
                         static_cast<char>(d->pins[w + 1] & 0xFF), 0};
            setPinText(lib, pin, t);
        }
        break;
    case dtMacroIn:
    case dtMacroOut:
        lowBytes(lib, 2, d, 10);
        lowBytes(lib, 3, d, 14);
        break;
    case dtSignalGen: signalGenTexts(lib, d); break;
    case dtMultimeter: multimeterTexts(lib, d); break;
    default: break;
    }
}

/* ---- Name, delay tag, labels --------------------------------------------- */

int16_t textColour(int mode, int item)
{
    // Selection and erasing override the text's own colour; erasing repaints the same text in the
    // background colour.
    return Drawing.DefinedColors[mode == dmSelected ? ciSelect
                                 : mode == dmErase  ? ciCircuitBkgnd
                                                    : item];
}

void drawName(HDC dc, const ObjLibNode *lib, const ObjListNode *d, int x, int y, int mode)
{
    const char *text = mode == dmOutline ? nullptr : ShownDeviceName(lib, d);
    if (!text) return;
    size_t n = std::strlen(text);
    SetTextAlign(dc, TA_BASELINE);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGBColor(textColour(mode, ciDevice)));
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    HFONT old = SelectObject(dc, font);
    // The font is selected only for measuring, so that the name can be centred on nameX: a width
    // of 40 starts the text 20 to the left.
    int width = MeasureText(dc, Drawing.hFontDevices, text);
    SelectObject(dc, old);
    DeleteObject(font);
    rTextOut(dc, lib->nameX + x - width / 2, lib->nameY + y, text, static_cast<int>(n));
}

void drawDelayTag(HDC dc, const ObjListNode *d, int x, int y, int mode)
{
    if (!d || !DelayDevice(d) || !Settings.fPropDelays || mode == dmOutline) return;
    char text[16];
    // The delay is stored one less than it is shown, so a stored 0 appears as 1.
    std::snprintf(text, sizeof text, "%d", d->delay + 1);
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    HFONT oldFont = SelectObject(dc, font);
    int w = MeasureText(dc, Drawing.hFontDevices, text), h = Drawing.DeviceFontMetrics.tmAscent;
    bool created;
    HBRUSH brush = makeBrush(Drawing.DefinedColors[ciCircuitBkgnd], &created);
    HBRUSH oldBrush = SelectObject(dc, brush);
    // The box leaves two units around the text. With a text 12 wide and 10 high centred at (100,
    // 50), it runs from (92, 43) to (108, 57), and its background brush hides what lies beneath.
    RoundRect(dc, x - w / 2 - 2, y - h / 2 - 2, x + w / 2 + 2, y + h / 2 + 2, 6, 6);
    SelectObject(dc, oldBrush);
    if (created) DeleteObject(brush);
    SetTextAlign(dc, TA_BASELINE);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGBColor(textColour(mode, ciDevice)));
    TextOut(dc, x - w / 2, y + h / 2, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void drawLabels(HDC dc, const ObjListNode *d, int mode)
{
    // Without a string block there are no offsets to resolve.
    if (!d || !d->s.data || mode == dmOutline) return;
    int16_t code = textColour(mode, ciSymbolText);
    int ox = d->x - View.XOffset, oy = d->y - View.YOffset + 2;
    struct Label {
        int16_t offset;
        const RECT *box;
        bool shown;
    };
    const DeviceStrings &s = d->s;
    const Label labels[3] = {
        {s.packageOffset, &s.packageBox, DeviceTextShown(d, dtxPackage)},
        {s.desigOffset, &s.desigBox, DeviceTextShown(d, dtxDesignation)},
        {s.labelOffset, &s.labelBox, DeviceTextShown(d, dtxLabel)},
    };
    // An offset of 0 means the device has no such string, so nothing is drawn even when that kind
    // of text is switched on.
    for (const Label &l : labels)
        if (l.offset && l.shown)
            DrawLabel(dc, l.box->left + ox, l.box->bottom + oy, DeviceString(s, l.offset), code, 0,
                      false);
}

/* ---- Pictures ------------------------------------------------------------ */

void drawMetafile(HDC dc, const ObjLibNode *lib, int x, int y, int mode)
{
    // The picture's size is held as signed 16-bit numbers, low byte first, and converted to pixels
    // in place by the calls that follow.
    int w = static_cast<int16_t>(lib->pictureField[2] | lib->pictureField[3] << 8);
    int h = static_cast<int16_t>(lib->pictureField[4] | lib->pictureField[5] << 8);
    ConvertToPixels(dc, MM_ISOTROPIC, &w, LOGPIXELSX);
    ConvertToPixels(dc, MM_ISOTROPIC, &h, LOGPIXELSY);
    RECT box{x, y, x + w, y + h};
    if (Print.TempPrint) {
        box.left = static_cast<LONG>(x * GetDeviceCaps(dc, LOGPIXELSX) / Print.PrintScaling);
        box.top = static_cast<LONG>(y * GetDeviceCaps(dc, LOGPIXELSY) / Print.PrintScaling);
        box.right = box.left + static_cast<LONG>(w * 120 / Print.PrintScaling);
        box.bottom = box.top + static_cast<LONG>(h * 120 / Print.PrintScaling);
    }
    if (mode == dmOutline || mode == dmSelected) {
        DottedRect(dc, box.left, box.top, box.right, box.bottom, mode);
        return;
    }
    if (mode == dmErase) {
        EraseRect(dc, &box, Drawing.DefinedColors[ciCircuitBkgnd]);
        return;
    }
    if (mode != dmNormal || !lib->picture || lib->pictureSize <= 0) return;
    // SetMetaFileBits needs a global memory block of its own, so the bits are copied and the
    // library keeps its picture for the next drawing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(lib->pictureSize));
    if (!block) return;
    std::memcpy(GlobalLock(block), lib->picture, static_cast<size_t>(lib->pictureSize));
    GlobalUnlock(block);
    HMETAFILE mf = SetMetaFileBits(block);
    if (!mf) {
        // The block is freed here only because no metafile took it over. On success it belongs to
        // the metafile and goes with DeleteMetaFile.
        GlobalFree(block);
        return;
    }
    // The metafile's records may change the mapping, pens and other state, so the whole context is
    // saved and restored around playing it.
    int saved = SaveDC(dc);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, bw, bh);
    // Window units are mapped to the zoomed size: at a CircuitScale of 150, a picture 200 wide
    // gets a viewport 300 wide.
    SetViewportExt(dc, bw * View.CircuitScale / 100, bh * View.CircuitScale / 100);
    SetViewportOrg(dc, box.left * View.CircuitScale / 100, box.top * View.CircuitScale / 100);
    PlayMetaFile(dc, mf);
    if (!RestoreDC(dc, saved)) DisplayMessage(msgDcNotRestored, MB_ICONEXCLAMATION);
    DeleteMetaFile(mf);
}

void drawPicture(HDC dc, const ObjLibNode *lib, int x, int y, int mode)
{
    // On paper a picture is always drawn in full, even while it is selected on the screen.
    if (Print.TempPrint) mode = dmNormal;
    if (lib->pictureKind == 1)
        drawMetafile(dc, lib, x, y, mode);
    else
        Dibdim_OnPaint(dc, lib->picture, lib->pictureSize, x, y, mode);
}

void drawPins(Walk &w, ObjLibNode *lib)
{
    ObjListNode blank{};
    ObjListNode *d = w.device;
    // DrawPin works on a device, so a preview gets a blank temporary one that carries the library
    // record.
    if (!d) {
        blank.lib = lib;
        blank.rotation = static_cast<int16_t>(0xFFFF);
        d = &blank;
    }
    int pins = LibPinCount(lib);
    // The mask was filled by the controls in shapeWalk, so the pins can be drawn only after the
    // shapes.
    for (int pin = 1; pin <= pins; pin++)
        if (!w.maskSet || w.pinMask[pin]) DrawPin(w.dc, d, pin, w.x, w.y, w.mode);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Interfaces
 * ------------------------------------------------------------------------- */

void DottedRect(HDC dc, int left, int top, int right, int bottom, int mode)
{
    if (mode == dmOutline || mode == dmSelected) {
        int16_t flag;
        HPEN old = PenPat(dc, Drawing.DefinedColors[ciSelect], &flag);
        Rectangle(dc, left, top, right, bottom);
        RestorePen(dc, old, flag);
    } else if (mode == dmErase) {
        RECT r{left, top, right, bottom};
        EraseRect(dc, &r, Drawing.DefinedColors[ciCircuitBkgnd]);
    }
}

void Dibdim_OnPaint(HDC dc, const uint8_t *bitmap, int32_t size, int x, int y, int mode)
{
    // 40 bytes is the size of the bitmap header, whose fields are read next.
    if (!bitmap || size < 40) return;
    int32_t headerSize = bitmap[0] | bitmap[1] << 8 | bitmap[2] << 16 | bitmap[3] << 24;
    int32_t w = bitmap[4] | bitmap[5] << 8 | bitmap[6] << 16 | bitmap[7] << 24;
    int32_t h = bitmap[8] | bitmap[9] << 8 | bitmap[10] << 16 | bitmap[11] << 24;
    // A negative height marks a bitmap stored top row first; the size on the sheet needs its
    // absolute value.
    if (h < 0) h = -h;
    if (mode != dmNormal) {
        DottedRect(dc, x, y, x + w, y + h, mode);
        return;
    }
    // A picture whose header claims more than its block holds is not drawn.
    if (headerSize != 40 || !DIBFitsBlock(bitmap, static_cast<uint32_t>(size))) return;
    // The pixels follow the header and the colour table, whose size depends on the bitmap's
    // format.
    int32_t offset = headerSize + PALETTESIZE(bitmap);
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, bitmap + offset,
                  reinterpret_cast<const BITMAPINFO *>(bitmap), DIB_RGB_COLORS, SRCCOPY);
}

void DrawObj(HDC dc, ObjLibNode *lib, ObjListNode *device, int x, int y, int mode)
{
    if (!lib) return;
    // Called with a null DC, the function gets one for the main window and releases it at the end.
    bool own = !dc;
    if (own) GetaDC(Sheet.MainWnd, &dc);
    // Previews and pictures are drawn unrotated, so the shared rotation state is reset; it may
    // still hold the values of the device drawn before.
    if (!device || lib->type == dtPicture) {
        Rotation.RotationAngle = 0;
        Rotation.Mirror = 0;
    } else {
        RECT bounds;
        // The rectangle itself is not used afterwards; the call takes the place of the reset in
        // the other branch.
        DetermineObjectsRect(device, x, y, &bounds, false);
    }
    Walk w{dc, device, x,       y,       mode,  Drawing.DefinedColors[ciDevice],
           0,  0,      nullptr, nullptr, false, {}};
    // Outlines are combined with the screen by exclusive-or, so drawing the same outline twice
    // removes it.
    SetROP2(dc, mode == dmOutline ? R2_NOTXORPEN : R2_COPYPEN);
    // Presets the fill colour that drawShape leaves alone in these two modes.
    if (mode == dmSelected)
        w.fill = lib->type == dtAsciiDisplay ? static_cast<int16_t>(ccWhite)
                                             : Drawing.DefinedColors[ciSelect];
    else if (mode == dmErase)
        w.fill = Drawing.DefinedColors[ciCircuitBkgnd];
    if (lib->type == dtPicture) {
        drawPicture(dc, lib, x, y, mode);
    } else {
        w.typeColour = typeColour(lib, device);
        // The device that currently receives the keyboard gets its key caps in the selection
        // colour, but only in normal drawing.
        w.keyCap =
            Drawing.DefinedColors[mode == dmNormal && device && device == Selection.KeyNodePtr
                                      ? ciSelect
                                      : ciKeyCap];
        shapeWalk(w, lib->shapes);
        // Must come before drawPins, which draws from the pin table these texts are written to.
        if (device) displayTexts(lib, device);
    }
    drawName(dc, lib, device, x, y, mode);
    drawDelayTag(dc, device, x, y, mode);
    if (w.shapePen) {
        // The context's own pen goes back first, so that the shape pen is out of use when it is
        // deleted.
        SelectObject(dc, w.firstPen);
        DeleteObject(w.shapePen);
        w.shapePen = nullptr;
    }
    drawPins(w, lib);
    drawLabels(dc, device, mode);
    SetROP2(dc, R2_COPYPEN);
    if (own) ReleaseDC(Sheet.MainWnd, dc);
}

void DrawContactMove(ObjListNode *device, int16_t position)
{
    bool shown = Sheet.IsMainWnd && device->level != -1;
    int x = device->x - View.XOffset, y = device->y - View.YOffset;
    // The erase has to run while the word still holds the old position, because the controls
    // choose the shapes from the device's words. After the change, the old contact's shapes would
    // no longer be the ones erased.
    if (shown && device->pins[pwContact] != position)
        DrawObj(nullptr, device->lib, device, x, y, dmErase);
    // The position is stored even when the device is not visible, so contacts inside macros keep
    // working.
    device->pins[pwContact] = position;
    if (shown) DrawObj(nullptr, device->lib, device, x, y, dmNormal);
}
