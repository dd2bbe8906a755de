// A device made by a thread bound to one processor, as the application binds its main thread:
// the driver sees every processor the process started with (llvmpipe counts the processors of
// its first caller once per process and starts one rasteriser thread per processor, which take
// their creator's binding), and the creating thread keeps its own binding. Each case runs in a
// process of its own, since the driver counts only once.
#include "GlTestSupport.h"

#include <SDL.h>

#include <dirent.h>
#include <dxgi.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

namespace zd::test {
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

// A process started on one processor (taskset -c 0) has nothing to spread over. Where the system
// lets it, the case runs again in a process started on two, as it would on a machine of two, and
// true is returned; on a machine of one processor the checks hold with that one as "every
// processor".
bool ranAgainOnTwoProcessors(const cpu_set_t &all) {
    if (CPU_COUNT(&all) >= 2) return false;
    cpu_set_t two = all;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (int cpu = 0; cpu < CPU_SETSIZE && cpu < online && CPU_COUNT(&two) < 2; cpu++) CPU_SET(cpu, &two);
    cpu_set_t granted;
    if (CPU_COUNT(&two) < 2 || sched_setaffinity(0, sizeof two, &two) != 0 ||
        sched_getaffinity(0, sizeof granted, &granted) != 0 || CPU_COUNT(&granted) < 2) {
        sched_setaffinity(0, sizeof all, &all);
        return false;
    }
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "d3d10_gl_test", filter.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    sched_setaffinity(0, sizeof all, &all);
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the case failed in a process started on two processors (its output is above)";
    return true;
}

// Binds the thread to its first processor, runs `before` (what happens ahead of the device),
// makes the device and checks where its new threads may run.
void expectWorkersOnEveryProcessor(const std::function<void()> &before) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (ranAgainOnTwoProcessors(all)) return;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    cpu_set_t first;
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &first);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    const std::vector<int> existing = threadIds();

    before();
    ID3D10Device1 *device = nullptr;
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                 D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
              S_OK);

    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_TRUE(CPU_EQUAL(&own, &first)) << "the creating thread lost its binding";
    int newThreads = 0, bound = 0;
    for (int id : threadIds()) {
        if (std::find(existing.begin(), existing.end(), id) != existing.end()) continue;
        ++newThreads;
        cpu_set_t mask;
        // A thread may be let run wider (the driver's shader-cache queue asks for the whole
        // machine), never narrower.
        cpu_set_t reach;
        if (sched_getaffinity(id, sizeof mask, &mask) == 0 && (CPU_AND(&reach, &mask, &all), !CPU_EQUAL(&reach, &all)))
            ++bound;
    }
    // One worker per processor, as the driver makes without the binding (at least a few).
    EXPECT_GE(newThreads, std::min(CPU_COUNT(&all), 4)) << "the driver saw one processor";
    EXPECT_EQ(bound, 0) << bound << " of " << newThreads << " new threads cannot run on every processor of the process";

    device->Release();
    sched_setaffinity(0, sizeof all, &all);
}

}  // namespace

TEST(GlDeviceAffinity, ADeviceMadeOnABoundThreadRasterisesOnEveryProcessor) {
    expectWorkersOnEveryProcessor([] {});
}

// Device creation makes the factory first, then the window (an OpenGL window of the window
// layer, whose creation would start the driver), then the device.
TEST(GlDeviceAffinity, AWindowMadeAfterTheFactoryDoesNotStartTheDriverOnOneProcessor) {
    IDXGIFactory *factory = nullptr;
    SDL_Window *window = nullptr;
    expectWorkersOnEveryProcessor([&] {
        ASSERT_EQ(CreateDXGIFactory(IID_PPV_ARGS(&factory)), S_OK);
        window = SDL_CreateWindow("app", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    });
    if (window) SDL_DestroyWindow(window);
    if (factory) factory->Release();
}

}  // namespace zd::test
