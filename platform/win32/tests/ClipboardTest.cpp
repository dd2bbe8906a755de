// The clipboard of the SDL backend: text reaches SDL's clipboard (which needs SDL video, here the
// off-screen driver) and the global memory block passes to the clipboard.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Clipboard, TextReachesSdlAndTheBlockBelongsToTheClipboard) {
    const char text[] = "camPos = vec3(0.0f, 0.0f, -1.0f);\r\n";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // open already
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof text);
    ASSERT_NE(nullptr, block);
    void *p = GlobalLock(block);
    ASSERT_NE(nullptr, p);
    std::memcpy(p, text, sizeof text);
    GlobalUnlock(block);
    EXPECT_EQ(block, SetClipboardData(CF_TEXT, block));
    EXPECT_TRUE(CloseClipboard());
    char *got = SDL_GetClipboardText();
    EXPECT_STREQ(text, got);
    SDL_free(got);
    EXPECT_EQ(nullptr, GlobalLock(block));                 // handed over: no longer the caller's
    EXPECT_EQ(nullptr, SetClipboardData(CF_TEXT, block));  // and not with the clipboard closed
    EXPECT_FALSE(CloseClipboard());
}

}  // namespace
