// Model cards and model lookup: .model cards are recorded in the first
// pass and created in the engine when an element first names them.
#include "cpdefs.h"
#include "devframe.h"
#include "inpdefs.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

static char *INPfindLev(char *line, int *level);
static int INPmakeMod(char *token, int type, card *line);

namespace {

// The texts of the MOSFET levels that name no type of the device table.
const char *const missing_levels[] = {
    "Device type BSIM1 not available in this binary\n",
    "Device type BSIM2 not available in this binary\n",
    "Device type MOS6 not available in this binary\n",
    "Device type BSIM3 not available in this binary\n",
    "Only MOS device levels 1-7 are supported in this binary\n",
    "Only MOS device levels 1-7 are supported in this binary\n",
};
constexpr int first_missing_level = 4;

// The installed descriptor that makes models of this ".model" type name,
// for the given level when the name picks its type by level (level 0: the
// first with the name). Sets leveled when the name is such a name.
const DEVdescriptor *model_type(const char *name, int level, bool &leveled)
{
    leveled = false;
    for (int t = 0; t < DEVmaxnum; t++) {
        const DEVdescriptor *d = DEVdescriptorOf(t);
        if (!d) continue;
        for (const DEVmodelType &m : d->modelTypes) {
            if (!m.name) break;
            if (strcmp(m.name, name) != 0) continue;
            leveled = m.level != 0;
            if (!leveled || level == 0 || m.level == level) return d;
        }
    }
    return nullptr;
}

// The type number a descriptor gives its models: -1 for an empty slot.
int type_number(const DEVdescriptor *d)
{
    return d && d->dev ? d->slot : -1;
}

std::string format(const char *pre, const char *name, const char *post)
{
    return std::string(pre) + name + post;
}

// Reads the model card's parameters into the new engine model.
char *read_params(CKTcircuit *ckt, INPmodel *m, INPtables *tab, bool &refused)
{
    refused = false;
    char *line = m->INPmodLine->li_line;
    char *tok = nullptr;
    INPgetTok(&line, &tok, 1);
    cp_free(tok);
    INPgetTok(&line, &tok, 1);
    cp_free(tok);
    IFdevice *device = ft_sim->devices[m->INPmodType];
    int n = device->numModelParms ? *device->numModelParms : 0;
    char *msgs = nullptr;
    while (*line) {
        INPgetTok(&line, &tok, 1);
        if (!*tok) {
            cp_free(tok);
            continue;
        }
        IFparm *row = nullptr;
        for (int i = 0; i < n; i++)
            if (!strcmp(tok, device->modelParms[i].keyword)) {
                row = &device->modelParms[i];
                break;
            }
        if (row) {
            IFvalue *val = INPgetValue(ckt, &line, row->dataType, tab);
            int error = val ? ft_sim->setModelParm(ckt, m->INPmodfast, row->id, val, nullptr)
                            : ERR_PARAMETER_VALUE;
            // No model keeps a text value (the only text rows, "type", are
            // asked, not set): the word read for one is freed here.
            if (val && (row->dataType & PARM_VALUE_MASK) == PARM_STRING) cp_free(val->sValue);
            if (error) {
                cp_free(tok);
                cp_free(msgs);
                refused = true;
                return INPerror(error);
            }
        } else if (!strcmp(tok, "level")) {
            int err;
            INPevaluate(&line, &err, 1);
        } else {
            std::string msg = format("unrecognized parameter (", tok, ") - ignored\n");
            msgs = INPerrCat(msgs, cp_copy(msg.c_str()));
        }
        cp_free(tok);
    }
    return msgs;
}

// Whether the device type takes the model's values; a refusal's reason joins
// the model card's messages.
bool values_taken(INPmodel *m, char **msgs)
{
    const DEVdescriptor *d = DEVdescriptorOf(m->INPmodType);
    if (!d || !d->modelCheck) return true;
    const DEVrefusal refusal = d->modelCheck(m->INPmodfast);
    if (refusal.code == 0) return true;
    std::string reason = refusal.text + "\n";
    *msgs = INPerrCat(*msgs, cp_copy(reason.c_str()));
    return false;
}

} // namespace

