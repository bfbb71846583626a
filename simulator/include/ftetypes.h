// Vector types: names and abbreviations of the column types of the raw
// data file; shared by the simulator's writer and the editor's reader.
#pragma once

constexpr int NUMTYPES = 128;
extern int notypes;
const char *ft_typenames(int t);
const char *ft_typabbrev(int t);
int ft_typnum(const char *name);
