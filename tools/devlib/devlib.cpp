// Device library builder: turns the readable device list of editor/resources
// into the binary device library the editor reads at start-up.
//
// Usage: devlib SOURCE OUTPUT
//
// Source lines (blank lines and text after '#' are ignored; texts with blanks
// are quoted):
//   library VERSION                      version stored after the heading
//   geometry PX PY BX BY RX RY           pin length, bubble diameter and radius
//   device NAME ... end                  one library device:
//     type CODE | analog KIND | flags BITS | nameat X Y
//     pin N X Y NAME KIND DIR            pin N (1..64); KIND '-' for none
//     label|designation|package TEXT [L T R B]
//     bus TEXT | zirov TEXT | prefix TEXT | zirovprefix C
//     pinnumbers N1 N2 ...               package pin numbers of pins 1..
//     line|rect|ellipse C X1 Y1 X2 Y2    shapes in colour word C
//     roundrect C X1 Y1 X2 Y2 W H | arc C X1 Y1 X2 Y2 X3 Y3 X4 Y4
//     polygon C X1 Y1 ... (2 to 4 points) | fill C X Y
//     control WORD A B C N DX DY
#include "model/images.h"
#include "model/library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Source {
    std::string path;
    int line = 0;
    [[noreturn]] void error(const std::string &what) const
    {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
        std::exit(1);
    }
};

// Splits a line into words; "quoted text" is one word, # starts a comment.
std::vector<std::string> words(const std::string &line, const Source &src)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) src.error("unterminated text");
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

long number(const std::string &word, const Source &src)
{
    char *end;
    long v = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end) src.error("not a number: " + word);
    return v;
}

void copyText(char *dest, size_t width, const std::string &text, const Source &src)
{
    if (text.size() > width) src.error("text longer than " + std::to_string(width) + ": " + text);
    std::memset(dest, 0, width);
    std::memcpy(dest, text.data(), text.size());
}

// A device being read: its record, its five strings and its shapes.
struct Device {
    ObjLibNode lib{};
    std::string strings[5];
    RECT boxes[3]{};
    std::vector<ShapeNode> shapes;
    int lastPin = 0;
};

void addShape(Device &d, int kind, const std::vector<std::string> &w, size_t points,
              const Source &src)
{
    ShapeNode s{};
    s.kind = (int16_t)kind;
    if (w.size() < 2 + points * 2 && kind != shPolygon) src.error("too few values for " + w[0]);
    s.color = (int16_t)number(w[1], src);
    size_t values = w.size() - 2;
    if (values > 8 || values % 2) src.error("bad point list for " + w[0]);
    for (size_t i = 0; i < values; i++)
        s.pts[i] = (int16_t)number(w[2 + i], src);
    s.count = (int16_t)(values / 2);
    d.shapes.push_back(s);
}

// Builds the string block of a device in the order label, designation,
// package, bus data, template.
void buildStrings(Device &d)
{
    DeviceStrings &s = d.lib.s;
    size_t used = 1;
    for (const std::string &t : d.strings)
        if (!t.empty()) used += t.size() + 1;
    if (used == 1) return;
    s.data = (DeviceData *)std::calloc(1, used + 1);
    int16_t *offsets[5] = {&s.labelOffset, &s.desigOffset, &s.packageOffset, &s.busOffset,
                           &s.zirovOffset};
    size_t index = 1;
    for (int i = 0; i < 5; i++) {
        if (d.strings[i].empty()) continue;
        std::memcpy(s.data + index, d.strings[i].c_str(), d.strings[i].size() + 1);
        *offsets[i] = (int16_t)index;
        index += d.strings[i].size() + 1;
    }
    s.dataLen = (int32_t)index;
    s.labelBox = d.boxes[0];
    s.desigBox = d.boxes[1];
    s.packageBox = d.boxes[2];
}

