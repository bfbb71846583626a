// MOSFET tests: a transistor between DC sources built through the simulator
// descriptor, queries of its parameters by keyword, and its drain-current
// block called at any bias, at any level.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mos1defs.h"
#include "mos2defs.h"
#include "mos3defs.h"
#include "mosdefs.h"
#include "testfe.h"

namespace mosfix {

using Params = std::vector<std::pair<std::string, IFvalue>>;

// The device type name of a level.
inline const char *typeOf(int level)
{
    return level == 1 ? "Mos1" : level == 2 ? "Mos2" : "Mos3";
}

// The id of a keyword in a parameter table, or -1.
inline int idOf(const IFparm *table, int n, const char *keyword)
{
    for (int i = 0; i < n; i++)
        if (!std::strcmp(table[i].keyword, keyword)) return table[i].id;
    return -1;
}

inline int instId(const GENinstance *inst, const char *keyword)
{
    const IFdevice &d = DEVices[inst->GENmodPtr->GENmodType]->DEVpublic;
    return idOf(d.instanceParms, *d.numInstanceParms, keyword);
}

inline int modId(const GENmodel *model, const char *keyword)
{
    const IFdevice &d = DEVices[model->GENmodType]->DEVpublic;
    return idOf(d.modelParms, *d.numModelParms, keyword);
}

// A real instance query by keyword; NaN when it fails.
inline double ask(testfe::TestCircuit &c, GENinstance *inst, const char *keyword)
{
    IFvalue v{};
    int id = instId(inst, keyword);
    if (id < 0 || CKTask(c.ckt, inst, id, &v, nullptr) != 0) return NAN;
    return v.rValue;
}

// A real model query by keyword; NaN when it fails.
inline double askModel(testfe::TestCircuit &c, GENmodel *model, const char *keyword)
{
    IFvalue v{};
    int id = modId(model, keyword);
    if (id < 0 || CKTmodAsk(c.ckt, model, id, &v, nullptr) != 0) return NAN;
    return v.rValue;
}

// Terminal voltages of a transistor on DC sources.
struct Bias {
    double vd, vg, vs, vb;
};

// Model "m" of the level with the parameters, transistor "m1" on it
// between sources vd, vg, vs and vb, and an operating point analysis.
inline MOSinstance *biased(testfe::TestCircuit &c, int level, const Params &model, Bias b,
                           const Params &inst = {})
{
    c.model(typeOf(level), "m", model);
    c.add("Vsource", "vd", {"d", "0"}, {{"dc", testfe::real(b.vd)}});
    c.add("Vsource", "vg", {"g", "0"}, {{"dc", testfe::real(b.vg)}});
    c.add("Vsource", "vs", {"s", "0"}, {{"dc", testfe::real(b.vs)}});
    c.add("Vsource", "vb", {"b", "0"}, {{"dc", testfe::real(b.vb)}});
    GENinstance *m = c.add(typeOf(level), "m1", {"d", "g", "s", "b"}, inst, "m");
    c.analysis("OP", "op");
    return reinterpret_cast<MOSinstance *>(m);
}

inline GENinstance *gen(MOSinstance *h)
{
    return reinterpret_cast<GENinstance *>(h);
}

// The drain-current block of a level.
inline MOSdrainBlock drainOf(int level)
{
    return level == 1 ? MOS1drain : level == 2 ? MOS2drain : MOS3drain;
}

// A transistor of the level set up and taken through the temperature pass,
// whose drain-current block the tests then call at biases of their own.
class Block {
public:
    Block(int level, const Params &model, const Params &inst = {}) : level(level)
    {
        testfe::install();
        here = biased(c, level, model, {1, 1, 0, 0}, inst);
        code = c.run();
        this->model = here->MOSmodPtr;
    }

    MOSchannel at(double vgs, double vds, double vbs = 0, bool badMos3 = false) const
    {
        MOSbias b;
        b.vbs = vbs;
        b.vgs = vgs;
        b.vds = vds;
        b.vt = here->MOStemp * CONSTKoverQ;
        b.L = here->MOSl - 2 * model->MOSld;
        b.beta = here->MOSkpAtTemp * here->MOSw / b.L;
        b.oxideCap = model->MOScoxPerArea * b.L * here->MOSw;
        b.badMos3 = badMos3;
        MOSchannel out{};
        drainOf(level)(model, MOSconstsOf(here), b, out);
        return out;
    }

    // The slopes of the current by gate, drain and bulk voltage. At vbs = 0
    // the body root's second slope changes (its forward branch starts), so
    // the slope by the bulk is taken on the reverse side, where the models
    // take vbs = 0.
    void slopes(double vgs, double vds, double vbs, double *dg, double *dd, double *db) const
    {
        const double h = 1e-6;
        *dg = (at(vgs + h, vds, vbs).cdrain - at(vgs - h, vds, vbs).cdrain) / (2 * h);
        *dd = (at(vgs, vds + h, vbs).cdrain - at(vgs, vds - h, vbs).cdrain) / (2 * h);
        double up = vbs == 0 ? vbs : vbs + h;
        *db = (at(vgs, vds, up).cdrain - at(vgs, vds, vbs - h).cdrain) / (up - (vbs - h));
    }

    int level;
    testfe::TestCircuit c;
    MOSinstance *here = nullptr;
    MOSmodel *model = nullptr;
    int code = 0;
};
} // namespace mosfix
