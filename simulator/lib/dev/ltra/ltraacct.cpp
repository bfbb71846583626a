// Lossy transmission line: the port histories kept with the accepted time
// points, their compaction, breakpoints where a wave bends, and the step limit.
#include "ltradefs.h"
#include "devshare.h"
#include "simutil.h"

#include <algorithm>
#include <cmath>

namespace {

LTRAmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<LTRAmodel *>(models);
}

// A list of `size` doubles, made anew (new) or resized.
void resize(double *&list, int size, bool fresh)
{
    if (fresh) {
        txfree(list);
        list = TMALLOC<double>(static_cast<size_t>(size));
    } else {
        list = static_cast<double *>(trealloc(list, sizeof(double) * static_cast<size_t>(size)));
    }
}

// Keeps every list of a model or an instance longer than the newest index
// n: ten entries at the first accepted point, then grown by the engine's
// increment whenever n reaches the size.
void keepRoom(double **lists[], int count, int *size, int n, const CKTcircuit *ckt)
{
    bool fresh = (ckt->CKTmode & INIT_TRANSIENT) != 0;
    if (fresh)
        *size = 10;
    else if (*size <= n)
        *size += std::max(ckt->CKTsizeIncr, n + 1 - *size);
    else
        return;
    for (int i = 0; i < count; i++)
        resize(*lists[i], *size, fresh);
}

// Whether the wave w at the last three points bends and is not flat.
bool waveBends(const LTRAmodel *model, const CKTcircuit *ckt, const double w[3], double s[2])
{
    double change = std::fabs(s[0] - s[1]);
    if (change < model->LTRArel * std::max(std::fabs(s[0]), std::fabs(s[1])) + model->LTRAabs)
        return false;
    double lo = std::min({w[0], w[1], w[2]}), hi = std::max({w[0], w[1], w[2]});
    double mean = (w[0] + w[1] + w[2]) / 3.0;
    return lo <= hi - 50.0 * std::fabs(ckt->CKTopt.reltol * mean + ckt->CKTopt.abstol);
}

// Whether the wave A (v + Z i) leaving a port bends at the newest points.
bool portBends(const LTRAmodel *model, const CKTcircuit *ckt, const double *v, const double *i)
{
    int n = ckt->CKTtimeIndex;
    const double *t = ckt->CKTtimePoints;
    auto wave = [&](int k) { return model->LTRAattenuation * (v[k] + model->LTRAz0 * i[k]); };
    double w[3] = {wave(n), wave(n - 1), n >= 2 ? wave(n - 2) : wave(n - 1)};
    double s[2] = {(w[0] - w[1]) / (t[n] - t[n - 1]),
                   n >= 2 ? (w[1] - w[2]) / (t[n - 1] - t[n - 2]) : 0.0};
    return waveBends(model, ckt, w, s);
}

// Whether the last three points of a history lie on a straight line.
bool straight(const LTRAmodel *model, const CKTcircuit *ckt, const double *x)
{
    int n = ckt->CKTtimeIndex;
    const double *t = ckt->CKTtimePoints;
    return LTRAstraightLineCheck(t[n - 2], x[n - 2], t[n - 1], x[n - 1], t[n], x[n],
                                 model->LTRAcompactRel, model->LTRAcompactAbs) != 0;
}

int acceptInstance(LTRAmodel *model, LTRAinstance *here, CKTcircuit *ckt, bool *compactable)
{
    int n = ckt->CKTtimeIndex;
    double **hist[4] = {&here->LTRAv1Hist, &here->LTRAi1Hist, &here->LTRAv2Hist, &here->LTRAi2Hist};
    keepRoom(hist, 4, &here->LTRAhistSize, n, ckt);
    const double *v = ckt->CKTrhsOld;
    here->LTRAv1Hist[n] = v[here->LTRAposNode1] - v[here->LTRAnegNode1];
    here->LTRAv2Hist[n] = v[here->LTRAposNode2] - v[here->LTRAnegNode2];
    here->LTRAi1Hist[n] = v[here->LTRAbranch1];
    here->LTRAi2Hist[n] = v[here->LTRAbranch2];

    if (ckt->CKTopt.tryToCompact && n >= 2 && *compactable) {
        for (double **x : hist)
            if (*compactable && !straight(model, ckt, *x)) *compactable = false;
    }
    if (n <= 0) return 0;
    // A bend at the previous point reaches the other end one delay later.
    if (portBends(model, ckt, here->LTRAv1Hist, here->LTRAi1Hist) ||
        portBends(model, ckt, here->LTRAv2Hist, here->LTRAi2Hist))
        return CKTsetBreak(ckt, ckt->CKTtimePoints[n - 1] + model->LTRAtd);
    return 0;
}

