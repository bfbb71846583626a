// For the tests of saves: puts a link, or a file of its own, at the
// temporary name a save really uses, in the instant between the save's
// check of that name and its move (through the move's slot of the layer's
// table of calls that tests replace).
#pragma once

#include "plat_faults.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

// Plants at the first `times` moves while it lives: a link to elsewhere, or
// a regular file holding "planted".
class Planter {
public:
    Planter(bool link, int times, std::string elsewhere)
        : link_(link), times_(times), elsewhere_(std::move(elsewhere))
    {
        active = this;
        PlatFaults.renameat2 = &plantThenMove;
    }
    ~Planter()
    {
        PlatFaults.renameat2 = ::renameat2;
        active = nullptr;
    }
    Planter(const Planter &) = delete;
    Planter &operator=(const Planter &) = delete;

    int planted = 0;
    std::string at; // the last name planted at

private:
    static inline Planter *active = nullptr;
    static int plantThenMove(int fromDir, const char *from, int toDir, const char *to,
                             unsigned flags)
    {
        Planter *p = active;
        if (p && p->planted < p->times_) {
            p->planted++;
            p->at = from;
            unlink(from);
            if (p->link_)
                (void)!symlink(p->elsewhere_.c_str(), from);
            else
                std::ofstream(from, std::ios::binary) << "planted";
        }
        return ::renameat2(fromDir, from, toDir, to, flags);
    }
    bool link_;
    int times_;
    std::string elsewhere_;
};
