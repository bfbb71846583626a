// Semiconductor device support: Newton step limiters, Meyer gate capacitances,
// the state predictor, the model domain checks and the shared noise protocol.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>

#include "devframe.h"

// ---------------------------------------------------------------------------
// Step limiters. Each takes the proposed and the previous iteration's value;
// inline, as the device loads call them for every instance and iteration.
// ---------------------------------------------------------------------------

// A pn-junction voltage limited around vcrit; *icheck is 1 when it limited.
inline double DEVpnjlim(double vnew, double vold, double vt, double vcrit, int *icheck)
{
    if (vnew > vcrit && std::fabs(vnew - vold) > vt + vt) {
        *icheck = 1;
        if (vold > 0) {
            double arg = 1 + (vnew - vold) / vt;
            return arg > 0 ? vold + vt * std::log(arg) : vcrit;
        }
        // A junction with a negative critical voltage may propose a reverse
        // voltage here, where the logarithm has no value: it is left as it is.
        return vnew > 0 ? vt * std::log(vnew / vt) : vnew;
    }
    *icheck = 0;
    return vnew;
}

// Where a junction starts the first time point of a run from initial
// conditions (uic): its voltage at time 0, v0, taken as a step from the
// operating point's junction start vcrit and limited as that start's first
// step is. A junction the initial conditions hold far forward (5 V) would
// otherwise be linearised there, and Newton would bring it down by a thermal
// voltage an iteration; at or near vcrit and below it, v0 is kept.
inline double DEVuicJunctionStart(double v0, double vt, double vcrit)
{
    int limited;
    return DEVpnjlim(v0, vcrit, vt, vcrit, &limited);
}

// The largest exponent a junction's exponential takes: e^709 lies just below
// the largest double (e^709.78).
constexpr double DEV_JUNCTION_EXP_MAX = 709.0;

// A junction's exponential e^x, x capped at DEV_JUNCTION_EXP_MAX: finite
// whatever voltage the junction is handed (a state that initial conditions
// hold 18.4 V forward is 711 thermal voltages), and e^x itself below the
// cap. A NaN passes through.
inline double DEVjunctionExp(double x)
{
    return std::exp(x > DEV_JUNCTION_EXP_MAX ? DEV_JUNCTION_EXP_MAX : x);
}

// A FET gate voltage limited around the threshold vto.
inline double DEVfetlim(double vnew, double vold, double vto)
{
    double vtsthi = std::fabs(2 * (vold - vto)) + 2;
    double vtstlo = vtsthi / 2 + 2;
    double vtox = vto + 3.5;
    double delv = vnew - vold;

    if (vold >= vto) {
        if (vold >= vtox) {
            if (delv <= 0) {
                // Going off from deep on.
                if (vnew >= vtox) return -delv > vtstlo ? vold - vtstlo : vnew;
                return vnew > vto + 2 ? vnew : vto + 2;
            }
            return delv >= vtsthi ? vold + vtsthi : vnew;
        }
        // Near the threshold.
        if (delv <= 0) return vnew > vto - 0.5 ? vnew : vto - 0.5;
        return vnew < vto + 4 ? vnew : vto + 4;
    }
    // Off.
    if (delv <= 0) return -delv > vtsthi ? vold - vtsthi : vnew;
    double vtemp = vto + 0.5;
    if (vnew <= vtemp) return delv > vtstlo ? vold + vtstlo : vnew;
    return vtemp;
}

// A FET drain-source voltage.
inline double DEVlimvds(double vnew, double vold)
{
    if (vold >= 3.5) {
        if (vnew > vold) return vnew < 3 * vold + 2 ? vnew : 3 * vold + 2;
        if (vnew < 3.5) return vnew > 2 ? vnew : 2;
        return vnew;
    }
    if (vnew > vold) return vnew < 4 ? vnew : 4;
    return vnew > -0.5 ? vnew : -0.5;
}

// x where it is above 0, else +0 (also for -0 and NaN): what fmax(x, 0.0)
// answers, without the call the library's fmax costs.
inline double DEVpositivePart(double x)
{
    return x > 0 ? x : 0.0;
}

