// Netlist export: every placed device as one line through its template, the
// analysis cards, and the model and subcircuit blocks its devices name.
#include "analog/netlist.h"

#include "analog/shellhooks.h"
#include "analog/analysis.h"
#include "analog/modellib.h"
#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/engnum.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/nodenum.h"
#include "schematic/select.h"
#include "schematic/textfield.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

/* ---------------------------------------------------------------------------
 * One device's line
 * ------------------------------------------------------------------------- */

namespace {

constexpr int kMaxPin = 64;

// A string of the device, or the placeholder that stands for it when absent.
struct Text {
    std::string text;
    bool missing;
};

// A text the template pulls in is one piece of one card: its control bytes
// become '_' here, so only the template's own line breaks start cards.
Text deviceText(const ObjListNode *d, int16_t offset, const std::string &placeholder)
{
    const char *s = offset ? DeviceString(d->s, offset) : "";
    if (*s) return {OneNetlistLine(s), false};
    return {placeholder, true};
}

Text designation(const ObjListNode *d)
{
    Text t = deviceText(d, d->s.desigOffset, "(NO DESIGNATION)");
    if (!t.missing && !std::isalpha((unsigned char)t.text[0]))
        return {"(INVALID DESIGNATION)", true};
    return t;
}

Text labelValue(const ObjListNode *d)
{
    std::string name = d->lib ? StrMinusTildeAndMinus(d->lib->name) : "";
    return deviceText(d, d->s.labelOffset, "(NO LABEL-VALUE FOR: " + name + ")");
}

std::string nodeText(const ObjListNode *d, int pin)
{
    int16_t node = d->pins[pin];
    return node == Sheet.GndNode ? "0" : std::to_string(node);
}

// Adds a text to the line and raises the problem when it is a placeholder.
void use(DeviceLine &out, const Text &t, int problem)
{
    out.text += t.text;
    if (t.missing) out.problems |= problem;
}

bool startsWithEither(const std::string &s, char upper)
{
    return !s.empty() && std::toupper((unsigned char)s[0]) == upper;
}

const char *templateOf(const ObjListNode *d)
{
    return d->s.zirovOffset ? DeviceString(d->s, d->s.zirovOffset) : "";
}

// Whether the device is written as a supply: a DC source from its pin to
// ground made without a template (a +V symbol as the library places it).
bool writtenAsSupply(const ObjListNode *d)
{
    return TypeHas(d->type, tfDCLine) && !*templateOf(d);
}

// The letter of the element a device's card makes: its netlist prefix
// (upper-cased), and V for a supply, whose card is a voltage source whatever
// its prefix or designation.
char elementLetter(const ObjListNode *d)
{
    return writtenAsSupply(d) ? 'V' : (char)std::toupper((unsigned char)d->s.zirovPrefix);
}

// The name a device's own card starts with: the designation with the
// element's letter before it, unless the designation already starts with
// that letter in either case (IN is written VIN, V2 as it is, a supply
// designated IX VIX). Every card, and every name that stands for a card,
// comes from here.
Text cardName(const ObjListNode *d)
{
    const Text desig = designation(d);
    const char letter = elementLetter(d);
    return {startsWithEither(desig.text, letter) ? desig.text : letter + desig.text, desig.missing};
}

// Whether a copied character starts the AC part of a source card: the card
// being made (the text after the last line break) is a V or I card and the
// template goes on with "AC ".
bool opensAcPart(const std::string &text, const char *rest)
{
    size_t start = text.rfind('\n');
    std::string card = start == std::string::npos ? text : text.substr(start + 1);
    if (!(startsWithEither(card, 'V') || startsWithEither(card, 'I'))) return false;
    return std::toupper((unsigned char)rest[0]) == 'A' &&
           std::toupper((unsigned char)rest[1]) == 'C' && rest[2] == ' ';
}

// A pin command's number: the digits at p, stopping once the value is out of
// the pin table's range so that long digit runs cannot overflow.
int pinNumber(const char *&p)
{
    int n = 0;
    while (std::isdigit((unsigned char)*p)) {
        if (n <= kMaxPin) n = n * 10 + (*p - '0');
        p++;
    }
    return n;
}

void invalidCommand(DeviceLine &out, const char *tpl)
{
    out.text += "(INVALID % COMMAND IN: ";
    out.text += OneNetlistLine(tpl);
    out.text += ")";
    out.problems |= ddBadPin;
}

// The line of a device without a template.
DeviceLine lineWithoutTemplate(const ObjListNode *d)
{
    DeviceLine out;
    if (TypeHas(d->type, tfDCLine)) {
        use(out, cardName(d), ddBadDesignation);
        out.text += " " + nodeText(d, 1) + " 0 DC " + labelValue(d).text;
    } else {
        std::string desig = designation(d).text, label = labelValue(d).text;
        out.text = "*(NO ZIROV DATA FOR: " + desig + " " + label + ")";
        out.problems = ddNoTemplate;
    }
    return out;
}

} // namespace

