// Vector types: the names and abbreviations of the column types written
// into the raw data file and read back by the editor.
#include "ftetypes.h"

#include <strings.h>

namespace {

struct type {
    const char *t_name;
    const char *t_abbrev;
};

const type types[NUMTYPES] = {
    {"notype", nullptr},
    {"time", "S"},
    {"frequency", "Hz"},
    {"voltage", "V"},
    {"current", "A"},
    {"onoise-spectrum", "(V or A)^2/Hz"},
    {"onoise-integrated", "V or A"},
    {"inoise-spectrum", "(V or A)^2/Hz"},
    {"inoise-integrated", "V or A"},
    {"output-noise", nullptr},
    {"input-noise", nullptr},
    {"pole", nullptr},
    {"zero", nullptr},
    {"s-param", nullptr},
};

} // namespace

int notypes = 14;

const char *ft_typenames(int t)
{
    return (t >= 0 && t < NUMTYPES) ? types[t].t_name : nullptr;
}

const char *ft_typabbrev(int t)
{
    return (t >= 0 && t < NUMTYPES) ? types[t].t_abbrev : nullptr;
}

int ft_typnum(const char *name)
{
    if (!name) return 0;
    if (!strcasecmp(name, "none")) name = "notype";
    for (int i = 0; i < NUMTYPES; i++)
        if (types[i].t_name && !strcasecmp(name, types[i].t_name)) return i;
    return 0;
}
