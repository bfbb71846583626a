// Edit control text model: typing, selection, undo, word wrap and soft line
// breaks, kept apart from the window so that its rules can be tested alone.
#include "editmodel.h"
#include "plat.h"

#include <algorithm>

namespace {

const unsigned kBack = 0x08, kTab = 0x09, kReturn = 0x0D;
const unsigned kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
               kVkDown = 0x28, kVkDelete = 0x2E;

int width(const EditModel &m, std::string_view s)
{
    return m.measure ? m.measure(s) : int(s.size()) * 8;
}

// Length of the line break starting at i: CR CR LF (soft), CR LF or LF
// (hard), or 0 when no break starts there.
int breakLen(const std::string &t, size_t i)
{
    if (i < t.size() && t[i] == '\n') return 1;
    if (i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n') return 2;
    if (i + 2 < t.size() && t[i] == '\r' && t[i + 1] == '\r' && t[i + 2] == '\n') return 3;
    return 0;
}

// Bytes of the character at i, as the text is drawn (plat_char_len).
int charLen(const std::string &t, size_t i)
{
    return std::max(1, plat_char_len(t.data() + i, int(t.size() - i)));
}

// Start of the character that holds byte pos (pos itself when one starts
// there), looking back as far as a character of up to four bytes reaches.
int charStart(const std::string &t, int pos)
{
    for (int j = pos - 1; j >= 0 && j >= pos - 3; j--)
        if (charLen(t, j) > pos - j) return j;
    return pos;
}

void saveUndo(EditModel &m)
{
    m.undoText = m.text;
    m.undoAnchor = m.anchor;
    m.undoCaret = m.caret;
    m.undoable = true;
}

// Moves a position off the middle of a line break or a character onto its
// start.
int snap(const EditModel &m, int pos)
{
    pos = charStart(m.text, std::clamp(pos, 0, (int)m.text.size()));
    for (int back = 1; back <= 2 && pos - back >= 0; back++) {
        int b = breakLen(m.text, pos - back);
        if (b > back) return pos - back;
    }
    return pos;
}

int lineEndPos(const EditModel &m, int line)
{
    return m.lines[line].start + m.lines[line].len;
}

} // namespace

/* ---------------------------------------------------------------------
 * Layout
 * ------------------------------------------------------------------- */

void edm_Layout(EditModel &m)
{
    m.lines.clear();
    const std::string &t = m.text;
    size_t start = 0;
    while (true) {
        size_t end = start;
        size_t lastBlank = std::string::npos;
        int br = 0;
        while (end < t.size() && !(br = m.multiline ? breakLen(t, end) : 0)) {
            size_t len = charLen(t, end);
            if (m.wrap && end > start &&
                width(m, std::string_view(t).substr(start, end - start + len)) > m.wrapWidth) {
                // Wrap after the last blank, or inside a word that is too long.
                size_t cut = lastBlank != std::string::npos ? lastBlank + 1 : end;
                m.lines.push_back({(int)start, int(cut - start), (int)cut});
                start = cut;
                end = start;
                lastBlank = std::string::npos;
                continue;
            }
            if (t[end] == ' ') lastBlank = end;
            end += len;
        }
        if (end >= t.size()) {
            m.lines.push_back({(int)start, int(end - start), (int)t.size()});
            break;
        }
        m.lines.push_back({(int)start, int(end - start), int(end + br)});
        start = end + br;
    }
}

/* ---------------------------------------------------------------------
 * Text and selection
 * ------------------------------------------------------------------- */

void edm_SetText(EditModel &m, std::string_view s)
{
    m.text.assign(s);
    if (!m.multiline) { // a single line keeps what comes before its first break
        size_t cut = m.text.find_first_of("\r\n");
        if (cut != std::string::npos) m.text.resize(cut);
    }
    m.anchor = m.caret = 0;
    m.undoable = false;
    m.modified = false;
    m.desiredX = -1;
    edm_Layout(m);
}

int edm_SelMin(const EditModel &m)
{
    return std::min(m.anchor, m.caret);
}
int edm_SelMax(const EditModel &m)
{
    return std::max(m.anchor, m.caret);
}

void edm_SetSel(EditModel &m, int start, int end)
{
    int n = (int)m.text.size();
    if (end < 0 || end > n) end = n;
    if (start < 0) { // no selection: the caret stays at the end given
        m.anchor = m.caret = snap(m, end);
        return;
    }
    m.anchor = snap(m, std::min(start, n));
    m.caret = snap(m, end);
    m.desiredX = -1;
}

int edm_ReplaceSel(EditModel &m, std::string_view s, bool keepUndo)
{
    std::string ins(s);
    if (!m.multiline) {
        size_t cut = ins.find_first_of("\r\n");
        if (cut != std::string::npos) ins.resize(cut);
    }
    int lo = edm_SelMin(m), hi = edm_SelMax(m);
    int result = 0;
    long room = (long)m.limit - (long)(m.text.size() - (hi - lo));
    if ((long)ins.size() > room) {
        // Never cut a character or a CR LF pair in half.
        ins.resize(charStart(ins, room > 0 ? int(room) : 0));
        if (!ins.empty() && ins.back() == '\r') ins.pop_back();
        result |= EDM_MAXTEXT;
    }
    if (ins.empty() && lo == hi) return result;
    if (keepUndo) saveUndo(m);
    m.text.replace(lo, hi - lo, ins);
    // Bytes that meet here may make one character (a lead byte typed before
    // a later byte of a sequence): the caret goes past it.
    int at = lo + (int)ins.size(), from = charStart(m.text, at);
    m.anchor = m.caret = from < at ? from + charLen(m.text, from) : at;
    m.modified = true;
    m.desiredX = -1;
    edm_Layout(m);
    return result | EDM_CHANGED;
}

/* ---------------------------------------------------------------------
 * Keyboard
 * ------------------------------------------------------------------- */

int edm_Char(EditModel &m, unsigned ch)
{
    if (ch == kBack) {
        if (m.anchor == m.caret) {
            if (m.caret == 0) return 0;
            int p = m.caret - 1;
            p = snap(m, p);
            m.anchor = p;
        }
        return edm_ReplaceSel(m, "");
    }
    if (ch == kReturn) {
        if (!m.multiline) return 0;
        return edm_ReplaceSel(m, "\r\n");
    }
    if (ch == kTab && m.multiline) return edm_ReplaceSel(m, "\t");
    if (ch < 0x20 || ch > 0xFF || ch == 0x7F) return 0;
    char c = (char)ch;
    return edm_ReplaceSel(m, std::string_view(&c, 1));
}

int edm_Key(EditModel &m, unsigned vk, bool shift, bool ctrl)
{
    int n = (int)m.text.size();
    int pos = m.caret;
    int line = edm_LineFromChar(m, pos);
    bool vertical = false;
    switch (vk) {
    case kVkLeft:
        if (!shift && m.anchor != m.caret)
            pos = edm_SelMin(m);
        else if (pos > 0)
            pos = snap(m, pos - 1);
        break;
    case kVkRight:
        if (!shift && m.anchor != m.caret)
            pos = edm_SelMax(m);
        else if (pos < n) {
            int b = breakLen(m.text, pos);
            pos += b ? b : charLen(m.text, pos);
        }
        break;
    case kVkHome: pos = ctrl ? 0 : m.lines[line].start; break;
    case kVkEnd: pos = ctrl ? n : lineEndPos(m, line); break;
    case kVkUp:
    case kVkDown: {
        int target = line + (vk == kVkUp ? -1 : 1);
        if (target < 0 || target >= (int)m.lines.size()) return 0;
        if (m.desiredX < 0) m.desiredX = edm_XOfChar(m, pos);
        pos = edm_CharFromPoint(m, target, m.desiredX);
        vertical = true;
        break;
    }
    case kVkDelete:
        if (m.anchor == m.caret) {
            if (pos >= n) return 0;
            int b = breakLen(m.text, pos);
            m.caret = pos + (b ? b : charLen(m.text, pos));
        }
        return edm_ReplaceSel(m, ""); // Shift+Delete: the control copies first
    default: return 0;
    }
    m.caret = pos;
    if (!shift) m.anchor = pos;
    if (!vertical) m.desiredX = -1;
    return 0;
}

bool edm_Undo(EditModel &m)
{
    if (!m.undoable) return false;
    // Undoing swaps the two states, so a second undo redoes the edit.
    std::swap(m.text, m.undoText);
    std::swap(m.anchor, m.undoAnchor);
    std::swap(m.caret, m.undoCaret);
    m.anchor = std::min(m.anchor, (int)m.text.size());
    m.caret = std::min(m.caret, (int)m.text.size());
    m.modified = true;
    edm_Layout(m);
    return true;
}

/* ---------------------------------------------------------------------
 * Soft breaks
 * ------------------------------------------------------------------- */

void edm_FmtLines(EditModel &m, bool on)
{
    m.fmtLines = on;
    if (on) return;
    // Soft breaks left in the text (set with it, or given out earlier)
    // are removed; the wrap makes them again where they belong.
    std::string out;
    int newAnchor = m.anchor, newCaret = m.caret;
    for (size_t i = 0; i < m.text.size();) {
        if (breakLen(m.text, i) == 3) {
            if ((int)i < m.anchor) newAnchor -= std::min(3, m.anchor - (int)i);
            if ((int)i < m.caret) newCaret -= std::min(3, m.caret - (int)i);
            i += 3;
            continue;
        }
        out += m.text[i++];
    }
    if (out.size() != m.text.size()) {
        m.text = out;
        m.anchor = newAnchor;
        m.caret = newCaret;
        edm_Layout(m);
    }
}

std::string edm_GetText(const EditModel &m)
{
    if (!m.fmtLines || !m.multiline) return m.text;
    // Each line that ends where the wrap cut it gets CR CR LF.
    std::string out;
    for (size_t i = 0; i < m.lines.size(); i++) {
        const EdmLine &l = m.lines[i];
        int end = i + 1 < m.lines.size() ? m.lines[i + 1].start : (int)m.text.size();
        out.append(m.text, l.start, end - l.start);
        bool soft = i + 1 < m.lines.size() && l.next == l.start + l.len &&
                    !breakLen(m.text, l.start + l.len);
        if (soft) out += "\r\r\n";
    }
    return out;
}

/* ---------------------------------------------------------------------
 * Positions
 * ------------------------------------------------------------------- */

int edm_LineFromChar(const EditModel &m, int pos)
{
    for (int i = (int)m.lines.size() - 1; i > 0; i--)
        if (pos >= m.lines[i].start) return i;
    return 0;
}

int edm_XOfChar(const EditModel &m, int pos)
{
    const EdmLine &l = m.lines[edm_LineFromChar(m, pos)];
    int k = std::min(pos - l.start, l.len);
    return width(m, std::string_view(m.text).substr(l.start, k));
}

int edm_CharFromPoint(const EditModel &m, int line, int x)
{
    line = std::clamp(line, 0, (int)m.lines.size() - 1);
    const EdmLine &l = m.lines[line];
    int prev = 0;
    for (int k = 0; k < l.len;) {
        int next = k + std::min(charLen(m.text, l.start + k), l.len - k);
        int w = width(m, std::string_view(m.text).substr(l.start, next));
        if (x < w) // the nearer edge of the character from k to next
            return l.start + ((x - prev) * 2 < (w - prev) ? k : next);
        prev = w;
        k = next;
    }
    return l.start + l.len;
}