DeviceLine NetlistLine(const ObjListNode *d)
{
    const char *tpl = templateOf(d);
    if (!*tpl) return lineWithoutTemplate(d);
    DeviceLine out;
    const char prefix = (char)std::toupper((unsigned char)d->s.zirovPrefix);
    const Text label = labelValue(d);
    const Text bus = deviceText(d, d->s.busOffset, "(NO BUS DATA)");
    const Text package = deviceText(d, d->s.packageOffset, "(NO PACKAGE)");
    char libName[kNameLen + 1] = "";
    if (d->lib) StrMinusTildeCpy(libName, d->lib->name);
    const std::string name = OneNetlistLine(libName);
    for (const char *p = tpl; *p;) {
        if (*p == '\r' || *p == '\n') {
            // A line break of the template (CR LF, LF or CR) ends a card.
            p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
            out.text += '\n';
            continue;
        }
        if (*p != '%') {
            if (!std::isalnum((unsigned char)*p) && std::strlen(p) >= 4 &&
                opensAcPart(out.text, p + 1))
                out.acSource = true;
            out.text += *p++;
            continue;
        }
        if (!p[1]) {
            invalidCommand(out, tpl);
            break;
        }
        const char command = (char)std::toupper((unsigned char)p[1]);
        if (std::isdigit((unsigned char)command)) {
            p++;
            int pin = pinNumber(p);
            if (pin >= 1 && pin <= kMaxPin)
                out.text += nodeText(d, pin);
            else
                invalidCommand(out, tpl);
            continue;
        }
        p += 2;
        switch (command) {
        case 'B': use(out, bus, ddNoBusData); break;
        case 'D': use(out, cardName(d), ddBadDesignation); break;
        case 'N': out.text += name; break;
        case 'P': use(out, package, ddNoPackage); break;
        case 'L':
        case 'V': use(out, label, ddNoLabel); break;
        case 'M':
            out.text += prefix;
            use(out, label, ddNoLabel);
            out.entries.push_back(prefix + label.text);
            break;
        case 'S': {
            std::string written = startsWithEither(label.text, 'X') ? label.text : "X" + label.text;
            use(out, {written, label.missing}, ddNoLabel);
            out.entries.push_back(std::string("X") + (d->lib ? d->lib->name : "") + ":" + written);
            break;
        }
        default: invalidCommand(out, tpl); break;
        }
    }
    return out;
}

/* ---------------------------------------------------------------------------
 * Writing the file
 * ------------------------------------------------------------------------- */

namespace {

constexpr size_t kModelListSize = 1000;

// The netlist file, where every write after the first failure is dropped,
// or the text collected in memory, made without a word to the user.
struct Output {
    int16_t ref = -1;
    bool failed = false;
    std::string *collected = nullptr; // the lines go here instead of a file
    bool quiet() const { return collected != nullptr; }