// ---------------------------------------------------------------------------
// Meyer gate capacitances
// ---------------------------------------------------------------------------

// Below the threshold the gate-channel capacitance belongs to the source
// once the drain stands DEV_MEYER_SPLIT volts above it; nearer, it is shared,
// evenly at vds = 0, so that the two sides' capacitances meet when drain and
// source change roles. The source's share at vds >= 0: 1/2 at 0, rising with
// zero slope to 1 at DEV_MEYER_SPLIT. The band is kept narrow: a transistor
// in a series stack switches with its drain some tens of millivolts above
// its source, and there the capacitances are those of the plain model.
constexpr double DEV_MEYER_SPLIT = 0.01;
inline double DEVmeyerSourceShare(double vds)
{
    if (vds >= DEV_MEYER_SPLIT) return 1;
    double r = 1 - std::fmax(vds, 0.0) / DEV_MEYER_SPLIT;
    return 1 - r * r / 2;
}

// Half of each Meyer capacitance at one bias point (vgb is not used). vds =
// vgs - vgd is not negative: the caller passes the device with its drain and
// source in the roles of its mode.
inline void DEVqmeyer(double vgs, double vgd, double /*vgb*/, double von, double vdsat,
                      double *capgs, double *capgd, double *capgb, double phi, double cox)
{
    double vgst = vgs - von;
    if (vgst <= -phi) {
        *capgb = cox / 2;
        *capgs = 0;
        *capgd = 0;
    } else if (vgst <= -phi / 2) {
        *capgb = -vgst * cox / (2 * phi);
        *capgs = 0;
        *capgd = 0;
    } else if (vgst <= 0) {
        *capgb = -vgst * cox / (2 * phi);
        double c = vgst * cox / (1.5 * phi) + cox / 3;
        double share = DEVmeyerSourceShare(vgs - vgd);
        *capgs = c * share;
        *capgd = c * (1 - share);
    } else {
        double vds = vgs - vgd;
        *capgb = 0;
        if (vdsat <= vds) {
            *capgs = cox / 3;
            *capgd = 0;
        } else {
            double vddif = 2.0 * vdsat - vds;
            double vddif1 = vdsat - vds;
            double vddif2 = vddif * vddif;
            *capgd = cox * (1.0 - vdsat * vdsat / vddif2) / 3;
            *capgs = cox * (1.0 - vddif1 * vddif1 / vddif2) / 3;
        }
    }
}

// The slopes of DEVqmeyer's half capacitances that a gate charge's own
// voltage gives them: of capgs along vgs with vgd held, in *dgs, and of capgd
// along vgd with vgs held, in *dgd (same arguments, vds = vgs - vgd not
// negative). von and vdsat are taken as they are, but for vdsat's rise with
// vgs in the linear region, taken as the square law's 1. Below -phi / 2 and
// in saturation the two capacitances do not move: both slopes are 0.
inline void DEVqmeyerSlopes(double vgs, double vgd, double von, double vdsat, double phi,
                            double cox, double *dgs, double *dgd)
{
    double vgst = vgs - von;
    double vds = vgs - vgd;
    *dgs = 0;
    *dgd = 0;
    if (vgst <= -phi / 2) return;
    if (vgst <= 0) {
        // c times the share, and c times the rest: the share rises with vds
        // by (1 - vds / split) / split within the band, not beyond it.
        double c = vgst * cox / (1.5 * phi) + cox / 3;
        double shareSlope = 0;
        if (vds < DEV_MEYER_SPLIT)
            shareSlope = (1 - std::fmax(vds, 0.0) / DEV_MEYER_SPLIT) / DEV_MEYER_SPLIT;
        *dgs = cox / (1.5 * phi) * DEVmeyerSourceShare(vds) + c * shareSlope;
        *dgd = c * shareSlope;
        return;
    }
    if (vdsat <= vds) return;
    double vddif = 2.0 * vdsat - vds;
    double vddif1 = vdsat - vds;
    double cube = vddif * vddif * vddif;
    *dgd = cox * 2 * vdsat * vdsat / (3 * cube);
    *dgs = cox * 2 * vddif1 * vddif1 / (3 * cube);
}

