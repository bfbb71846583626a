// Card passes and value reading: the model pass, the card pass that hands
// every card to its reader, and the value, error and query routines the
// readers share.
#include "cpdefs.h"
#include "frontend.h"
#include "inpdefs.h"
#include "inpptree.h"
#include "simutil.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

IFsimulator *ft_sim = nullptr;

namespace {

IFvalue temp;
double *list = nullptr;
int *ilist = nullptr;

void append_error(card *c, const char *text)
{
    c->li_error = INPerrCat(c->li_error, INPmkTemp(text));
}

// A number on the card too large for a double makes the card's error; a
// number whose scale digits follow ("4k7", read as 4k) a warning that names
// the card by its first word, the number as written and the value read.
void number_notes(card *c)
{
    c->li_error = INPerrCat(c->li_error, INPrangeError());
    std::vector<INPscaleDigits> found = INPscaleDigitsTaken();
    if (found.empty() || !SPfrontEnd) return;
    const char *s = c->li_line;
    while (*s == ' ' || *s == '\t')
        s++;
    std::string name(s, strcspn(s, " \t"));
    for (INPscaleDigits &f : found) {
        char value[32];
        snprintf(value, sizeof value, "%g", f.value);
        IFuid names[3] = {name.data(), f.text.data(), value};
        SPfrontEnd->IFerror(SEVERITY_WARNING,
                            "%s: value '%s' is read as %s (the digits after the scale factor "
                            "are ignored)",
                            names);
    }
}

// Forgets the numbers read before a pass: its cards' notes are their own.
void forget_number_notes()
{
    cp_free(INPrangeError());
    INPscaleDigitsTaken();
}

// Runs of numbers up to the first word that is not one. The arrays come
// from the tracked allocator: the device that receives one keeps it, and
// the allocator's release after the run frees it.
template <typename T> T *read_list(char **line, int &count)
{
    T *arr = static_cast<T *>(tmalloc(sizeof(T)));
    int cap = 1;
    count = 0;
    for (;;) {
        int error;
        double v = INPevaluate(line, &error, 1);
        if (error) break;
        if (count == cap) {
            // Grown by doubling so that long lists read in linear time.
            arr = static_cast<T *>(trealloc(arr, sizeof(T) * cap * 2));
            cap *= 2;
        }
        if constexpr (std::is_same_v<T, int>)
            arr[count++] = INPtruncate(v);
        else
            arr[count++] = v;
    }
    return arr;
}

} // namespace

INPmodel *modtab = nullptr;

/* ---------------------------------------------------------------- passes */

void INPpas1(CKTcircuit *ckt, card *deck, INPtables *tab)
{
    forget_number_notes();
    for (card *c = deck; c; c = c->li_next) {
        const char *s = c->li_line;
        while (*s == ' ' || *s == '\t')
            s++;
        if (*s == '.' && !strncmp(s, ".model", 6)) {
            char *msg = INPdomodel(ckt, c, tab);
            c->li_error = INPerrCat(c->li_error, msg);
            number_notes(c);
        }
    }
}

void INPpas2(CKTcircuit *ckt, card *deck, INPtables *tab, TSKtask *task)
{
    char *gname = nullptr;
    char ground[] = "0";
    char *pos = ground;
    CKTnode *gnode = nullptr;
    if (INPgetTok(&pos, &gname, 1) != 0 || !gname) {
        if (deck) append_error(deck, "can't read internal ground node name!\n");
    } else {
        int error = INPgndInsert(ckt, &gname, tab, &gnode);
        if (error && error != ERR_EXISTS && deck)
            append_error(deck, "can't insert internal ground node in symbol table!\n");
    }
    forget_number_notes();
    for (card *c = deck; c; c = c->li_next) {
        char ch = static_cast<char>(toupper(static_cast<unsigned char>(c->li_line[0])));
        if (ch == '\0' || ch == '\t' || ch == ' ' || ch == '*') continue;
        if (ch == '.') {
            int end = INP2dot(ckt, tab, c, task, gnode);
            number_notes(c);
            if (end) break;
            continue;
        }
        if (INPelement(ckt, tab, c, gnode)) {
            number_notes(c);
            continue;
        }
        append_error(c, " unknown device type - error \n");
    }
    INPsetNodeValues(ckt, tab);
}

/* ---------------------------------------------------------------- values */

IFvalue *INPgetValue(CKTcircuit *ckt, char **line, int type, INPtables *tab)
{
    int error;
    char *word = nullptr;
    switch (type & PARM_VALUE_MASK) {
    case PARM_FLAG: temp.iValue = 1; break;
    case PARM_INTEGER: temp.iValue = INPtruncate(INPevaluate(line, &error, 1)); break;
    case PARM_REAL: temp.rValue = INPevaluate(line, &error, 1); break;
    case PARM_NODE:
        INPgetTok(line, &word, 1);
        INPtermInsert(ckt, &word, tab, &temp.nValue);
        break;
    case PARM_STRING:
        INPgetStr(line, &word, 1);
        temp.sValue = word;
        break;
    case PARM_INSTANCE:
        INPgetTok(line, &word, 1);
        INPinsert(&word, tab);
        temp.uValue = word;
        break;
    case PARM_PARSETREE: {
        INPparseTree *tree = nullptr;
        INPgetTree(line, &tree, ckt, tab);
        if (!tree) return nullptr;
        temp.tValue = &tree->p;
        break;
    }
    case PARM_VECTOR | PARM_INTEGER:
        ilist = read_list<int>(line, temp.v.numValue);
        temp.v.vec.iVec = ilist;
        break;
    case PARM_VECTOR | PARM_REAL:
        list = read_list<double>(line, temp.v.numValue);
        temp.v.vec.rVec = list;
        break;
    default: return nullptr;
    }
    return &temp;
}

void free_value_lists()
{
    txfree(list);
    txfree(ilist);
    list = nullptr;
    ilist = nullptr;
}

/* ---------------------------------------------------------------- errors */

char *INPerror(int type)
{
    char *text = SPerror(type);
    if (!text) return nullptr;
    std::string msg = errRtn ? std::string(text) + " detected in routine \"" + errRtn + "\"\n"
                             : std::string(text) + "\n";
    cp_free(text);
    return cp_copy(msg.c_str());
}

/* ---------------------------------------------------------------- queries */

int INPaName(const char *parm, IFvalue *val, CKTcircuit *ckt, int *dev, char *devnam,
             GENinstance **fast, IFsimulator *sim, int *dataType, IFvalue *selector)
{
    int error = sim->findInstance(ckt, dev, fast, devnam, nullptr, nullptr);
    if (error) return error;
    IFdevice *device = sim->devices[*dev];
    int n = device->numInstanceParms ? *device->numInstanceParms : 0;
    for (int i = 0; i < n; i++) {
        IFparm *row = &device->instanceParms[i];
        if (strcmp(parm, row->keyword) || !(row->dataType & PARM_ASK)) continue;
        error = sim->askInstanceQuest(ckt, *fast, row->id, val, selector);
        // The routine a failed query names (errRtn) belongs to this error
        // alone, which the caller takes as a value it cannot have and
        // reports nowhere: the name goes with it, so that no later error's
        // text names that routine.
        errRtn = nullptr;
        if (dataType) *dataType = row->dataType;
        return error;
    }
    return ERR_BAD_PARAMETER;
}
