// Models and instances: creating, finding and deleting them, the lookups by
// name the devices use, and routing every parameter set and query.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"

// ---------------------------------------------------------------------------
// Instance index: (model, name) -> instance. Names are unique per model, so
// the index answers exactly what a walk of the model's list would. It is an
// open table of the instances themselves, probed linearly and kept at most
// half full: 8 to 16 bytes an instance, where a node-based map took about 60.
// ---------------------------------------------------------------------------

namespace {
// Instances are entered here as CKTcrtElt makes them and leave when CKTdltMod drops their model;
// every lookup by model and name in between goes through slotOf. A null slot ends a probe, so at
// least one must stay free. The key is read from the instance itself, so GENname and GENmodPtr
// must not change while it is in the table.
struct InstIndex {
    std::vector<GENinstance *> slots; // a power of two of them, or none
    std::size_t count = 0;
};

// Hashes the two addresses, not the text of the name, so equal names must be the same pointer to
// match. The table must not be empty: the mask is its size less one.
std::size_t homeSlot(const InstIndex &index, const GENmodel *model, IFuid name)
{
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull ^
                      reinterpret_cast<std::uintptr_t>(model);
    h *= 0xBF58476D1CE4E5B9ull;
    // The mask keeps low bits only, and the low bits of a product depend only on the low bits of
    // its factors, which aligned addresses share. Folding the high bits down spreads such keys
    // over the slots.
    return (h ^ (h >> 31)) & (index.slots.size() - 1);
}

// The slot holding the instance (model, name), or the empty slot where it
// would go.
std::size_t slotOf(const InstIndex &index, const GENmodel *model, IFuid name)
{
    std::size_t mask = index.slots.size() - 1;
    std::size_t i = homeSlot(index, model, name);
    // Ends only because the table is never full; the mask wraps the probe from the last slot to
    // slot 0.
    for (GENinstance *inst; (inst = index.slots[i]) != nullptr; i = (i + 1) & mask)
        if (inst->GENmodPtr == model && inst->GENname == name) break;
    return i;
}

// Takes at least the given number of slots (a power of two), placing the
// instances again.
void growIndex(InstIndex &index, std::size_t slots)
{
    // Starts at 16 slots, so a request for 0 from an empty table still yields a usable one.
    std::size_t size = std::max<std::size_t>(16, index.slots.size());
    while (size < slots)
        size *= 2;
    std::vector<GENinstance *> old(size);
    // After the swap the index holds the new empty slots and old the previous ones, so slotOf
    // below places each instance by the new size. The count does not change.
    old.swap(index.slots);
    for (GENinstance *inst : old)
        if (inst) index.slots[slotOf(index, inst->GENmodPtr, inst->GENname)] = inst;
}

void addToIndex(InstIndex &index, GENinstance *inst)
{
    // Sixteen slots take eight instances; for the ninth, 2 * 9 = 18 exceeds 16 and the table
    // doubles to 32. An empty table grows here too, before slotOf needs a slot.
    if (2 * (index.count + 1) > index.slots.size()) growIndex(index, 2 * index.slots.size());
    index.slots[slotOf(index, inst->GENmodPtr, inst->GENname)] = inst;
    // Counts without checking for a duplicate, so the caller must know that the key is new.
    index.count++;
}

// Empties the instance's slot and moves later instances of its probe run
// back, so that every instance stays reachable from its home slot.
void removeFromIndex(InstIndex &index, const GENmodel *model, IFuid name)
{
    if (index.slots.empty()) return;
    std::size_t mask = index.slots.size() - 1;
    std::size_t hole = slotOf(index, model, name);
    if (!index.slots[hole]) return;
    index.slots[hole] = nullptr;
    index.count--;
    // Clearing a slot alone would cut the probe run and hide the instances behind it, so the rest
    // of the run is checked up to its first empty slot.
    for (std::size_t j = (hole + 1) & mask; index.slots[j]; j = (j + 1) & mask) {
        GENinstance *inst = index.slots[j];
        std::size_t home = homeSlot(index, inst->GENmodPtr, inst->GENname);
        // Stays when its home lies cyclically after the hole, up to j.
        if (((j - home) & mask) < ((j - hole) & mask)) continue;
        // The probe for this instance passes the hole, so it moves there. With 16 slots, hole 3
        // and j 5, a home of 4 gives 1 < 2 and stays, while a home of 3 gives 2 < 2, which fails,
        // and moves. The masked differences keep this right across the end of the table.
        index.slots[hole] = inst;
        index.slots[j] = nullptr;
        // The move leaves a new hole at j, which later instances of the run may have to fill in
        // turn.
        hole = j;
    }
}
} // namespace