void deviceLine(Device &d, const std::vector<std::string> &w, const Source &src)
{
    const std::string &k = w[0];
    auto need = [&](size_t n) {
        if (w.size() < n) src.error("too few values for " + k);
    };
    if (k == "type") {
        need(2);
        d.lib.type = (int16_t)number(w[1], src);
    } else if (k == "analog") {
        need(2);
        d.lib.analogKind = (int32_t)number(w[1], src);
    } else if (k == "flags") {
        need(2);
        d.lib.instanceFlags = (int16_t)number(w[1], src);
    } else if (k == "nameat") {
        need(3);
        d.lib.nameX = (int16_t)number(w[1], src);
        d.lib.nameY = (int16_t)number(w[2], src);
    } else if (k == "pin") {
        need(7);
        int n = (int)number(w[1], src);
        if (n < 1 || n > 64) src.error("pin number out of 1..64");
        LibPin &p = d.lib.pinTable[n];
        p.x = (int16_t)number(w[2], src);
        p.y = (int16_t)number(w[3], src);
        copyText(p.name, kPinNameLen, w[4] == "-" ? "" : w[4], src);
        p.kind = w[5] == "-" ? 0 : w[5][0];
        p.direction = w[6][0];
        if (n > d.lastPin) d.lastPin = n;
    } else if (k == "label" || k == "designation" || k == "package") {
        need(2);
        int i = k == "label" ? 0 : k == "designation" ? 1 : 2;
        d.strings[i] = w[1];
        if (w.size() >= 6)
            d.boxes[i] = RECT{(LONG)number(w[2], src), (LONG)number(w[3], src),
                              (LONG)number(w[4], src), (LONG)number(w[5], src)};
    } else if (k == "bus") {
        need(2);
        d.strings[3] = w[1];
    } else if (k == "zirov") {
        need(2);
        d.strings[4] = w[1];
    } else if (k == "prefix") {
        need(2);
        copyText(d.lib.s.desigPrefix, kPrefixLen - 1, w[1], src);
    } else if (k == "zirovprefix") {
        need(2);
        d.lib.s.zirovPrefix = w[1][0];
    } else if (k == "pinnumbers") {
        for (size_t i = 1; i < w.size() && i < kPins; i++)
            d.lib.s.pinNumbers[i] = (int16_t)number(w[i], src);
    } else if (k == "line") {
        addShape(d, shLine, w, 2, src);
    } else if (k == "fill") {
        addShape(d, shFill, w, 1, src);
    } else if (k == "ellipse") {
        addShape(d, shEllipse, w, 2, src);
    } else if (k == "rect") {
        addShape(d, shRect, w, 2, src);
    } else if (k == "roundrect") {
        addShape(d, shRoundRect, w, 3, src);
    } else if (k == "polygon") {
        addShape(d, shPolygon, w, 2, src);
    } else if (k == "arc") {
        addShape(d, shArc, w, 4, src);
    } else if (k == "control") {
        need(8);
        ShapeNode s{};
        s.kind = shControl;
        s.color = (int16_t)number(w[1], src);
        for (int i = 0; i < 6; i++)
            s.pts[i] = (int16_t)number(w[2 + i], src);
        d.shapes.push_back(s);
    } else {
        src.error("unknown word: " + k);
    }
}

// Completes a device's record: the pin list's end, its strings and shapes.
void finish(Device &d)
{
    if (d.lastPin + 1 < kPins) d.lib.pinTable[d.lastPin + 1].direction = 'n';
    buildStrings(d);
    ShapeNode *first = nullptr;
    for (size_t i = d.shapes.size(); i-- > 0;) {
        d.shapes[i].next = first;
        first = &d.shapes[i];
    }
    d.lib.shapes = first;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: devlib SOURCE OUTPUT\n");
        return 2;
    }
    Source src{argv[1]};
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "devlib: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Device> devices;
    float version = 0;
    int16_t geometry[6] = {};
    bool inDevice = false;
    std::string line;
    while (std::getline(in, line)) {
        src.line++;
        std::vector<std::string> w = words(line, src);
        if (w.empty()) continue;
        if (inDevice) {
            if (w[0] == "end")
                inDevice = false;
            else
                deviceLine(devices.back(), w, src);
        } else if (w[0] == "library" && w.size() == 2) {
            version = std::strtof(w[1].c_str(), nullptr);
        } else if (w[0] == "geometry" && w.size() == 7) {
            for (int i = 0; i < 6; i++)
                geometry[i] = (int16_t)number(w[1 + i], src);
        } else if (w[0] == "device" && w.size() == 2) {
            devices.emplace_back();
            copyText(devices.back().lib.name, kNameLen - 1, w[1], src);
            // A name ending in '-' keeps the device out of the menus.
            devices.back().lib.origin = w[1].back() == '-' ? 0 : 1;
            inDevice = true;
        } else {
            src.error("unknown line");
        }
    }
    if (inDevice) src.error("device without end");
    if (version <= 3.39f)
        src.error("this builder writes the current record format: version above 3.39");

    int16_t *g[6] = {&Library.PinXLength,      &Library.PinYLength,    &Library.BubbleXDiameter,
                     &Library.BubbleYDiameter, &Library.BubbleXRadius, &Library.BubbleYRadius};
    for (int i = 0; i < 6; i++)
        *g[i] = geometry[i];
    // The records stay owned by the devices; the list only strings them.
    ObjLibNode head{};
    head.next = &head;
    ObjLibNode *last = &head;
    for (Device &d : devices) {
        finish(d);
        d.lib.next = &head;
        last->next = &d.lib;
        last = &d.lib;
    }
    OSErr err = WriteDeviceLibrary(argv[2], version, &head);
    for (Device &d : devices)
        std::free(d.lib.s.data);
    if (err) {
        std::fprintf(stderr, "devlib: %s: %s\n", argv[2], OSErrToStr(err));
        return 1;
    }
    return 0;
}
