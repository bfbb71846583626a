// Test fixture of the integration tests: a circuit record without devices
// whose state vectors are small arrays that the test fills by hand.
#pragma once

#include <gtest/gtest.h>

#include "testfe.h"

struct HandCircuit : ::testing::Test {
    CKTcircuit *ckt = nullptr;
    double states[8][4] = {}; // 8 vectors of 4 slots

    void SetUp() override
    {
        testfe::install();
        ASSERT_EQ(CKTinit(&ckt), 0); // abstol 1e-12, reltol 1e-3, chgtol 1e-14, trtol 7
        for (int i = 0; i < 8; i++)
            ckt->CKTstates[i] = states[i];
        constantSteps(1.0);
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; i++)
            ckt->CKTstates[i] = nullptr;
        CKTdestroy(ckt);
    }
    // The present step and every earlier one equal to h.
    void constantSteps(double h)
    {
        ckt->CKTdelta = h;
        for (double &d : ckt->CKTdeltaOld)
            d = h;
    }
};
