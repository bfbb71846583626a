// Scratch folders of the tests: the running GoogleTest test's name for a
// folder's name, apart so that fuzz targets link without GoogleTest.
#include "scratch.h"

#include <gtest/gtest.h>

std::string RunningTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "notest";
    return std::string(info->test_suite_name()) + "_" + info->name();
}