// The circuit's index, made from the model lists when there is none.
static InstIndex &indexOf(CKTcircuit *ckt)
{
    // Made on first use, and again after CKTfreeInstIndex; from then on creation and deletion must
    // keep it in step with the lists.
    if (ckt->CKTinstIndex == nullptr) {
        auto *index = new InstIndex();
        ckt->CKTinstIndex = index;
        for (int type = 0; type < DEVmaxnum; type++)
            for (GENmodel *m = ckt->CKThead[type]; m; m = m->GENnextModel)
                for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance)
                    addToIndex(*index, inst);
    }
    return *static_cast<InstIndex *>(ckt->CKTinstIndex);
}

// The count is the total expected, not an addition to what is there. For 1000 instances 2000 slots
// are asked for and 2048 made, so adding up to that total never places the table again.
void CKTreserveInstances(CKTcircuit *ckt, std::size_t count)
{
    InstIndex &index = indexOf(ckt);
    if (2 * count > index.slots.size()) growIndex(index, 2 * count);
}

void CKTfreeInstIndex(CKTcircuit *ckt)
{
    delete static_cast<InstIndex *>(ckt->CKTinstIndex);
    ckt->CKTinstIndex = nullptr;
}

// The test for an empty table is needed because slotOf would index outside it; otherwise an
// unknown key lands on an empty slot and gives null.
static GENinstance *indexedInstance(CKTcircuit *ckt, GENmodel *model, IFuid name)
{
    InstIndex &index = indexOf(ckt);
    return index.slots.empty() ? nullptr : index.slots[slotOf(index, model, name)];
}

// Null stands for a type out of range as well as for a type without a device, so callers need a
// single test.
static ZIROVdev *deviceOf(int type)
{
    return type >= 0 && type < DEVmaxnum ? DEVices[type] : nullptr;
}

