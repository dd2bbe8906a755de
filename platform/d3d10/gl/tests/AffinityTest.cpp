// A device made by a thread bound to one processor: the driver's worker threads get every
// processor the process started with, and the creating thread keeps its own binding.
#include "GlTestSupport.h"

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace zd::d3d10::test {
namespace {

std::vector<int> threadIds() {
    std::vector<int> ids;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *e = readdir(dir))
            if (e->d_name[0] != '.') ids.push_back(std::atoi(e->d_name));
        closedir(dir);
    }
    return ids;
}

}  // namespace

TEST(GlDeviceAffinity, WorkersOfADeviceMadeOnABoundThreadUseEveryProcessor) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor: nothing to spread over";
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    cpu_set_t first;
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &first);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    const std::vector<int> before = threadIds();

    ID3D10Device1 *device = nullptr;
    HRESULT hr = D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                    D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device);
    ASSERT_EQ(hr, S_OK);

    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_TRUE(CPU_EQUAL(&own, &first)) << "the creating thread lost its binding";

    int newThreads = 0, bound = 0;
    for (int id : threadIds()) {
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        ++newThreads;
        cpu_set_t mask;
        if (sched_getaffinity(id, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) < 2) ++bound;
    }
    EXPECT_GT(newThreads, 0) << "the driver started no threads";
    EXPECT_EQ(bound, 0) << bound << " of " << newThreads << " new threads run on one processor";

    device->Release();
    sched_setaffinity(0, sizeof all, &all);
}

}  // namespace zd::d3d10::test