// The Meyer capacitances averaged over two bias points, plus the overlaps.
void DEVcmeyer(double vgs0, double vgd0, double vgb0, double von0, double vdsat0, double vgs1,
               double vgd1, double vgb1, double covlgs, double covlgd, double covlgb, double *cgs,
               double *cgd, double *cgb, double phi, double cox, double von, double vdsat);

// The value at state slot loct extrapolated from the last two time points.
double DEVpred(CKTcircuit *ckt, int loct);

// ---------------------------------------------------------------------------
// Set-up and temperature helpers
// ---------------------------------------------------------------------------

// The internal node behind a series resistance: the terminal itself when
// resist is 0, else a node "<name>#<suffix>" made on the first set-up and
// kept in *prime afterwards. 0 or the code of the node's creation.
int DEVinternalNode(CKTcircuit *ckt, IFuid name, double resist, int terminal, int *prime,
                    const char *suffix);

// 1/r, or 0 for no resistance.
inline double DEVconductance(double r)
{
    return r != 0 ? 1 / r : 0;
}

// The energy gap's share of a junction potential at temperature t (K):
// -2 vt (1.5 ln(t / 300.15) + q arg(t)), arg from the gap law
// 1.16 - 7.02e-4 t^2 / (t + 1108).
double DEVpbfact(double t);

// A junction of potential pot and grading m at the nominal temperature tn,
// taken to t: *tPot the potential at t; the result the factor of its
// zero-bias capacitance. The potential at the reference temperature is
// (pot - pbfactRef) / (tn / 300.15); the diode and the JFET pass the
// DEVpbfact of tn, the bipolar transistor that of t.
double DEVjunctionTemp(double pot, double m, double tn, double t, double pbfactRef, double *tPot);

// ---------------------------------------------------------------------------
// Model parameters by table: one row per parameter, in the order of the
// type's model parameter table. Each row holds the keyword row the netlist
// reader and the queries see (IFparm) and, for a plain real value, its
// field, its given flag and the default the set-up gives it (NaN: none).
// Rows of flags, strings, queries, aliases and values the routines convert
// leave the field out; a row whose keyword is nullptr is reached by its id
// alone and is left out of the keyword table.
// ---------------------------------------------------------------------------

// The setup default of a row that has none.
constexpr double DEV_NO_DEFAULT = std::numeric_limits<double>::quiet_NaN();

template <typename Model> struct DEVmodelRow {
    IFparm parm;
    double Model::*field = nullptr;
    bool Model::*given = nullptr;
    double setupDefault = DEV_NO_DEFAULT;
};

// The row of a plain real parameter: keyword, id, flags, the field's name
// after the type's prefix PFX (its given flag is that name with "Given") and
// the set-up default.
#define DEV_REAL_ROW(PFX, keyword, id, flags, name, def)                                           \
    {                                                                                              \
        {keyword, id, flags, nullptr}, &PFX##model::PFX##name, &PFX##model::PFX##name##Given, def  \
    }

// Whether no two rows with a field share an id (the first would hide the
// second) or a field (two parameters would overwrite each other).
template <typename Model, std::size_t N>
constexpr bool DEVfieldRowsDistinct(const DEVmodelRow<Model> (&rows)[N])
{
    for (std::size_t i = 0; i < N; i++)
        for (std::size_t j = i + 1; j < N; j++)
            if (rows[i].field && rows[j].field &&
                (rows[i].parm.id == rows[j].parm.id || rows[i].field == rows[j].field ||
                 rows[i].given == rows[j].given))
                return false;
    return true;
}

// The keyword table of a row table: its rows with a keyword, in order.
template <const auto &rows> constexpr auto DEVkeywordTable()
{
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const auto &r : rows)
            if (r.parm.keyword) n++;
        return n;
    }();
    static_assert(DEVfieldRowsDistinct(rows), "two parameter rows share an id or a field");
    std::array<IFparm, count> table{};
    std::size_t k = 0;
    for (const auto &r : rows)
        if (r.parm.keyword) table[k++] = r.parm;
    return table;
}