    void put(const std::string &text)
    {
        if (collected)
            *collected += text;
        else if (!failed && FSWrite(ref, (int32_t)text.size(), text.data()) != noErr)
            failed = true;
    }
    // One line of the netlist made of names and texts of the circuit and its
    // libraries, which then cannot end it early (see OneNetlistLine).
    void line(const std::string &text) { put(OneNetlistLine(text) + "\r\n"); }
};

// The models and subcircuits the devices name, each once, in order of first
// use; the list holds what a 1000-character text of comma-ended entries holds.
struct ModelList {
    std::vector<std::string> entries;
    size_t length = 0;

    void add(const std::string &entry, int *problems, bool quiet)
    {
        for (const std::string &e : entries)
            if (e == entry) return;
        if (length + entry.size() < kModelListSize) {
            entries.push_back(entry);
            length += entry.size() + 1;
            return;
        }
        *problems |= ddTooManyModels;
        if (!quiet) DisplayMessage(msgTooManyModels, MB_OK | MB_ICONEXCLAMATION);
    }
};

// A value of an analysis card with every digit it holds.
std::string eng(float value)
{
    return WholeEngText(value, 2);
}

// Whether the pass writes the device: dot-card templates go in the second.
bool inPass(const ObjListNode *d, int pass)
{
    if ((d->lib && d->lib->origin == loCircuitMacro) || (d->flags & (ifNoNetlist | ifDeleted)) ||
        !d->s.zirovPrefix || !d->s.data || !ValidZirovObject(d->type))
        return false;
    return (templateOf(d)[0] == '.') == (pass == 2);
}

// Whether the device's card is a supply of the netlist.
bool suppliesNet(const ObjListNode *d)
{
    return inPass(d, 1) && writtenAsSupply(d);
}

// Whether the device is a supply on a net: one wired to nothing stands on
// no net (its node is 0) and writes its own card.
bool onSupplyNet(const ObjListNode *d)
{
    return suppliesNet(d) && d->pins[1] != 0;
}

// Whether two supply values are one: equal numbers ("5", "5.0" and "5V"),
// or else the same text.
bool sameSupplyValue(const std::string &a, const std::string &b)
{
    float x, y;
    if (ReadEngNumber(a.c_str(), &x) == engValue && ReadEngNumber(b.c_str(), &y) == engValue)
        return x == y;
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The supplies of the circuit by net, in list order of each net's first,
// with the net's values in list order, each once: the writer, the names of
// the cards and the problem text all read the nets from here.
struct SupplyNet {
    int16_t node;
    std::vector<const ObjListNode *> supplies; // the first stands for the net
    std::vector<std::string> values;           // values[0] is the first's
};

std::vector<SupplyNet> supplyNets()
{
    std::vector<SupplyNet> nets;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!onSupplyNet(d)) continue;
        auto net = std::find_if(nets.begin(), nets.end(),
                                [d](const SupplyNet &n) { return n.node == d->pins[1]; });
        if (net == nets.end()) net = nets.insert(nets.end(), {d->pins[1], {}, {}});
        net->supplies.push_back(d);
        std::string value = labelValue(d).text;
        if (std::none_of(net->values.begin(), net->values.end(),
                         [&](const std::string &v) { return sameSupplyValue(v, value); }))
            net->values.push_back(value);
    }
    return nets;
}

// What a device's card is among the supplies: its own (any device that is
// no supply on a net, and the first supply of a net), merged into the card
// of the net's first supply (a supply of the same value), or a conflict (a
// supply of another value: its card is commented out).
enum class SupplyCard { own, merged, conflict };

SupplyCard supplyCard(const ObjListNode *d, const std::vector<SupplyNet> &nets,
                      const ObjListNode **first = nullptr)
{
    if (!onSupplyNet(d)) return SupplyCard::own;
    for (const SupplyNet &net : nets) {
        if (net.node != d->pins[1] || net.supplies.front() == d) continue;
        if (first) *first = net.supplies.front();
        return sameSupplyValue(net.values.front(), labelValue(d).text) ? SupplyCard::merged
                                                                       : SupplyCard::conflict;
    }
    return SupplyCard::own;
}

