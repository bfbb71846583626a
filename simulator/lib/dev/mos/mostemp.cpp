// MOSFET family: the temperature pass. Derives the process values of each
// model and the temperature values, junction capacitance coefficients,
// critical voltages and series conductances of each instance.
#include "mosdefs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devsup.h"
#include "frontend.h"

namespace {

constexpr double REFTEMP = 300.15;
constexpr double EPSOX = 3.45314379969e-11;           // 3.9 eps0
constexpr double CHARGE_1E4 = 1.6021918000000002e-15; // q 1e4

double gap(double t)
{
    return 1.16 - 7.02e-4 * t * t / (t + 1108);
}

void report(int severity, const char *format, IFuid name)
{
    IFuid names[1] = {name};
    SPfrontEnd->IFerror(severity, format, names);
}

// Oxide capacitance, transconductance and mobility. Level 1 derives them
// only from a given non-zero oxide thickness; levels 2 and 3 always have one.
// Answers whether the doping derivations may follow.
bool oxide(MOSmodel *m, const MOSlevel &lev)
{
    if (lev.level == 1 && !(MOSgiven(m, MOSM_TOX) && m->MOStox != 0)) {
        m->MOScoxPerArea = 0;
        return false;
    }
    m->MOScoxPerArea = EPSOX / m->MOStox;
    bool u0Always = lev.level != 1;
    if (!MOSgiven(m, MOSM_U0) && (u0Always || !MOSgiven(m, MOSM_KP))) m->MOSu0 = 600;
    if (!MOSgiven(m, MOSM_KP)) m->MOSkp = m->MOScoxPerArea * m->MOSu0 * 1e-4;
    return true;
}

// Surface potential, body factor and threshold from the substrate doping;
// ERR_BAD_PARAMETER when the doping is not above the intrinsic density.
int doping(MOSmodel *m, const MOSlevel &lev, double vtnom, double egfet1)
{
    if (!(m->MOSnsub * 1e6 > 1.45e16)) {
        m->MOSnsub = 0;
        report(SEVERITY_FATAL, lev.nsubMessage, m->MOSmodName);
        return ERR_BAD_PARAMETER;
    }
    if (!MOSgiven(m, MOSM_PHI)) {
        m->MOSphi = 2 * vtnom * std::log(m->MOSnsub * 6.896551724137932e-11);
        m->MOSphi = std::fmax(m->MOSphi, 0.1);
    }
    double fermis = m->MOStype * m->MOSphi / 2;
    double wkfng = 3.2;
    if (!MOSgiven(m, MOSM_TPG)) m->MOStpg = 1;
    if (m->MOStpg != 0) wkfng = 3.25 + egfet1 / 2 * (1 - m->MOStype * m->MOStpg);
    double wkfngs = wkfng - (3.25 + egfet1 / 2 + fermis);
    if (!MOSgiven(m, MOSM_GAMMA))
        m->MOSgamma = std::sqrt(m->MOSnsub * 3.319559208050496e-23) / m->MOScoxPerArea;
    if (!MOSgiven(m, MOSM_VTO)) {
        if (!MOSgiven(m, MOSM_NSS)) m->MOSnss = 0;
        m->MOSvto = wkfngs - m->MOSnss * CHARGE_1E4 / m->MOScoxPerArea +
                    m->MOStype * (m->MOSgamma * std::sqrt(m->MOSphi) + m->MOSphi);
    }
    if (lev.level != 1) {
        // 2 epsSi / (q nsub 1e6), and the depletion width coefficient
        m->MOSalpha = 2.0718862798139998e-10 / (m->MOSnsub * 1.6021918000000002e-13);
        m->MOSxd = std::sqrt(m->MOSalpha);
    }
    return 0;
}

// 1 / d where that is exact, d a power of two (so that x * (1 / d) rounds
// the same real number as x / d, for every x), else 0.
double exactRecip(double d)
{
    int exponent = 0;
    if (!std::isfinite(d) || std::fabs(std::frexp(d, &exponent)) != 0.5) return 0;
    double r = 1 / d;
    return std::isnormal(r) ? r : 0;
}

// The process values of one model; 0 or the code of the doping failure.
int modelTemp(MOSmodel *m, const CKTcircuit *ckt, const MOSlevel &lev)
{
    m->MOSmjRecip = exactRecip(1 - m->MOSmj);
    m->MOSmjswRecip = exactRecip(1 - m->MOSmjsw);
    if (!MOSgiven(m, MOSM_TNOM)) m->MOStnom = ckt->CKTopt.nomTemp;
    if (int error = DEVrefuseTnom(reinterpret_cast<GENmodel *>(m), m->MOStnom)) return error;
    double vtnom = m->MOStnom * CONSTKoverQ;
    if (oxide(m, lev) && MOSgiven(m, MOSM_NSUB)) {
        int error = doping(m, lev, vtnom, gap(m->MOStnom));
        if (error) return error;
    }
    if (lev.level == 2 && !MOSgiven(m, MOSM_CJ))
        m->MOScj = std::sqrt(m->MOSnsub / (2 * m->MOSpb) * 1.659779604025248e-23);
    if (lev.level == 3) m->MOSnarrowFactor = m->MOSdelta / m->MOScoxPerArea * 1.627255678934287e-10;
    return 0;
}

// Zero-bias capacitances and the coefficients of their linear extension
// above fc pb for one junction. pbSlope is the potential the slope and the
// charge offset are formed with: the one at temperature at every level, so
// that the extension meets the depletion charge at fc pb (formed with the
// model's pb, level 3's charge jumped there away from tnom and the
// transient stalled where a junction crossed it).
void junctionCaps(const MOSmodel *m, const MOSinstance *h, double czb, double czbsw, double pbSlope,
                  double *intercept, double *slope, double *offset)
{
    double arg = 1 - m->MOSfc;
    double sarg = std::exp(-m->MOSmj * std::log(arg));
    double sargsw = std::exp(-m->MOSmjsw * std::log(arg));
    *intercept = (czb * (1 - m->MOSfc * (1 + m->MOSmj)) * sarg +
                  czbsw * (1 - m->MOSfc * (1 + m->MOSmjsw)) * sargsw) /
                 arg;
    *slope = (czb * m->MOSmj * sarg + czbsw * m->MOSmjsw * sargsw) / (pbSlope * arg);
    double fcpb = h->MOSfcpbAtTemp;
    *offset = pbSlope * (czb * (1 - arg * sarg) / (1 - m->MOSmj) +
                         czbsw * (1 - arg * sargsw) / (1 - m->MOSmjsw)) -
              fcpb * fcpb * *slope / 2 - fcpb * *intercept;
}

void geometryDefaults(MOSinstance *h, const CKTcircuit *ckt, const MOSlevel &lev)
{
    // Level 3 takes the drain area's default in set-up.
    if (lev.level != 3 && !(h->MOSgiven & MOS_AD_GIVEN)) h->MOSad = ckt->CKTopt.defaultMosAD;
    if (!(h->MOSgiven & MOS_L_GIVEN)) h->MOSl = ckt->CKTopt.defaultMosL;
    if (!(h->MOSgiven & MOS_AS_GIVEN)) h->MOSas = ckt->CKTopt.defaultMosAS;
    if (!(h->MOSgiven & MOS_W_GIVEN)) h->MOSw = ckt->CKTopt.defaultMosW;
}

// Saturation currents, junction potential and capacitances at temperature.
void junctionTemp(const MOSmodel *m, MOSinstance *h, const MOSlevel &lev, double vt, double vtnom,
                  double egfet, double egfet1, double pbfact1)
{
    double f = std::exp(-egfet / vt + egfet1 / vtnom);
    h->MOSisAtTemp = m->MOSis * f;
    h->MOSjsAtTemp = m->MOSjs * f;

    double tnom = m->MOStnom;
    double pbAtTemp;
    double factor = DEVjunctionTemp(m->MOSpb, m->MOSmj, tnom, h->MOStemp, pbfact1, &pbAtTemp);
    h->MOScbdAtTemp = m->MOScbd * factor;
    h->MOScbsAtTemp = m->MOScbs * factor;
    h->MOScjAtTemp = m->MOScj * factor;
    h->MOScjswAtTemp =
        m->MOScjsw * DEVjunctionTemp(m->MOSpb, m->MOSmjsw, tnom, h->MOStemp, pbfact1, &pbAtTemp);
    h->MOSpbAtTemp = pbAtTemp;
    h->MOSfcpbAtTemp = m->MOSfc * pbAtTemp;

    // Critical voltages: level 3 takes the model's saturation currents.
    double js = lev.level == 3 ? m->MOSjs : h->MOSjsAtTemp;
    double is = lev.level == 3 ? m->MOSis : h->MOSisAtTemp;
    if (js == 0 || h->MOSad == 0 || h->MOSas == 0) {
        h->MOSdrainVcrit = h->MOSsourceVcrit = vt * std::log(vt / (CONSTroot2 * is));
    } else {
        h->MOSdrainVcrit = vt * std::log(vt / (CONSTroot2 * js * h->MOSad));
        h->MOSsourceVcrit = vt * std::log(vt / (CONSTroot2 * js * h->MOSas));
    }

    double pbSlope = pbAtTemp;
    double czb = MOSgiven(m, MOSM_CBD)  ? h->MOScbdAtTemp
                 : MOSgiven(m, MOSM_CJ) ? h->MOScjAtTemp * h->MOSad
                                        : 0;
    double czbsw = MOSgiven(m, MOSM_CJSW) ? h->MOScjswAtTemp * h->MOSpd : 0;
    h->MOScbd0 = czb;
    h->MOScbdsw0 = czbsw;
    junctionCaps(m, h, czb, czbsw, pbSlope, &h->MOSbdCapIntercept, &h->MOSbdCapSlope,
                 &h->MOSbdChargeOffset);
    czb = MOSgiven(m, MOSM_CBS)  ? h->MOScbsAtTemp
          : MOSgiven(m, MOSM_CJ) ? h->MOScjAtTemp * h->MOSas
                                 : 0;
    czbsw = MOSgiven(m, MOSM_CJSW) ? h->MOScjswAtTemp * h->MOSps : 0;
    h->MOScbs0 = czb;
    h->MOScbssw0 = czbsw;
    junctionCaps(m, h, czb, czbsw, pbSlope, &h->MOSbsCapIntercept, &h->MOSbsCapSlope,
                 &h->MOSbsChargeOffset);
}

// The load's per-instance constants, formed as the load would form them.
void loadConstants(const MOSmodel *m, MOSinstance *h, double vt)
{
    double L = h->MOSl - 2 * m->MOSld;
    h->MOSvt = vt;
    h->MOSleff = L;
    h->MOSbeta = h->MOSkpAtTemp * h->MOSw / L;
    h->MOSoxideCap = m->MOScoxPerArea * L * h->MOSw;
    h->MOSovlgs = m->MOScgso * h->MOSw;
    h->MOSovlgd = m->MOScgdo * h->MOSw;
    h->MOSovlgb = m->MOScgbo * L;
    if (h->MOSjsAtTemp == 0 || h->MOSad == 0 || h->MOSas == 0) {
        h->MOSdrainSat = h->MOSsourceSat = h->MOSisAtTemp;
    } else {
        h->MOSdrainSat = h->MOSjsAtTemp * h->MOSad;
        h->MOSsourceSat = h->MOSjsAtTemp * h->MOSas;
    }
    h->MOSsqrtPhi = std::sqrt(h->MOSphiAtTemp);
    h->MOSbodySlopeAtZero = m->MOSgamma / (2 * h->MOSsqrtPhi);
    h->MOSdrainSatOverVt = h->MOSdrainSat / vt;
    h->MOSsourceSatOverVt = h->MOSsourceSat / vt;
}

// The temperature values of one instance; 0, or the code of a refused
// instance (its message reported).
int instanceTemp(const MOSmodel *m, MOSinstance *h, const CKTcircuit *ckt, const MOSlevel &lev,
                 double vtnom, double egfet1, double pbfact1)
{
    if (!(h->MOSgiven & MOS_TEMP_GIVEN)) h->MOStemp = ckt->CKTopt.temp;
    MOSloadRec *r = MOSrecOf(h);
    if (lev.level == 2 && r) {
        r->mode = 1;
        r->von = 0;
    }
    geometryDefaults(h, ckt, lev);
    h->MOSdrainConductance = MOSseriesConductance(m, MOSM_RD, m->MOSrd, h->MOSnrd);
    h->MOSsourceConductance = MOSseriesConductance(m, MOSM_RS, m->MOSrs, h->MOSnrs);

    const GENinstance *inst = reinterpret_cast<const GENinstance *>(h);
    double temp = h->MOStemp;
    DEVrefusal refusal = DEVcheckInstance(
        inst, {DEVtemperatureRule("temp", temp), {"w", h->MOSw, h->MOSw > 0, "be positive"}});
    if (refusal.code) return DEVrefuseModel(refusal);
    // Every formula of the channel divides by its length.
    if (!(h->MOSl - 2 * m->MOSld > 0)) {
        report(SEVERITY_FATAL, "%s: effective channel length less than zero", h->MOSname);
        return ERR_BAD_PARAMETER;
    }

    double vt = temp * CONSTKoverQ;
    double ratio = temp / m->MOStnom;
    double fact1 = m->MOStnom / REFTEMP;
    double fact2 = temp / REFTEMP;
    double egfet = gap(temp);
    double pbfact = DEVpbfact(temp);

    double ratio4 = ratio * std::sqrt(ratio);
    h->MOSkpAtTemp = m->MOSkp / ratio4;
    h->MOSu0AtTemp = m->MOSu0 / ratio4;
    double phio = (m->MOSphi - pbfact1) / fact1;
    h->MOSphiAtTemp = fact2 * phio + pbfact;
    int type = m->MOStype;
    h->MOSvbiAtTemp = m->MOSvto - type * m->MOSgamma * std::sqrt(m->MOSphi) + (egfet1 - egfet) / 2 +
                      type * (h->MOSphiAtTemp - m->MOSphi) / 2;
    h->MOSvtoAtTemp = h->MOSvbiAtTemp + type * m->MOSgamma * std::sqrt(h->MOSphiAtTemp);

    junctionTemp(m, h, lev, vt, vtnom, egfet, egfet1, pbfact1);
    loadConstants(m, h, vt);

    // The surface and junction potentials fall with temperature; past where
    // they vanish the channel and junction formulas have no value. They are
    // scaled from the nominal temperature, which the message names too.
    bool potentialsOk = h->MOSphiAtTemp > 0 && h->MOSpbAtTemp > 0;
    if (potentialsOk) return 0;
    char need[80];
    std::snprintf(need, sizeof need, "leave phi and pb positive at tnom = %g", m->MOStnom - 273.15);
    return DEVrefuseModel(DEVcheckInstance(inst, {{"temp", temp - 273.15, potentialsOk, need}}));
}

// The load's constants of an instance, from its record.
MOSloadConsts constsOf(const MOSinstance *h)
{
    return {
        .vt = h->MOSvt,
        .leff = h->MOSleff,
        .beta = h->MOSbeta,
        .oxideCap = h->MOSoxideCap,
        .ovlgs = h->MOSovlgs,
        .ovlgd = h->MOSovlgd,
        .ovlgb = h->MOSovlgb,
        .drainSat = h->MOSdrainSat,
        .sourceSat = h->MOSsourceSat,
        .drainSatOverVt = h->MOSdrainSatOverVt,
        .sourceSatOverVt = h->MOSsourceSatOverVt,
        .sourceVcrit = h->MOSsourceVcrit,
        .drainVcrit = h->MOSdrainVcrit,
        .phiAtTemp = h->MOSphiAtTemp,
        .sqrtPhi = h->MOSsqrtPhi,
        .bodySlopeAtZero = h->MOSbodySlopeAtZero,
        .vbiAtTemp = h->MOSvbiAtTemp,
        .pbAtTemp = h->MOSpbAtTemp,
        .fcpbAtTemp = h->MOSfcpbAtTemp,
        .cbd0 = h->MOScbd0,
        .cbdsw0 = h->MOScbdsw0,
        .bdCapIntercept = h->MOSbdCapIntercept,
        .bdCapSlope = h->MOSbdCapSlope,
        .bdChargeOffset = h->MOSbdChargeOffset,
        .cbs0 = h->MOScbs0,
        .cbssw0 = h->MOScbssw0,
        .bsCapIntercept = h->MOSbsCapIntercept,
        .bsCapSlope = h->MOSbsCapSlope,
        .bsChargeOffset = h->MOSbsChargeOffset,
        .drainConductance = h->MOSdrainConductance,
        .sourceConductance = h->MOSsourceConductance,
        .w = h->MOSw,
        .u0AtTemp = h->MOSu0AtTemp,
        .gsCollapse = MOS_GATE_CAP_COLLAPSE * (h->MOSoxideCap + h->MOSovlgs),
        .gdCollapse = MOS_GATE_CAP_COLLAPSE * (h->MOSoxideCap + h->MOSovlgd),
    };
}

// The junctions' charges and capacitances at zero bias, by the load's own
// routine.
void zeroBias(const MOSmodel *m, MOSloadConsts *c)
{
    MOSjunctionCharge(m, c, 0.0, c->cbd0, c->cbdsw0, c->bdCapIntercept, c->bdCapSlope,
                      c->bdChargeOffset, &c->bdZeroBiasCharge, &c->bdZeroBiasCap);
    MOSjunctionCharge(m, c, 0.0, c->cbs0, c->cbssw0, c->bsCapIntercept, c->bsCapSlope,
                      c->bsChargeOffset, &c->bsZeroBiasCharge, &c->bsZeroBiasCap);
}

// FNV-1a of a set's bytes.
std::uint64_t hashOf(const MOSloadConsts &c)
{
    const auto *b = reinterpret_cast<const unsigned char *>(&c);
    std::uint64_t x = 14695981039346656037ull;
    for (std::size_t i = 0; i < sizeof c; i++)
        x = (x ^ b[i]) * 1099511628211ull;
    return x;
}

// Gives each instance of the model's table its set of the load's constants;
// instances whose sets are equal bit for bit share one, so the values the
// load reads are those of the instance's own record.
void makeConsts(MOSmodel *m)
{
    FREE(m->MOSconsts);
    m->MOSconstCount = 0;
    m->MOSgateMayCollapse = false;
    int count = m->MOSinstCount;
    if (count == 0 || !m->MOSloadRecs) return;
    m->MOSconsts = TMALLOC<MOSloadConsts>(static_cast<std::size_t>(count));
    std::size_t capacity = 2;
    while (capacity < 2 * static_cast<std::size_t>(count))
        capacity *= 2;
    int *slots = TMALLOC<int>(capacity); // a set's number + 1, 0 for none
    for (int k = 0; k < count; k++) {
        MOSloadConsts c = constsOf(m->MOSinstTable[k]);
        zeroBias(m, &c);
        std::size_t i = hashOf(c) & (capacity - 1);
        while (slots[i] && std::memcmp(&m->MOSconsts[slots[i] - 1], &c, sizeof c) != 0)
            i = (i + 1) & (capacity - 1);
        if (!slots[i]) {
            m->MOSconsts[m->MOSconstCount] = c;
            slots[i] = ++m->MOSconstCount;
            if (c.ovlgs < c.gsCollapse || c.ovlgd < c.gdCollapse) m->MOSgateMayCollapse = true;
        }
        m->MOSloadRecs[k].consts = slots[i] - 1;
    }
    FREE(slots);
    m->MOSconsts = static_cast<MOSloadConsts *>(
        trealloc(m->MOSconsts, static_cast<std::size_t>(m->MOSconstCount) * sizeof(MOSloadConsts)));
}

} // namespace

double MOSseriesConductance(const MOSmodel *m, int given, double r, double squares)
{
    if (MOSgiven(m, given)) return r != 0 ? 1 / r : 0;
    if (MOSgiven(m, MOSM_RSH) && m->MOSrsh != 0 && squares != 0) return 1 / (m->MOSrsh * squares);
    return 0;
}

int MOStemp(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev)
{
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        int error = modelTemp(m, ckt, lev);
        if (error) return error;
        double vtnom = m->MOStnom * CONSTKoverQ;
        double egfet1 = gap(m->MOStnom);
        double pbfact1 = DEVpbfact(m->MOStnom);
        for (MOSinstance *h = m->MOSinstances; h; h = h->MOSnextInstance) {
            error = instanceTemp(m, h, ckt, lev, vtnom, egfet1, pbfact1);
            if (error) return error;
        }
        makeConsts(m);
    }
    return 0;
}