template <typename Model, std::size_t N>
const DEVmodelRow<Model> *DEVfindRow(const DEVmodelRow<Model> (&rows)[N], int id)
{
    for (const DEVmodelRow<Model> &r : rows)
        if (r.field && r.parm.id == id) return &r;
    return nullptr;
}

// Stores a real value and marks it given; ERR_BAD_PARAMETER for an id
// without a field.
template <typename Model, std::size_t N>
int DEVsetRow(const DEVmodelRow<Model> (&rows)[N], Model *m, int id, const IFvalue *value)
{
    const DEVmodelRow<Model> *r = DEVfindRow(rows, id);
    if (!r) return ERR_BAD_PARAMETER;
    m->*r->field = value->rValue;
    m->*r->given = true;
    return 0;
}

// Answers a real value; ERR_BAD_PARAMETER for an id without a field.
template <typename Model, std::size_t N>
int DEVaskRow(const DEVmodelRow<Model> (&rows)[N], const Model *m, int id, IFvalue *value)
{
    const DEVmodelRow<Model> *r = DEVfindRow(rows, id);
    if (!r) return ERR_BAD_PARAMETER;
    value->rValue = m->*r->field;
    return 0;
}

// Fills the set-up defaults of the values not given.
template <typename Model, std::size_t N>
void DEVdefaults(const DEVmodelRow<Model> (&rows)[N], Model *m)
{
    for (const DEVmodelRow<Model> &r : rows)
        if (r.field && !(m->*r.given) && !std::isnan(r.setupDefault)) m->*r.field = r.setupDefault;
}

// ---------------------------------------------------------------------------
// Model domain checks. A model whose values would make a formula divide by
// zero or leave its domain is refused as a whole: the check answers a
// refusal that names the model and the offending parameter, with the code
// ERR_PARAMETER_VALUE. Set-up reports it (DEVrefuseModel) and stops; the
// netlist reader puts the text on the model card.
// ---------------------------------------------------------------------------

// One condition a model value must meet: the keyword it is set by, the value
// the model would use (given or default), whether it is acceptable, and what
// it must be ("be positive"). A condition against a number ("lie below", 1)
// gives it as the bound: the refusal prints the value and the bound with
// the digits that tell them apart.
struct DEVmodRule {
    const char *keyword;
    double value;
    bool ok;
    const char *need;
    double bound = std::numeric_limits<double>::quiet_NaN(); // none
};

// Checks the rules in order; the first that fails gives the refusal
// "model <name>: <keyword> = <value> must <need>; model refused".
DEVrefusal DEVcheckModel(const GENmodel *model, std::initializer_list<DEVmodRule> rules);
// A refusal of its own (a rule between several values): the same text form
// with the reason as given.
DEVrefusal DEVrefuse(const GENmodel *model, const char *reason);
// Reports the refusal's text as a fatal message and answers its code (0,
// reporting nothing, when the values were taken).
int DEVrefuseModel(const DEVrefusal &refusal);
// The set-up's check of a model: a model that no instance uses is left
// alone (the netlist reader keeps a refused model without instances);
// otherwise check's refusal is reported and answered.
int DEVsetupCheck(GENmodel *model, DEVrefusal (*check)(GENmodel *model));

// The nominal temperature (K) a model's values were measured at, given on
// the model or taken from the options, above absolute zero: a model that no
// instance uses is left alone; otherwise the refusal names tnom and is
// reported and answered as DEVrefuseModel does.
int DEVrefuseTnom(GENmodel *model, double kelvin);

// The rule on a temperature held in kelvin (a model's tnom, an instance's
// temp) as the netlist gives it, in degrees Celsius: told, and compared,
// as a value above absolute zero, -273.15. A value not given passes.
DEVmodRule DEVtemperatureRule(const char *keyword, double kelvin, bool given = true);

// The same for an instance ("instance <name>: ... ; instance refused").
DEVrefusal DEVcheckInstance(const GENinstance *inst, std::initializer_list<DEVmodRule> rules);
// The rules every semiconductor instance meets: a temperature (K) above
// absolute zero and a positive area.
DEVrefusal DEVcheckTempArea(const GENinstance *inst, double kelvin, double area);