// Drops the middle one of the last three time points from the engine's
// list and from every line's histories.
void compact(GENmodel *models, CKTcircuit *ckt)
{
    int n = ckt->CKTtimeIndex;
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
            for (double *x :
                 {here->LTRAv1Hist, here->LTRAi1Hist, here->LTRAv2Hist, here->LTRAi2Hist})
                x[n - 1] = x[n];
        }
    }
    ckt->CKTtimePoints[n - 1] = ckt->CKTtimePoints[n];
    ckt->CKTtimeIndex -= 1;
}

} // namespace

int LTRAaccept(CKTcircuit *ckt, GENmodel *models)
{
    int n = ckt->CKTtimeIndex;
    bool compactable = true; // shared by every line of this call
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        double **coeffs[3] = {&model->LTRAh1dashCoeffs, &model->LTRAh2Coeffs,
                              &model->LTRAh3dashCoeffs};
        keepRoom(coeffs, 3, &model->LTRAcoeffSize, n, ckt);
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
            int error = acceptInstance(model, here, ckt, &compactable);
            if (error) return error;
        }
    }
    if (ckt->CKTopt.tryToCompact && n >= 2 && compactable) compact(models, ckt);
    return 0;
}

namespace {

// Whether the wave A (y0 v + i) leaving a port changes its slope at the
// tentative point (present solution now, stored histories v and i).
bool slopeChanges(const LTRAmodel *model, const CKTcircuit *ckt, double vNow, double iNow,
                  const double *v, const double *i)
{
    int n = ckt->CKTtimeIndex;
    const double *t = ckt->CKTtimePoints;
    auto wave = [&](double vk, double ik) {
        return model->LTRAattenuation * (model->LTRAy0 * vk + ik);
    };
    double now = wave(vNow, iNow), wn = wave(v[n], i[n]), wp = wave(v[n - 1], i[n - 1]);
    double sNew = (now - wn) / (ckt->CKTtime - t[n]);
    double sOld = (wn - wp) / (t[n] - t[n - 1]);
    return std::fabs(sNew - sOld) >=
           model->LTRArel * std::max(std::fabs(sOld), std::fabs(sNew)) + model->LTRAabs;
}

} // namespace

int LTRAtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    const double *v = ckt->CKTrhsOld;
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        int kind = model->LTRAkind;
        if (kind != LTRA_LINE_RLC && kind != LTRA_LINE_LC && kind != LTRA_LINE_RC &&
            kind != LTRA_LINE_RG)
            return ERR_BAD_PARAMETER;
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
            if (kind == LTRA_LINE_RC || kind == LTRA_LINE_RG) continue;
            if (model->LTRAstepLimit == LTRA_STEP_LIMIT) {
                DEVlimitStep(proposal, reinterpret_cast<GENinstance *>(here), model->LTRAtd);
            } else if (ckt->CKTtimeIndex >= 1) {
                // Without the step limit only a bending wave limits the step;
                // the first point has no earlier slope to compare.
                double v1 = v[here->LTRAposNode1] - v[here->LTRAnegNode1];
                double v2 = v[here->LTRAposNode2] - v[here->LTRAnegNode2];
                if (slopeChanges(model, ckt, v2, v[here->LTRAbranch2], here->LTRAv2Hist,
                                 here->LTRAi2Hist) ||
                    slopeChanges(model, ckt, v1, v[here->LTRAbranch1], here->LTRAv1Hist,
                                 here->LTRAi1Hist))
                    DEVlimitStep(proposal, reinterpret_cast<GENinstance *>(here), model->LTRAtd);
            }
            if (kind == LTRA_LINE_RLC && !(model->LTRAflags & LTRA_FLAG_TRUNC_DONT_CUT))
                DEVlimitStep(proposal, reinterpret_cast<GENinstance *>(here), model->LTRAh2Cutoff);
        }
    }
    return 0;
}
