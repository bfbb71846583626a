// MOSFET family: the model parameters of the three levels, one row each, the
// levels' keyword tables made from them, the model's parameter and query
// routines, its set-up defaults and its domain checks.
#include "mosparm.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "devsup.h"

namespace {

// ---------------------------------------------------------------------------
// Parameter rows
// ---------------------------------------------------------------------------

// A parameter as one level has it.
struct LevelCell {
    int id = 0;    // the level's parameter id; 0: the level has no such parameter
    int place = 0; // the index of its row in the level's keyword table
    // The keyword row's data type: PARM_SET where a card may set the value,
    // PARM_ASK where a query may read it.
    int flags = 0;
    double setupDefault = DEV_NO_DEFAULT; // the value set-up gives it when not given
    // What a query answers in place of the row's field (null: the field).
    double MOSmodel::*answer = nullptr;
    // The level answers no query on it, though its flags offer one.
    bool queryRefused = false;
};

struct ModelRow {
    const char *keyword;
    // The quantity whose given bit a card's value sets, and the parameter
    // routine's case where field is null; -1: no card sets it, whatever the
    // flags say.
    int quantity;
    // The real value stored and answered; null for those the routines
    // store and answer themselves (type, nmos, pmos, tpg, tnom).
    double MOSmodel::*field;
    LevelCell at[MOS_LEVELS]; // levels 1, 2 and 3
};

constexpr int IO = MOS_IO;
constexpr int ALIAS = MOS_IO | PARM_REDUNDANT;
constexpr int AC = MOS_IO | PARM_AC;
constexpr int SEC = MOS_IO | PARM_SECONDARY;
constexpr int TYPE = PARM_STRING | PARM_ASK;
constexpr int FLAG = PARM_FLAG | PARM_SET;
constexpr int INT = PARM_INTEGER | PARM_ASK | PARM_SET;
constexpr LevelCell NONE = {};

// A cell of a level that sets the value but answers no query on it.
constexpr LevelCell setOnly(LevelCell cell)
{
    cell.queryRefused = true;
    return cell;
}

// A cell of a level that answers the query with another field.
constexpr LevelCell answering(LevelCell cell, double MOSmodel::*field)
{
    cell.answer = field;
    return cell;
}

#define F(name) &MOSmodel::MOS##name

// The model parameters: keyword, quantity, field, then each level's cell
// {id, place, flags, set-up default}. Rows that share an id at a level are
// one value under two keywords.
constexpr ModelRow modelRows[] = {
    {"type", MOSM_TYPE, nullptr, {{133, 0, TYPE}, {141, 0, TYPE}, {144, 0, TYPE}}},
    {"vto", MOSM_VTO, F(vto), {{101, 1, IO, 0}, {101, 1, IO, 0}, {101, 3, IO, 0}}},
    {"vt0", MOSM_VTO, F(vto), {{101, 2, ALIAS}, {101, 2, ALIAS}, {101, 4, ALIAS}}},
    {"kp", MOSM_KP, F(kp), {{102, 3, IO, 2e-5}, {102, 3, IO}, {102, 5, IO, 2e-5}}},
    {"gamma", MOSM_GAMMA, F(gamma), {{103, 4, IO, 0}, {103, 4, IO, 0}, {103, 6, IO, 0}}},
    {"phi", MOSM_PHI, F(phi), {{104, 5, IO, 0.6}, {104, 5, IO, 0.6}, {104, 7, IO, 0.6}}},
    {"lambda", MOSM_LAMBDA, F(lambda), {{105, 6, IO, 0}, {105, 6, IO, 0}, NONE}},
    {"rd", MOSM_RD, F(rd), {{106, 7, IO}, {106, 7, IO, 0}, {105, 8, IO, 0}}},
    {"rs", MOSM_RS, F(rs), {{107, 8, IO}, {107, 8, IO, 0}, {106, 9, IO, 0}}},
    {"cbd", MOSM_CBD, F(cbd), {{108, 9, AC}, {108, 9, IO, 0}, {107, 10, AC, 0}}},
    {"cbs", MOSM_CBS, F(cbs), {{109, 10, AC}, {109, 10, IO, 0}, {108, 11, AC, 0}}},
    {"is", MOSM_IS, F(is), {{110, 11, IO, 1e-14}, {110, 11, IO, 1e-14}, {109, 12, IO, 1e-14}}},
    {"pb", MOSM_PB, F(pb), {{111, 12, IO, 0.8}, {111, 12, IO, 0.8}, {110, 13, IO, 0.8}}},
    {"cgso", MOSM_CGSO, F(cgso), {{112, 13, AC, 0}, {112, 13, AC, 0}, {111, 14, AC, 0}}},
    {"cgdo", MOSM_CGDO, F(cgdo), {{113, 14, AC, 0}, {113, 14, AC, 0}, {112, 15, AC, 0}}},
    {"cgbo", MOSM_CGBO, F(cgbo), {{114, 15, AC, 0}, {114, 15, AC, 0}, {113, 16, AC, 0}}},
    {"rsh", MOSM_RSH, F(rsh), {{122, 16, IO}, {122, 16, IO, 0}, {114, 17, IO, 0}}},
    {"cj", MOSM_CJ, F(cj), {{115, 17, AC, 0}, {115, 17, AC}, {115, 18, AC, 0}}},
    {"mj", MOSM_MJ, F(mj), {{116, 18, IO, 0.5}, {116, 18, IO, 0.5}, {116, 19, IO, 0.5}}},
    {"cjsw", MOSM_CJSW, F(cjsw), {{117, 19, AC, 0}, {117, 19, AC, 0}, {117, 20, AC, 0}}},
    {"mjsw", MOSM_MJSW, F(mjsw), {{118, 20, IO, 0.5}, {118, 20, IO, 0.33}, {118, 21, IO, 0.33}}},
    {"js", MOSM_JS, F(js), {{119, 21, IO, 0}, {119, 21, IO, 0}, {119, 22, SEC, 0}}},
    {"tox", MOSM_TOX, F(tox), {{120, 22, IO}, {120, 22, IO, 1e-7}, {120, 23, IO, 1e-7}}},
    {"ld", MOSM_LD, F(ld), {{121, 23, IO, 0}, {121, 23, IO, 0}, {121, 24, IO, 0}}},
    {"u0", MOSM_U0, F(u0), {{123, 24, IO}, {123, 24, IO}, {122, 25, IO}}},
    {"uo", MOSM_U0, F(u0), {{123, 25, ALIAS}, {123, 25, ALIAS}, {122, 26, ALIAS}}},
    {"fc", MOSM_FC, F(fc), {{124, 26, IO, 0.5}, {124, 26, IO, 0.5}, {123, 27, IO, 0.5}}},
    {"nmos", MOSM_NMOS, nullptr, {{128, 27, FLAG}, {135, 27, FLAG}, {133, 1, FLAG}}},
    {"pmos", MOSM_PMOS, nullptr, {{129, 28, FLAG}, {136, 28, FLAG}, {134, 2, FLAG}}},
    {"nsub", MOSM_NSUB, F(nsub), {{125, 29, IO}, {125, 29, IO}, {124, 28, IO}}},
    {"tpg", MOSM_TPG, nullptr, {{126, 30, INT}, {126, 30, INT}, {125, 29, INT}}},
    {"nss", MOSM_NSS, F(nss), {{127, 31, IO}, {127, 31, IO}, {126, 30, IO}}},
    // Level 3 answers delta with the narrow-width factor it derives from it,
    // and input_delta with delta as given.
    {"delta",
     MOSM_DELTA,
     F(delta),
     {NONE, {129, 32, IO, 0}, answering({128, 37, IO, 0}, F(narrowFactor))}},
    {"uexp", MOSM_UEXP, F(uexp), {NONE, {130, 33, IO, 0}, NONE}},
    {"ucrit", MOSM_UCRIT, F(ucrit), {NONE, {134, 34, IO, 1e4}, NONE}},
    {"vmax", MOSM_VMAX, F(vmax), {NONE, {131, 35, IO, 0}, {131, 31, IO, 0}}},
    {"xj", MOSM_XJ, F(xj), {NONE, {132, 36, IO, 0}, {135, 32, IO, 0}}},
    {"neff", MOSM_NEFF, F(neff), {NONE, {133, 37, IO, 1}, NONE}},
    // The transverse-field coefficient of the mobility: model cards carry it
    // (the model dialog lists it), no formula of level 2 uses it.
    {"utra", MOSM_UTRA, F(utra), {NONE, {142, 38, IO, 0}, NONE}},
    {"nfs", MOSM_NFS, F(nfs), {NONE, {128, 39, IO, 0}, {129, 33, IO, 0}}},
    // Derived by level 3's temperature pass: answered, not set.
    {"xd", -1, F(xd), {NONE, NONE, {138, 34, IO}}},
    {"alpha", -1, F(alpha), {NONE, NONE, {139, 35, IO}}},
    {"eta", MOSM_ETA, F(eta), {NONE, NONE, {127, 36, IO, 0}}},
    {"input_delta", -1, F(delta), {NONE, NONE, {140, 38, ALIAS}}},
    {"theta", MOSM_THETA, F(theta), {NONE, NONE, {130, 39, IO, 0}}},
    {"kappa", MOSM_KAPPA, F(kappa), {NONE, NONE, {132, 40, IO, 0.2}}},
    {"tnom", MOSM_TNOM, nullptr, {{130, 32, IO}, {137, 40, SEC}, {141, 41, SEC}}},
    // Levels 1 and 3 set the flicker noise values but do not answer them.
    {"kf",
     MOSM_KF,
     F(kf),
     {setOnly({131, 33, IO, 0}), {139, 41, IO, 0}, setOnly({142, 42, IO, 0})}},
    {"af",
     MOSM_AF,
     F(af),
     {setOnly({132, 34, IO, 1}), {140, 42, IO, 1}, setOnly({143, 43, IO, 1})}},
};

#undef F

// ---------------------------------------------------------------------------
// Keyword tables
// ---------------------------------------------------------------------------

// Whether the cell gives a set-up default (DEV_NO_DEFAULT is NaN).
constexpr bool hasDefault(const LevelCell &cell)
{
    return cell.setupDefault == cell.setupDefault;
}

// Whether the parameter routine stores a row of this quantity without a
// field itself.
constexpr bool setByRoutine(int quantity)
{
    return quantity == MOSM_NMOS || quantity == MOSM_PMOS || quantity == MOSM_TPG ||
           quantity == MOSM_TNOM;
}

// Whether the query routine answers a row of this quantity without a field
// itself.
constexpr bool answeredByRoutine(int quantity)
{
    return quantity == MOSM_TYPE || quantity == MOSM_TPG || quantity == MOSM_TNOM;
}

// The number of parameters of a level (0 to 2).
constexpr std::size_t countOf(int lev)
{
    std::size_t n = 0;
    for (const ModelRow &r : modelRows)
        if (r.at[lev].id) n++;
    return n;
}

// Whether a level's rows are a table: their places are 0 to n - 1, each
// once; no keyword appears twice; rows that share an id set and answer the
// same, and rows of two ids that a card sets share neither quantity nor
// field; a default belongs to a value that a card sets; and a row without
// a field that the level sets or answers is one the routines handle.
constexpr bool rowsFitLevel(int lev)
{
    const std::size_t n = countOf(lev);
    std::size_t taken = 0;
    for (std::size_t i = 0; i < std::size(modelRows); i++) {
        const ModelRow &a = modelRows[i];
        const LevelCell &ca = a.at[lev];
        if (!ca.id) continue;
        if (ca.place < 0 || static_cast<std::size_t>(ca.place) >= n) return false;
        taken++;
        if (hasDefault(ca) && (!a.field || a.quantity < 0)) return false;
        const bool sets = (ca.flags & PARM_SET) && a.quantity >= 0;
        const bool answers = (ca.flags & PARM_ASK) && !ca.queryRefused && !ca.answer;
        if (!a.field &&
            ((sets && !setByRoutine(a.quantity)) || (answers && !answeredByRoutine(a.quantity))))
            return false;
        for (std::size_t j = i + 1; j < std::size(modelRows); j++) {
            const ModelRow &b = modelRows[j];
            const LevelCell &cb = b.at[lev];
            if (!cb.id) continue;
            if (ca.place == cb.place) return false;
            if (std::string_view(a.keyword) == b.keyword) return false;
            if (ca.id == cb.id && (a.quantity != b.quantity || a.field != b.field ||
                                   ca.answer != cb.answer || ca.queryRefused != cb.queryRefused))
                return false;
            if (ca.id != cb.id && a.quantity >= 0 && b.quantity >= 0 &&
                (a.quantity == b.quantity || (a.field && a.field == b.field)))
                return false;
        }
    }
    return taken == n;
}

// The keyword table of a level (0 to 2): its rows in the order of their places.
template <int lev> constexpr auto keywordTable()
{
    static_assert(rowsFitLevel(lev), "the level's model rows do not make a table");
    std::array<IFparm, countOf(lev)> table{};
    for (const ModelRow &r : modelRows)
        if (r.at[lev].id)
            table[r.at[lev].place] = {r.keyword, r.at[lev].id, r.at[lev].flags, nullptr};
    return table;
}

auto level1Parms = keywordTable<0>();
auto level2Parms = keywordTable<1>();
auto level3Parms = keywordTable<2>();

// The row of a level's parameter id, and its cell there; null for an id the
// level does not have.
const ModelRow *rowOf(const MOSlevel &lev, int id, const LevelCell **cell)
{
    for (const ModelRow &r : modelRows) {
        const LevelCell &c = r.at[lev.level - 1];
        if (id != 0 && c.id == id) {
            *cell = &c;
            return &r;
        }
    }
    return nullptr;
}

} // namespace

