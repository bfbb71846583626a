// Shared fixture of the tests of kernel services, pictures, controls and
// dialogs: a fresh headless layer for each test, memory contexts, pixel
// comparison and temporary files.
#pragma once

#include <gtest/gtest.h>

#include "plat.h"
#include "scratch.h"
#include "win_services.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        plat_clock_virtual(1000, 0);
        // WIN.INI and friends come from a configuration directory of our own.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        plat_set_modal_hook(nullptr);
        plat_shutdown();
    }

    std::string path(const char *name) const { return (dir_ / name).string(); }

    // A modal hook that runs the given steps, one each time a dialog waits.
    static void script(std::vector<std::function<void(HWND)>> steps)
    {
        auto shared = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(steps));
        auto at = std::make_shared<size_t>(0);
        plat_set_modal_hook([shared, at](HWND w) {
            if (*at < shared->size()) (*shared)[(*at)++](w);
        });
    }

    // A memory context with a white bitmap of the given size selected.
    HDC memoryDc(int w, int h)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(w, h, 1, 32, nullptr);
        SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return dc;
    }
    static std::vector<COLORREF> pixels(HDC dc, int w, int h)
    {
        std::vector<COLORREF> px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px.push_back(GetPixel(dc, x, y));
        return px;
    }
    static int differing(const std::vector<COLORREF> &a, const std::vector<COLORREF> &b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i++)
            n += a[i] != b[i];
        return n + (int)(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }

private:
    // The test's files, removed with the fixture however the test ends.
    ScratchDir scratch_{"svc_" + RunningTestName()};
    std::filesystem::path dir_ = scratch_.path();
};