char *INPdomodel(CKTcircuit *, card *image, INPtables *tab)
{
    char *line = image->li_line;
    char *tok = nullptr, *name = nullptr, *type = nullptr;
    INPgetTok(&line, &tok, 1);
    cp_free(tok);
    INPgetTok(&line, &name, 1);
    INPinsert(&name, tab);
    INPgetTok(&line, &type, 1);
    char *msg = nullptr;
    bool leveled;
    const DEVdescriptor *found = model_type(type, 0, leveled);
    if (!found) {
        std::string m = format("unknown model type ", type, " - ignored\n");
        cp_free(type);
        return cp_copy(m.c_str());
    }
    if (leveled) {
        int level;
        msg = INPfindLev(line, &level);
        found = model_type(type, level, leveled);
        if (!found && level >= first_missing_level) {
            cp_free(msg);
            msg = INPmkTemp(missing_levels[level - first_missing_level]);
        }
    }
    INPmakeMod(name, type_number(found), image);
    cp_free(type);
    return msg;
}

static char *INPfindLev(char *line, int *level)
{
    char *where = strstr(line, "level");
    *level = 1;
    if (!where) return nullptr;
    where += 5;
    while (*where == ' ' || *where == '\t' || *where == '=' || *where == ',' || *where == '(' ||
           *where == ')' || *where == '+')
        where++;
    if (*where >= '1' && *where <= '9') {
        *level = *where - '0';
        return nullptr;
    }
    return INPmkTemp(" illegal argument to level parameter - level=1 assumed");
}

namespace {

// The recorded models by name, and the link the next one is appended at:
// a library of many models is recorded, and looked up, in time that grows
// with its size, not with its square. Both follow modtab, which only this
// file changes; an empty modtab starts them afresh.
std::unordered_map<std::string_view, INPmodel *> modIndex;
INPmodel **modTail = &modtab;

INPmodel *find_model(const char *name)
{
    if (!modtab) return nullptr;
    auto it = modIndex.find(name);
    return it == modIndex.end() ? nullptr : it->second;
}

} // namespace

static int INPmakeMod(char *token, int type, card *line)
{
    if (!modtab) {
        modIndex.clear();
        modTail = &modtab;
    }
    if (INPmodel *m = find_model(token)) {
        // The first definition stays; the user hears of the second once.
        if (!m->INPmodRedefined) {
            m->INPmodRedefined = true;
            fprintf(cp_err,
                    "Warning: model %s is defined again on line %d; the first "
                    "definition is used\n",
                    token, line ? line->li_linenum : 0);
        }
        return 0;
    }
    auto *m = static_cast<INPmodel *>(cp_alloc(sizeof(INPmodel)));
    m->INPmodName = token;
    m->INPmodType = type;
    m->INPmodLine = line;
    // The name lives in the parser's name table, as long as the record.
    modIndex.emplace(m->INPmodName, m);
    *modTail = m;
    modTail = &m->INPnextModel;
    return 0;
}

int INPlookMod(const char *name)
{
    return find_model(name) != nullptr;
}

void INPkillMods()
{
    for (INPmodel *m = modtab, *n; m; m = n) {
        n = m->INPnextModel;
        cp_free(m);
    }
    modtab = nullptr;
    modIndex.clear();
    modTail = &modtab;
}

char *INPgetMod(CKTcircuit *ckt, char *name, INPmodel **model, INPtables *tab)
{
    INPmodel *m = find_model(name);
    if (!m) {
        *model = nullptr;
        std::string msg =
            format(" unable to find definition of model ", name, " - default assumed \n");
        return cp_copy(msg.c_str());
    }
    if (m->INPmodType < 0) {
        *model = nullptr;
        std::string msg = format("Unknown device type for model ", name, " \n");
        return cp_copy(msg.c_str());
    }
    if (!m->INPmodUsed) {
        int error = ft_sim->newModel(ckt, m->INPmodType, &m->INPmodfast, m->INPmodName);
        if (error) return INPerror(error);
        bool refused;
        char *msgs = read_params(ckt, m, tab, refused);
        if (refused) return msgs;
        m->INPmodUsed = true;
        m->INPmodRefused = !values_taken(m, &msgs);
        cp_free(m->INPmodLine->li_error);
        m->INPmodLine->li_error = msgs;
    }
    if (m->INPmodRefused) {
        *model = nullptr;
        std::string msg = format(" model ", name, " refused - default assumed \n");
        return cp_copy(msg.c_str());
    }
    *model = m;
    return nullptr;
}