constinit IFparm *const MOSmodelParms[MOS_LEVELS] = {level1Parms.data(), level2Parms.data(),
                                                     level3Parms.data()};
int MOSnumModelParms[MOS_LEVELS] = {static_cast<int>(level1Parms.size()),
                                    static_cast<int>(level2Parms.size()),
                                    static_cast<int>(level3Parms.size())};

// ---------------------------------------------------------------------------
// Parameters and queries
// ---------------------------------------------------------------------------

int MOSmParam(int id, IFvalue *value, GENmodel *inModel, const MOSlevel &lev)
{
    MOSmodel *model = MOSasModel(inModel);
    const LevelCell *cell;
    const ModelRow *row = rowOf(lev, id, &cell);
    if (!row || !(cell->flags & PARM_SET) || row->quantity < 0) return ERR_BAD_PARAMETER;
    const int q = row->quantity;
    switch (q) {
    case MOSM_NMOS:
    case MOSM_PMOS:
        // A zero flag changes nothing.
        if (value->iValue) {
            model->MOStype = q == MOSM_NMOS ? 1 : -1;
            model->MOSgiven |= MOSbit(MOSM_TYPE);
        }
        return 0;
    case MOSM_TPG: model->MOStpg = value->iValue; break;
    case MOSM_TNOM: model->MOStnom = value->rValue + 273.15; break;
    default: model->*row->field = value->rValue; break;
    }
    model->MOSgiven |= MOSbit(q);
    return 0;
}

