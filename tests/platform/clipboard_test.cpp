// Clipboard: opening rules, formats set and read back, owned data freed when
// the clipboard is emptied or a format is replaced, metafile pictures, packed
// bitmaps checked against their blocks.
#include <gtest/gtest.h>

#include "plat_kernel.h"
#include "win_services.h"

#include <cstring>

namespace {

HGLOBAL textBlock(const char *s)
{
    HGLOBAL h = GlobalAlloc(GHND, DWORD(strlen(s) + 1));
    strcpy((char *)GlobalLock(h), s);
    GlobalUnlock(h);
    return h;
}

} // namespace

TEST(Clipboard, OpenOnceAndOnlyWhenOpen)
{
    HGLOBAL refused = textBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr) << "closed";
    GlobalFree(refused); // still the caller's
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
}

TEST(Clipboard, FormatsSetReadAndFreed)
{
    size_t before = gmem_LiveCount();
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = textBlock("hello");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), (HANDLE)text);
    HGLOBAL dib = GlobalAlloc(GHND, 40);
    SetClipboardData(CF_DIB, dib);
    // A metafile picture owns its metafile.
    HGLOBAL mfBits = GlobalAlloc(GHND, 24);
    HGLOBAL pict = GlobalAlloc(GHND, sizeof(METAFILEPICT));
    auto *mfp = (METAFILEPICT *)GlobalLock(pict);
    *mfp = METAFILEPICT{MM_ISOTROPIC, 960, 480, SetMetaFileBits(mfBits)};
    GlobalUnlock(pict);
    SetClipboardData(CF_METAFILEPICT, pict);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT)); // offered from CF_TEXT
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));  // offered from CF_DIB
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "reading needs the clipboard open";

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_STREQ((const char *)GlobalLock((HGLOBAL)GetClipboardData(CF_TEXT)), "hello");
    GlobalUnlock(text);
    EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), (UINT)CF_DIB);
    EXPECT_EQ(EnumClipboardFormats(CF_METAFILEPICT), 0u);
    // Replacing a format frees the old data.
    SetClipboardData(CF_TEXT, textBlock("again"));
    EXPECT_EQ(GlobalSize(text), 0u);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(gmem_LiveCount(), before) << "empty frees every block, the metafile's too";
}

TEST(Clipboard, APackedBitmapLargerThanItsBlockIsNotRead)
{
    // A header of a 100 x 1000 bitmap of 32 bits in a block of 40 + 400
    // bytes: only the whole bitmap is made into a bitmap.
    for (DWORD size : {440u, 40u + 400u * 1000u}) {
        HGLOBAL dib = GlobalAlloc(GHND, size);
        *(BITMAPINFOHEADER *)GlobalLock(dib) =
            BITMAPINFOHEADER{40, 100, 1000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        GlobalUnlock(dib);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_DIB, dib);
        EXPECT_EQ(GetClipboardData(CF_BITMAP) != nullptr, size > 440u) << size;
        EmptyClipboard();
        CloseClipboard();
    }
}

TEST(Clipboard, RegisteredFormatNames)
{
    UINT a = RegisterClipboardFormat("Circuit Items");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("circuit items"), a);
    char buf[8];
    EXPECT_EQ(GetClipboardFormatName(a, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Circuit");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, buf, sizeof buf), 0);
}