static ZIROVdev *deviceOf(GENmodel *model)
{
    return deviceOf(model->GENmodType);
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

int CKTmodCrt(CKTcircuit *ckt, int type, GENmodel **modelp, IFuid name)
{
    // Must start as null: CKTfndMod takes a model already given as the answer and would not
    // search.
    GENmodel *found = nullptr;
    int error = CKTfndMod(ckt, &type, &found, name);
    if (error == 0) {
        if (modelp) *modelp = found;
        return ERR_EXISTS;
    }
    // Only ERR_NO_MODEL lets creation go on. A type of -1 searches all types first and, when the
    // name is new, fails at the device test below.
    if (error != ERR_NO_MODEL) return error;
    ZIROVdev *dev = deviceOf(type);
    if (dev == nullptr || dev->DEVmodSize == nullptr) return ERR_BAD_PARAMETER;
    // The device gives the size, since its own model record extends the common GENmodel fields.
    auto *model = static_cast<GENmodel *>(tmalloc(static_cast<std::size_t>(*dev->DEVmodSize)));
    if (model == nullptr) return ERR_NO_MEMORY;
    model->GENmodType = type;
    model->GENmodName = name;
    // New models go to the front, so the list runs from the newest to the oldest.
    model->GENnextModel = ckt->CKThead[type];
    ckt->CKThead[type] = model;
    if (modelp) *modelp = model;
    return 0;
}

int CKTcrtElt(CKTcircuit *ckt, GENmodel *model, GENinstance **instp, IFuid name)
{
    if (model == nullptr) return ERR_NO_MODEL;
    // This lookup also makes the index before the new instance is linked. Were it made afterwards,
    // it would already contain the instance, and addToIndex would count it twice.
    if (GENinstance *found = indexedInstance(ckt, model, name)) {
        if (instp) *instp = found;
        return ERR_EXISTS;
    }
    ZIROVdev *dev = deviceOf(model);
    if (dev == nullptr || dev->DEVinstSize == nullptr) return ERR_BAD_PARAMETER;
    // From the circuit's pool: the records of many elements cost no
    // allocation each.
    auto *inst = static_cast<GENinstance *>(
        poolGet(&ckt->CKTrecords, static_cast<std::size_t>(*dev->DEVinstSize)));
    if (inst == nullptr) return ERR_NO_MEMORY;
    // Name and model must be set before addToIndex, which hashes them.
    inst->GENname = name;
    inst->GENmodPtr = model;
    inst->GENnextInstance = model->GENinstances;
    model->GENinstances = inst;
    addToIndex(indexOf(ckt), inst);
    if (instp) *instp = inst;
    return 0;
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------

static GENmodel *modelNamed(CKTcircuit *ckt, int type, IFuid name)
{
    for (GENmodel *m = ckt->CKThead[type]; m; m = m->GENnextModel)
        if (m->GENmodName == name) return m;
    return nullptr;
}

// A model passed in wins without a look at the name; a valid type limits the search to that type,
// and a null or -1 type searches all of them and reports the type found. On failure the model
// pointer is left as it was.
int CKTfndMod(CKTcircuit *ckt, int *type, GENmodel **modelp, IFuid name)
{
    if (modelp && *modelp) {
        if (type) *type = (*modelp)->GENmodType;
        return 0;
    }
    int t = type ? *type : -1;
    if (t >= 0 && t < DEVmaxnum) {
        GENmodel *m = modelNamed(ckt, t, name);
        if (m == nullptr) return ERR_NO_MODEL;
        if (modelp) *modelp = m;
        return 0;
    }
    if (t != -1) return ERR_BAD_PARAMETER;
    for (t = 0; t < DEVmaxnum; t++) {
        GENmodel *m = modelNamed(ckt, t, name);
        if (m) {
            if (type) *type = t;
            if (modelp) *modelp = m;
            return 0;
        }
    }
    if (type) *type = -1;
    return ERR_NO_MODEL;
}

// Searches the instances of one type; *modelSearched tells whether a model of
// the given name (when one is named) was looked into.
static GENinstance *findInType(CKTcircuit *ckt, int t, IFuid name, IFuid modelName,
                               bool *modelSearched)
{
    for (GENmodel *m = ckt->CKThead[t]; m; m = m->GENnextModel) {
        if (modelName != nullptr && m->GENmodName != modelName) continue;
        if (modelName != nullptr) *modelSearched = true;
        // The same instance name may occur under several models; without a model name the first
        // hit in list order is returned.
        GENinstance *inst = indexedInstance(ckt, m, name);
        if (inst) return inst;
    }
    return nullptr;
}

// The most specific information given decides: an instance, then a model, then a type, and only
// with a type of -1 or null are all types searched.
int CKTfndDev(CKTcircuit *ckt, int *type, GENinstance **instp, IFuid name, GENmodel *model,
              IFuid modelName)
{
    if (instp && *instp) {
        if (type) *type = (*instp)->GENmodPtr->GENmodType;
        return 0;
    }
    if (model) {
        GENinstance *inst = indexedInstance(ckt, model, name);
        if (inst == nullptr) return ERR_NO_DEVICE;
        if (instp) *instp = inst;
        if (type) *type = model->GENmodType;
        return 0;
    }
    int t = type ? *type : -1;
    if (t >= 0 && t < DEVmaxnum) {
        bool searched = false;
        GENinstance *inst = findInType(ckt, t, name, modelName, &searched);
        if (inst) {
            if (instp) *instp = inst;
            return 0;
        }
        // ERR_NO_DEVICE says that the named model exists in this type but lacks the instance;
        // ERR_NO_MODEL also covers a search for which no model was named.
        return searched ? ERR_NO_DEVICE : ERR_NO_MODEL;
    }
    if (t != -1) return ERR_BAD_PARAMETER;
    for (t = 0; t < DEVmaxnum; t++) {
        bool searched = false;
        GENinstance *inst = findInType(ckt, t, name, modelName, &searched);
        if (inst) {
            if (type) *type = t;
            if (instp) *instp = inst;
            return 0;
        }
        // A type holding a model of the given name ends the search even without the instance;
        // later types are not tried, and the type reported is that of the model.
        if (searched) {
            if (type) *type = t;
            return ERR_NO_DEVICE;
        }
    }
    if (type) *type = -1;
    return ERR_NO_DEVICE;
}

GENinstance *CKTfindSrc(CKTcircuit *ckt, IFuid name, int voltage)
{
    for (int t = 0; t < DEVmaxnum; t++) {
        if (!DEVsrcAccess[t] || DEVsrcAccess[t]->voltage != voltage) continue;
        int type = t;
        // Has to be null on each pass, or CKTfndDev would return it unsearched.
        GENinstance *inst = nullptr;
        if (CKTfndDev(ckt, &type, &inst, name, nullptr, nullptr) == 0) return inst;
    }
    return nullptr;
}

// One shared bit of the mask is enough, and a type counts as soon as it has a model, even one
// without instances.
bool CKThasTrait(const CKTcircuit *ckt, int traits)
{
    for (int t = 0; t < DEVmaxnum; t++)
        if ((DEVtraits[t] & traits) && ckt->CKThead[t]) return true;
    return false;
}

// The match is exact, including case. Check for -1 before passing the result on, as CKTfndMod and
// CKTfndDev read -1 as a search of all types.
int CKTtypelook(const char *typeName)
{
    for (int i = 0; i < DEVmaxnum; i++)
        if (DEVices[i] && std::strcmp(DEVices[i]->DEVpublic.name, typeName) == 0) return i;
    return -1;
}

// Zero can mean "not found" because equation 0 is ground and so never a branch. The first type
// that answers with another number wins.
int CKTfndBranch(CKTcircuit *ckt, IFuid name)
{
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVfindBranch && ckt->CKThead[i]) {
            int branch = DEVices[i]->DEVfindBranch(ckt, ckt->CKThead[i], name);
            if (branch) return branch;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

int CKTparam(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVdev *dev = deviceOf(inst->GENmodPtr);
    if (dev == nullptr || dev->DEVparam == nullptr) return ERR_BAD_PARAMETER;
    return dev->DEVparam(parm, value, inst, selector);
}

int CKTask(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVdev *dev = deviceOf(inst->GENmodPtr);
    if (dev == nullptr || dev->DEVask == nullptr) return ERR_BAD_PARAMETER;
    return dev->DEVask(ckt, inst, parm, value, selector);
}

// The selector ends here: the device's model routine takes none.
int CKTmodParam(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVdev *dev = deviceOf(model);
    if (dev == nullptr || dev->DEVmodParam == nullptr) return ERR_BAD_PARAMETER;
    return dev->DEVmodParam(parm, value, model);
}

int CKTmodAsk(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVdev *dev = deviceOf(model);
    if (dev == nullptr || dev->DEVmodAsk == nullptr) return ERR_BAD_PARAMETER;
    return dev->DEVmodAsk(ckt, model, parm, value);
}

// The id of the first row of a table with this keyword, or -1.
static int rowId(const IFparm *table, const int *count, const char *keyword, bool *found)
{
    *found = false;
    if (table == nullptr || count == nullptr) return -1;
    for (int i = 0; i < *count; i++) {
        if (std::strcmp(table[i].keyword, keyword) == 0) {
            *found = true;
            // The id is the device's own number for the parameter, not the row's position. The
            // flag reports the match separately, so no id value has to be reserved for failure.
            return table[i].id;
        }
    }
    return -1;
}

// The keyword is looked up in the table of the given type, but CKTparam goes by the type of the
// instance's model, so the two must agree. The instance must exist; the name is not used.
int CKTpName(const char *keyword, IFvalue *value, CKTcircuit *ckt, int type, IFuid name,
             GENinstance **inst)
{
    ZIROVdev *dev = deviceOf(type);
    if (dev == nullptr) return ERR_BAD_PARAMETER;
    bool found;
    int id = rowId(dev->DEVpublic.instanceParms, dev->DEVpublic.numInstanceParms, keyword, &found);
    if (!found) return ERR_BAD_PARAMETER;
    return CKTparam(ckt, *inst, id, value, nullptr);
}

// As with CKTpName, the type must be that of the model passed in, which must exist.
int CKTpModName(const char *keyword, IFvalue *value, CKTcircuit *ckt, int type, IFuid name,
                GENmodel **model)
{
    ZIROVdev *dev = deviceOf(type);
    if (dev == nullptr) return ERR_BAD_PARAMETER;
    bool found;
    int id = rowId(dev->DEVpublic.modelParms, dev->DEVpublic.numModelParms, keyword, &found);
    if (!found) return ERR_BAD_PARAMETER;
    return CKTmodParam(ckt, *model, id, value, nullptr);
}

// ---------------------------------------------------------------------------
// Deletion
// ---------------------------------------------------------------------------

int CKTdltInst(CKTcircuit *ckt, GENinstance *inst)
{
    // Single instances are refused and nothing changes; they are taken out together with their
    // model by CKTdltMod.
    return ERR_UNSUPPORTED;
}

int CKTdltMod(CKTcircuit *ckt, GENmodel *model)
{
    int type = model->GENmodType;
    if (type < 0 || type >= DEVmaxnum) return 0;
    // Walking the links rather than the models lets the head of the list and a later entry be
    // unlinked in the same way.
    GENmodel **link = &ckt->CKThead[type];
    while (*link && *link != model)
        link = &(*link)->GENnextModel;
    // A model that is not in the list is left untouched, and the call still reports success.
    if (*link == nullptr) return 0;
    *link = model->GENnextModel;
    for (GENinstance *inst = model->GENinstances; inst;) {
        GENinstance *next = inst->GENnextInstance;
        // The model is already unlinked, so an index first made here does not contain its
        // instances, and the removal then finds nothing to do.
        removeFromIndex(indexOf(ckt), model, inst->GENname);
        SPfrontEnd->IFdelUid(ckt, inst->GENname, UIDKIND_INSTANCE);
        inst = next; // the record stays in the circuit's pool
    }
    // Comes before the release of the record, from which the name is read.
    SPfrontEnd->IFdelUid(ckt, model->GENmodName, UIDKIND_MODEL);
    txfree(model);
    return 0;
}
