// Circuit bench for the analysis and device tests: the shared test front end
// with shortcuts for passive elements, parameters by keyword and captured runs.
#include "simbench.h"

#include "cpdefs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace simtest {

namespace {

// Keywords match exactly and case-sensitively, and the first match wins. The result points into
// the given table, and nullptr means the keyword is unknown.
const IFparm *findParm(const IFparm *table, int count, const char *keyword)
{
    for (int i = 0; i < count; i++)
        if (std::strcmp(table[i].keyword, keyword) == 0) return &table[i];
    return nullptr;
}

} // namespace

// An unknown column or a point past the end gives NaN in both parts, so a near or equal check on
// it fails instead of reading outside the run.
std::complex<double> value(const Run &run, std::size_t i, const std::string &col)
{
    int c = run.column(col);
    const double nan = std::nan("");
    if (c < 0) return {nan, nan};
    std::size_t k = static_cast<std::size_t>(c);
    if (run.dataType == PARM_COMPLEX)
        return i < run.crows.size()
                   ? std::complex<double>(run.crows[i][k].real, run.crows[i][k].imag)
                   : std::complex<double>(nan, nan);
    return i < run.rows.size() ? std::complex<double>(run.rows[i][k], 0.0)
                               : std::complex<double>(nan, nan);
}

std::size_t points(const Run &run)
{
    return run.dataType == PARM_COMPLEX ? run.crows.size() : run.rows.size();
}

int refScale(const Run &run)
{
    auto it = run.scales.find("");
    return it == run.scales.end() ? 0 : it->second;
}

Bench::Bench()
{
    testfe::install();
    savedOut_ = cp_out;
    // The stream updates listingBuf_ and listingSize_ only when it is flushed or closed, and the
    // buffer it allocates is ours to free.
    listing_ = open_memstream(&listingBuf_, &listingSize_);
    cp_out = listing_;
    node("0");
}

// cp_out is put back before the stream closes, so it never points at a closed stream. The buffer
// is freed last because fclose may still write to it. Benches that overlap must end in reverse
// order, or cp_out is restored to the wrong stream.
Bench::~Bench()
{
    cp_out = savedOut_;
    std::fclose(listing_);
    std::free(listingBuf_);
}

std::string Bench::listing()
{
    std::fflush(listing_);
    return std::string(listingBuf_ ? listingBuf_ : "", listingSize_);
}

GENinstance *Bench::R(const std::string &name, const std::string &a, const std::string &b,
                      double ohms)
{
    return add("Resistor", name, {a, b}, {{"resistance", testfe::real(ohms)}});
}

GENinstance *Bench::C(const std::string &name, const std::string &a, const std::string &b,
                      double farads)
{
    return add("Capacitor", name, {a, b}, {{"capacitance", testfe::real(farads)}});
}

GENinstance *Bench::L(const std::string &name, const std::string &a, const std::string &b,
                      double henries)
{
    return add("Inductor", name, {a, b}, {{"inductance", testfe::real(henries)}});
}

// CKTpName receives the addresses of local copies, so the caller's value and instance pointer stay
// unchanged.
int Bench::set(GENinstance *inst, const char *keyword, IFvalue value)
{
    return CKTpName(keyword, &value, ckt, inst->GENmodPtr->GENmodType, inst->GENname, &inst);
}

// The answer is read from rValue whatever the parameter's type, so the keyword should name a real
// one.
double Bench::ask(GENinstance *inst, const char *keyword)
{
    const IFdevice &d = DEVices[inst->GENmodPtr->GENmodType]->DEVpublic;
    const IFparm *p = findParm(d.instanceParms, *d.numInstanceParms, keyword);
    IFvalue v;
    v.rValue = std::nan("");
    if (!p || CKTask(ckt, inst, p->id, &v, nullptr) != 0) return std::nan("");
    return v.rValue;
}

JOB *Bench::job(const char *type)
{
    return analysis(type, type);
}

int Bench::setA(JOB *job, const char *keyword, IFvalue value)
{
    const IFanalysis &a = analInfo[job->JOBtype]->public_;
    const IFparm *p = findParm(a.analysisParms, a.numParms, keyword);
    return p ? CKTsetAnalPm(ckt, job, p->id, &value, nullptr) : ERR_BAD_PARAMETER;
}

// The parameter's base type picks the union member: a real keeps the value, while any other type
// gets it cut to an int, so 1.0 becomes 1 and 2.7 becomes 2.
int Bench::setA(JOB *job, const char *keyword, double value)
{
    const IFanalysis &a = analInfo[job->JOBtype]->public_;
    const IFparm *p = findParm(a.analysisParms, a.numParms, keyword);
    if (!p) return ERR_BAD_PARAMETER;
    int base = p->dataType & PARM_BASE_MASK;
    return setA(job, keyword,
                base == PARM_REAL ? testfe::real(value) : testfe::integer(static_cast<int>(value)));
}

int Bench::setAnode(JOB *job, const char *keyword, const std::string &nodeName)
{
    IFvalue v;
    v.nValue = node(nodeName);
    return setA(job, keyword, v);
}

// When several runs share a name the earliest is returned. The pointer leads into the recorder's
// vector, so a later run that adds a plot may invalidate it.
const Run *Bench::find(const std::string &runName) const
{
    for (const Run &r : runs())
        if (r.name == runName) return &r;
    return nullptr;
}

} // namespace simtest