void writeDevices(Output &out, ModelList &models, int *problems, bool *acSource)
{
    const std::vector<SupplyNet> nets = supplyNets();
    for (int pass = 1; pass <= 2; pass++)
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
            if (!inPass(d, pass)) continue;
            SupplyCard card = supplyCard(d, nets);
            if (card == SupplyCard::merged) continue;
            DeviceLine line = NetlistLine(d);
            if (card == SupplyCard::conflict) line.problems |= ddSupplyConflict;
            for (const std::string &entry : line.entries)
                models.add(entry, &line.problems, out.quiet());
            if (line.acSource) *acSource = true;
            if (line.problems && pass == 1 && !out.quiet()) AnalogShell.selObjList(d);
            // Each card of the template on a line of its own, each commented
            // out for a faulty device.
            for (size_t from = 0;;) {
                size_t end = line.text.find('\n', from);
                std::string card = line.text.substr(from, end - from);
                out.line(line.problems ? "*" + card : card);
                if (end == std::string::npos) break;
                from = end + 1;
            }
            *problems |= line.problems;
        }
}

// The name a sweep gives its source: the netlist name of the source (IN is
// written VIN), or the name as stored when no source of the circuit has it.
std::string sweepSource(const AnalysisSettings &a, AnalysisField source)
{
    std::string name = AnalysisSource(a, source);
    const ObjListNode *d = ExistingIndependentSource(name.c_str());
    std::string written = d ? NetlistName(d) : "";
    return written.empty() ? name : written;
}

std::string dcSweep(const AnalysisSettings &a, AnalysisField source, AnalysisField start)
{
    AnalysisField stop = AnalysisField(start + 4), step = AnalysisField(start + 8);
    return sweepSource(a, source) + " " + eng(AnalysisValue(a, start)) + " " +
           eng(AnalysisValue(a, stop)) + " " + eng(AnalysisValue(a, step));
}

void writeAnalyses(Output &out, bool acSource, int *problems)
{
    const AnalysisSettings &a = Trailer.CircuitAnalysis;
    int16_t analyses = AnalysisWord(a, afAnalyses);
    if (!analyses) return;
    out.put("\r\n* Selected Circuit Analyses :\r\n");
    if (analyses & amOperatingPoint) out.put(".OP\r\n");
    if (analyses & amDcSweep) {
        std::string source2 = AnalysisSource(a, afDcSource2);
        if (!ExistingIndependentSource(AnalysisSource(a, afDcSource1).c_str()) ||
            (!source2.empty() && !ExistingIndependentSource(source2.c_str()))) {
            *problems |= ddBadDcSource;
            out.put("* Invalid source specified for the following DC analysis\r\n* ");
        }
        std::string card = ".DC " + dcSweep(a, afDcSource1, afDcStart1);
        if (!source2.empty()) (card += ' ') += dcSweep(a, afDcSource2, afDcStart2);
        out.line(card);
    }
    if (analyses & amAcSweep) {
        if (!acSource) {
            *problems |= ddNoAcSource;
            out.put("* No source specified for the following AC analysis\r\n* ");
        }
        out.line(std::string(".AC ") + SweepString(AnalysisWord(a, afAcSweep)) + " " +
                 std::to_string(AnalysisWord(a, afAcPoints)) + " " +
                 eng(AnalysisValue(a, afAcStart)) + " " + eng(AnalysisValue(a, afAcStop)));
    }
    if (analyses & amTransient) {
        std::string card =
            ".TRAN " + eng(AnalysisValue(a, afTranStep)) + " " + eng(AnalysisValue(a, afTranStop)) +
            " " + eng(AnalysisValue(a, afTranStart)) + " " + eng(AnalysisValue(a, afTranMaxStep));
        if (AnalysisWord(a, afFlags) & anUseInitialConditions) card += " UIC";
        out.line(card);
    }
}

