// Handles kept in 16-bit fields: every handle the layer gives fits in a
// window word and is valid when read back from one, through ten thousand
// allocate and free cycles of global blocks and metafiles.
#include "services_fixture.h"

#include "plat_kernel.h"
#include "win_services.h"

#include <cstring>

namespace {

LRESULT CALLBACK plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(w, m, wp, lp);
}

class Handles : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        wc.cbWndExtra = 4; // two words: a block and a metafile
        wc.hInstance = plat_instance();
        wc.lpszClassName = "WordKeeper";
        ASSERT_TRUE(RegisterClass(&wc));
        w = CreateWindow("WordKeeper", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         plat_instance(), nullptr);
        ASSERT_NE(w, nullptr);
    }
    HWND w = nullptr;
};

} // namespace

TEST_F(Handles, GlobalBlocksAndMetafilesComeBackFromWindowWords)
{
    HDC dc = memoryDc(8, 8);
    size_t live = gmem_LiveCount();
    for (int i = 0; i < 10000; i++) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 16 + i % 64);
        ASSERT_NE(g, nullptr);
        ASSERT_LE((UINT_PTR)g, 0xFFFFu) << "cycle " << i;
        auto *p = (unsigned char *)GlobalLock(g);
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0xFF, 16);
        GlobalUnlock(g);
        SetWindowWord(w, 0, (UINT_PTR)g);

        HDC rec = CreateMetaFile(nullptr);
        MoveTo(rec, 0, 0);
        LineTo(rec, i % 100, 10);
        HMETAFILE mf = CloseMetaFile(rec);
        ASSERT_NE(mf, nullptr);
        ASSERT_LE((UINT_PTR)mf, 0xFFFFu) << "cycle " << i;
        SetWindowWord(w, 2, (UINT_PTR)mf);

        auto g2 = (HGLOBAL)(UINT_PTR)GetWindowWord(w, 0);
        auto mf2 = (HMETAFILE)(UINT_PTR)GetWindowWord(w, 2);
        ASSERT_EQ(g2, g);
        ASSERT_EQ(mf2, mf);
        p = (unsigned char *)GlobalLock(g2);
        ASSERT_NE(p, nullptr) << "cycle " << i;
        EXPECT_EQ(p[15], i & 0xFF);
        GlobalUnlock(g2);
        HGLOBAL bits = GetMetaFileBits(mf2); // the metafile's own block, handed over
        ASSERT_NE(bits, nullptr) << "cycle " << i;
        EXPECT_GT(GlobalSize(bits), 18u);
        mf2 = SetMetaFileBits(bits);
        ASSERT_NE(mf2, nullptr);
        EXPECT_TRUE(PlayMetaFile(dc, mf2));

        EXPECT_TRUE(DeleteMetaFile(mf2));
        EXPECT_EQ(GlobalFree(g2), nullptr);
        // Freed handles are stale: they reach nothing until every other
        // value has been given out.
        EXPECT_EQ(GlobalLock(g2), nullptr);
        EXPECT_EQ(GlobalSize((HGLOBAL)mf2), 0u);
    }
    EXPECT_EQ(gmem_LiveCount(), live);
}

TEST_F(Handles, EveryKindOfHandleFitsInAWord)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HMENU menu = CreateMenu();
    HCURSOR cursor = LoadCursor(nullptr, IDC_ARROW);
    for (UINT_PTR h :
         {(UINT_PTR)w, (UINT_PTR)screen, (UINT_PTR)mem, (UINT_PTR)bmp, (UINT_PTR)pen,
          (UINT_PTR)brush, (UINT_PTR)menu, (UINT_PTR)cursor, (UINT_PTR)plat_instance()}) {
        EXPECT_NE(h, 0u);
        EXPECT_LE(h, 0xFFFFu);
    }
    DestroyMenu(menu);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
