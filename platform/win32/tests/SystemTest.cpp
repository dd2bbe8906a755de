// Process services and message boxes of the SDL backend: neither needs a window or a display.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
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

// The counter against the process's own monotonic clock: each end of a real interval is read
// between two readings of that clock, so however long the thread is held up between the
// readings, the interval the counter and its frequency give lies between the inner and the outer
// span, within a percent. A counter in other units than its frequency says is off by factors.
TEST(Process, TheCounterAdvancesAtItsFrequencyAndSleepWaits) {
    using Clock = std::chrono::steady_clock;
    LARGE_INTEGER freq, again, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_GT(freq.QuadPart, 0);
    const Clock::time_point before = Clock::now();
    QueryPerformanceCounter(&a);
    const Clock::time_point started = Clock::now();
    Sleep(50);
    const Clock::time_point woken = Clock::now();
    QueryPerformanceCounter(&b);
    const Clock::time_point after = Clock::now();
    const double counted = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
    const double inner = std::chrono::duration<double>(woken - started).count();
    const double outer = std::chrono::duration<double>(after - before).count();
    EXPECT_GE(inner, 0.049) << "Sleep(50) returned early";
    EXPECT_GE(counted, inner * 0.99) << "counter " << b.QuadPart - a.QuadPart << " at " << freq.QuadPart << "/s";
    EXPECT_LE(counted, outer * 1.01) << "counter " << b.QuadPart - a.QuadPart << " at " << freq.QuadPart << "/s";
    // The frequency is constant.
    ASSERT_TRUE(QueryPerformanceFrequency(&again));
    EXPECT_EQ(again.QuadPart, freq.QuadPart);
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