// Copies one model or subcircuit block from its library.
void writeBlock(Output &out, const std::string &entry, int *problems)
{
    bool subcircuit = std::toupper((unsigned char)entry[0]) == 'X';
    std::string name = entry;
    FILE *lib;
    if (subcircuit) {
        size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            *problems |= ddMissingSubcircuit;
            return;
        }
        name = entry.substr(colon + 1);
        lib = OpenSubCircuitLib(entry.substr(1, colon - 1).c_str());
    } else {
        lib = OpenModelLib();
    }
    if (!lib) {
        *problems |= ddNoLibrary;
        return;
    }
    std::string line, description;
    if (!FindModel(lib, nullptr, line, description, name.c_str())) {
        *problems |= subcircuit ? ddMissingSubcircuit : ddMissingModel;
        if (!out.quiet())
            DisplayMessage(msgModelNotInLibrary, MB_OK | MB_ICONEXCLAMATION, name.c_str());
        // The path of the library that was searched.
        const char *path = subcircuit ? Files.SubCircuitLib.path : Files.ModelLib.path;
        out.line("*(.MODEL " + name + " was not in the selected model file: " + path + ")");
        std::fclose(lib);
        return;
    }
    if (description[0] == '*') description[0] = ' ';
    out.put("\r\n");
    out.line("*" + name.substr(1) + " " + TrimmedText(description));
    out.line(TrimmedText(line));
    bool ended = false;
    while (!ended && ReadTextLine(lib, line)) {
        if (!subcircuit && line[0] != '+') break;
        out.line(TrimmedText(line));
        ended = subcircuit && EndOfSubCkt(line, name.c_str());
    }
    std::fclose(lib);
}

// The options text as the netlist takes it: .OPTIONS cards, each ended by a
// line feed alone, as the options dialog makes them. A line break that does
// not start another .OPTIONS card is no line end of the text's own and
// becomes '_' as any control byte does; a text that does not start with one
// is a comment, so nothing in a circuit file's options text makes a card of
// another kind.
std::string optionsLines(const char *text)
{
    const std::string card = LoadText(strOptionsCard);
    auto startsCard = [&card](const char *p) {
        return strncasecmp(p, card.c_str(), card.size()) == 0;
    };
    std::string lines = startsCard(text) ? "" : "*";
    const char *from = text;
    for (const char *p = text;; p++) {
        bool end = !*p;
        if (!end && !(*p == '\n' && (!p[1] || startsCard(p + 1)))) continue;
        lines += OneNetlistLine(std::string(from, (size_t)(p - from)));
        if (end) break;
        lines += '\n';
        from = p + 1;
    }
    return lines;
}

// The netlist's lines in order; the DeviceDataError bits found.
int putNetlist(Output &out)
{
    int problems = 0;
    bool acSource = false;
    ModelList models;
    out.line(std::string("*Zirov netlist for ") + (Circuit.MacroObjListPtr ? "Macro " : "") +
             "Circuit: " + Files.FileName.path);
    if (!out.quiet()) DeselectActiveItems();
    writeDevices(out, models, &problems, &acSource);
    if (AnalysisWord(Trailer.CircuitAnalysis, afFlags) & anProbeCard) out.put(".PROBE\r\n");
    if (Trailer.CircuitAnalysis.optionsText)
        out.put(optionsLines(Trailer.CircuitAnalysis.optionsText));
    writeAnalyses(out, acSource, &problems);
    if (!models.entries.empty()) {
        out.put("\r\n* Models/Subcircuits Used:\r\n");
        for (const std::string &entry : models.entries)
            writeBlock(out, entry, &problems);
    }
    out.put(".END\r\n");
    return problems;
}

} // namespace