int MOSmAsk(GENmodel *inModel, int id, IFvalue *value, const MOSlevel &lev)
{
    const MOSmodel *model = MOSasModel(inModel);
    const LevelCell *cell;
    const ModelRow *row = rowOf(lev, id, &cell);
    if (!row || !(cell->flags & PARM_ASK) || cell->queryRefused) return ERR_BAD_PARAMETER;
    if (double MOSmodel::*field = cell->answer ? cell->answer : row->field) {
        value->rValue = model->*field;
        return 0;
    }
    switch (row->quantity) {
    case MOSM_TYPE: value->sValue = const_cast<char *>(model->MOStype > 0 ? "nmos" : "pmos"); break;
    case MOSM_TPG: value->iValue = model->MOStpg; break;
    case MOSM_TNOM: value->rValue = model->MOStnom - 273.15; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

void MOSmodelDefaults(MOSmodel *model, const MOSlevel &lev)
{
    for (const ModelRow &r : modelRows) {
        const LevelCell &c = r.at[lev.level - 1];
        if (c.id && hasDefault(c) && !MOSgiven(model, r.quantity)) model->*r.field = c.setupDefault;
    }
    if (!MOSgiven(model, MOSM_TYPE)) model->MOStype = 1;
}

// ---------------------------------------------------------------------------
// Model domain checks: values the formulas cannot take are refused before
// they turn into infinite or undefined currents and charges.
// ---------------------------------------------------------------------------

DEVrefusal MOSmCheck(GENmodel *inModel, const MOSlevel &lev)
{
    MOSmodel *m = MOSasModel(inModel);
    MOSmodelDefaults(m, lev);
    // Level 1 reads a zero oxide thickness as none; the others always divide by it.
    bool toxOk = lev.level == 1 ? m->MOStox >= 0 : m->MOStox > 0;
    DEVrefusal refusal = DEVcheckModel(
        inModel, {
                     DEVtemperatureRule("tnom", m->MOStnom, MOSgiven(m, MOSM_TNOM)),
                     {"tox", m->MOStox, toxOk, lev.level == 1 ? "not be negative" : "be positive"},
                     {"phi", m->MOSphi, m->MOSphi > 0, "be positive"},
                     {"pb", m->MOSpb, m->MOSpb > 0, "be positive"},
                     {"mj", m->MOSmj, m->MOSmj != 1, "differ from 1"},
                     {"mjsw", m->MOSmjsw, m->MOSmjsw != 1, "differ from 1"},
                     {"fc", m->MOSfc, m->MOSfc < 1, "lie below", 1},
                     {"is", m->MOSis, m->MOSis >= 0, "not be negative"},
                     {"js", m->MOSjs, m->MOSjs >= 0, "not be negative"},
                 });
    if (refusal.code || lev.level == 1) return refusal;
    // The velocity-saturated channel divides by the mobility.
    bool u0Ok = !MOSgiven(m, MOSM_U0) || m->MOSvmax <= 0 || m->MOSu0 > 0;
    refusal = DEVcheckModel(inModel, {{"u0", m->MOSu0, u0Ok, "be positive where vmax is given"}});
    if (refusal.code) return refusal;
    if (lev.level == 2)
        return DEVcheckModel(inModel, {
                                          {"ucrit", m->MOSucrit, m->MOSucrit > 0, "be positive"},
                                          {"neff", m->MOSneff, m->MOSneff > 0, "be positive"},
                                      });
    return DEVcheckModel(inModel, {
                                      {"xj", m->MOSxj, m->MOSxj >= 0, "not be negative"},
                                      {"kappa", m->MOSkappa, m->MOSkappa >= 0, "not be negative"},
                                  });
}
