// Model domain checks of the semiconductor devices: a model whose values would
// leave a formula without a finite value is refused with one clear text.
#include "devsup.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "frontend.h"
#include "simutil.h"

namespace {

std::string number(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

DEVrefusal refuse(const char *kind, IFuid name, const std::string &reason)
{
    return {ERR_PARAMETER_VALUE, std::string(kind) + " " + (name ? name : "(null)") + ": " +
                                     reason + "; " + kind + " refused"};
}

DEVrefusal check(const char *kind, IFuid name, std::initializer_list<DEVmodRule> rules)
{
    for (const DEVmodRule &r : rules) {
        if (r.ok && std::isfinite(r.value)) continue;
        if (std::isnan(r.bound))
            return refuse(kind, name,
                          std::string(r.keyword) + " = " + number(r.value) + " must " + r.need);
        // Numbers alike to 15 digits are one number typed (the last bits
        // of its reading aside): they read alike, as the netlist has them.
        NUMapart t = numbersApart(r.value, r.bound, 15);
        return refuse(kind, name,
                      std::string(r.keyword) + " = " + t.first + " must " + r.need + " " +
                          t.second);
    }
    return {};
}

} // namespace

DEVrefusal DEVcheckModel(const GENmodel *model, std::initializer_list<DEVmodRule> rules)
{
    return check("model", model->GENmodName, rules);
}

DEVrefusal DEVcheckInstance(const GENinstance *inst, std::initializer_list<DEVmodRule> rules)
{
    return check("instance", inst->GENname, rules);
}

DEVrefusal DEVrefuse(const GENmodel *model, const char *reason)
{
    return refuse("model", model->GENmodName, reason);
}

DEVmodRule DEVtemperatureRule(const char *keyword, double kelvin, bool given)
{
    constexpr double ABSOLUTE_ZERO = -273.15; // degrees Celsius
    const double celsius = kelvin - 273.15;
    return {keyword, celsius, !given || celsius > ABSOLUTE_ZERO, "lie above", ABSOLUTE_ZERO};
}

DEVrefusal DEVcheckTempArea(const GENinstance *inst, double kelvin, double area)
{
    return DEVcheckInstance(
        inst, {DEVtemperatureRule("temp", kelvin), {"area", area, area > 0, "be positive"}});
}

int DEVrefuseModel(const DEVrefusal &refusal)
{
    if (refusal.code) {
        // The text may hold a '%' of a name; it goes out as the one argument.
        IFuid text[1] = {const_cast<char *>(refusal.text.c_str())};
        SPfrontEnd->IFerror(SEVERITY_FATAL, "%s", text);
    }
    return refusal.code;
}

int DEVrefuseTnom(GENmodel *model, double kelvin)
{
    if (!model->GENinstances) return 0;
    return DEVrefuseModel(DEVcheckModel(model, {DEVtemperatureRule("tnom", kelvin)}));
}

int DEVsetupCheck(GENmodel *model, DEVrefusal (*check)(GENmodel *model))
{
    return model->GENinstances ? DEVrefuseModel(check(model)) : 0;
}