std::string NetlistName(const ObjListNode *d)
{
    const ObjListNode *first = nullptr;
    if (onSupplyNet(d) && supplyCard(d, supplyNets(), &first) == SupplyCard::merged) d = first;
    if (!d->s.zirovPrefix) return "";
    const Text name = cardName(d);
    return name.missing ? "" : name.text;
}

std::vector<SupplyConflict> SupplyConflicts()
{
    std::vector<SupplyConflict> conflicts;
    for (const SupplyNet &net : supplyNets()) {
        if (net.values.size() < 2) continue;
        const ObjListNode *first = net.supplies.front();
        std::string name = first->s.busOffset ? DeviceString(first->s, first->s.busOffset) : "";
        while (!name.empty() && (name.back() == ';' || name.back() == ' '))
            name.pop_back();
        std::string node = "node " + nodeText(first, 1);
        conflicts.push_back(
            {name.empty() ? node : OneNetlistLine(name) + " (" + node + ")", net.values});
    }
    return conflicts;
}

std::string OneNetlistLine(std::string text)
{
    for (char &c : text)
        if (((unsigned char)c < ' ' && c != '\t') || c == 0x7F) c = '_';
    return text;
}

int WriteNetlist(const char *path, bool *written)
{
    // Written whole through a temporary file: a netlist kept under the name
    // stays as it was when any write fails.
    Output out;
    std::string why;
    OSErr err = FSOpenTemp(path, &out.ref, &why);
    out.failed = err != noErr;
    int problems = putNetlist(out);
    if (out.ref >= 0 && (err = FSCommitTemp(out.ref, out.failed ? ioErr : noErr, &why)) != noErr)
        out.failed = true;
    if (out.failed)
        DisplayMessage(msgOutputNotSaved, MB_OK | MB_ICONEXCLAMATION, path,
                       FSFailureReason(err, why).c_str());
    if (written) *written = !out.failed;
    return problems;
}

std::string NetlistText(int *problems)
{
    std::string text;
    Output out;
    out.collected = &text;
    int found = putNetlist(out);
    if (problems) *problems = found;
    return text;
}

/* ---------------------------------------------------------------------------
 * The Save Netlist command and the analog run's netlist
 * ------------------------------------------------------------------------- */

namespace {

// Shows the problems found in a warning box; the button pressed, or IDYES
// when there is nothing to show.
int showProblems(int problems, int headingId, int closingId, UINT buttons)
{
    std::string text = AnalogShell.getDeviceErrors(problems, headingId, closingId);
    if (text.empty()) return IDYES;
    return MessageBox(MessageOwner(ModelFrameWindow()), text.c_str(), "WARNING",
                      buttons | MB_ICONEXCLAMATION);
}

} // namespace

int SaveNetlist(HWND owner, int ask)
{
    EndTextEdit();
    AnalogShell.setAutoDesignation(Settings.fAutoDesignation);
    if (Sheet.GndNode == 0) {
        DisplayMessage(msgNoGround, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (AnalysisWord(Trailer.CircuitAnalysis, afAnalyses) == 0) {
        int answer = DisplayMessage(msgNoAnalysis, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDYES && answer != IDNO) return 0;
        if (answer == IDYES) GetDefaultAnalysis(&Trailer.CircuitAnalysis);
    }
    int checked = AnalogShell.validCircuitData(ifNoNetlist, 0x81, 1);
    if (checked &&
        showProblems(checked, msgDevicesMissing, msgSaveIncompleteNetlist, MB_YESNO) != IDYES)
        return 0;
    std::string path = GetFileWithNewExt(".NET");
    if (ask) {
        FileReply file{};
        SetReplyPath(&file, path.c_str());
        if (!GetFile(owner, &file, "Netlist (*.net)|*.net|", msgSaveNetlist, false, false))
            return 0;
        path = file.path;
    }
    bool written = false;
    int problems = WriteNetlist(path.c_str(), &written) | checked;
    if (problems) showProblems(problems, msgDevicesInvalid, 0, MB_OK);
    return written && !problems ? 1 : 0;
}
