// For the tests of saves: puts a link, or a file of its own, at the
// temporary name a save really uses, in the instant between the save's
// check of that name and its move (through the save routine's test seam).
#pragma once

#include "plat_kernel_testing.h"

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
        sfile_SetMoveSeamForTests(&plant, this);
    }
    ~Planter() { sfile_SetMoveSeamForTests(nullptr, nullptr); }
    Planter(const Planter &) = delete;
    Planter &operator=(const Planter &) = delete;

    int planted = 0;
    std::string at; // the last name planted at

private:
    static void plant(const std::string &temp, const std::string &, void *context)
    {
        auto *p = static_cast<Planter *>(context);
        if (p->planted >= p->times_) return;
        p->planted++;
        p->at = temp;
        unlink(temp.c_str());
        if (p->link_)
            (void)!symlink(p->elsewhere_.c_str(), temp.c_str());
        else
            std::ofstream(temp, std::ios::binary) << "planted";
    }
    bool link_;
    int times_;
    std::string elsewhere_;
};
