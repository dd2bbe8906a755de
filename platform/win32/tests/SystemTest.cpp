// Process services and message boxes of the SDL backend: neither needs a window or a display.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Process, ModulePathIsTheExecutableAndTruncatesSafely) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(path));
    EXPECT_EQ('/', path[0]);
    EXPECT_NE(nullptr, std::strstr(path, "zd_win32_sdl_test"));

    char small[5];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(5u, GetModuleFileNameA(nullptr, small, 5));
    EXPECT_EQ(0, small[4]);
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(Process, CounterRunsInNanosecondsAndSleepWaits) {
    LARGE_INTEGER freq, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(1000000000, freq.QuadPart);
    QueryPerformanceCounter(&a);
    Sleep(20);
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart - a.QuadPart, 20000000);
}

TEST(Process, AffinityReturnsThePreviousMask) {
    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), 1);
    ASSERT_NE(0u, previous);
    EXPECT_EQ(1u, SetThreadAffinityMask(GetCurrentThread(), previous));
    EXPECT_EQ(0u, SetThreadAffinityMask(GetCurrentThread(), 0));
}

TEST(MessageBox, HeadlessWritesToStderrAndReturnsAtOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, "Couldn't save screenshot", "Error", MB_ICONERROR));
    EXPECT_EQ("Error: Couldn't save screenshot\n", ::testing::internal::GetCapturedStderr());
}

}  // namespace
