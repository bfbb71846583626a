// Edit control text model: typing, selection, undo, word wrap and soft line
// breaks, kept apart from the window so that its rules can be tested alone.
#include "editmodel.h"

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

void saveUndo(EditModel &m)
{
    m.undoText = m.text;
    m.undoAnchor = m.anchor;
    m.undoCaret = m.caret;
    m.undoable = true;
}

// Moves a position off the middle of a line break onto its start.
int snap(const EditModel &m, int pos)
{
    pos = std::clamp(pos, 0, (int)m.text.size());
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
            if (m.wrap && end > start &&
                width(m, std::string_view(t).substr(start, end - start + 1)) > m.wrapWidth) {
                // Wrap after the last blank, or inside a word that is too long.
                size_t cut = lastBlank != std::string::npos ? lastBlank + 1 : end;
                m.lines.push_back({(int)start, int(cut - start), (int)cut});
                start = cut;
                end = start;
                lastBlank = std::string::npos;
                continue;
            }
            if (t[end] == ' ') lastBlank = end;
            end++;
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
        ins.resize(room > 0 ? size_t(room) : 0);
        // Never cut a CR LF pair in half.
        if (!ins.empty() && ins.back() == '\r') ins.pop_back();
        result |= EDM_MAXTEXT;
    }
    if (ins.empty() && lo == hi) return result;
    if (keepUndo) saveUndo(m);
    m.text.replace(lo, hi - lo, ins);
    m.anchor = m.caret = lo + (int)ins.size();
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
            pos += b ? b : 1;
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
            m.caret = pos + (b ? b : 1);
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
    for (int k = 1; k <= l.len; k++) {
        int w = width(m, std::string_view(m.text).substr(l.start, k));
        if (x < w) // the nearer edge of character k - 1
            return l.start + ((x - prev) * 2 < (w - prev) ? k - 1 : k);
        prev = w;
    }
    return l.start + l.len;
}
