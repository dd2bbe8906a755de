// The processors the process may run on as the program is loaded: before the application binds
// its main thread to one of them (Quirks.h: kDriverSizesWorkersFromFirstCaller). The GL driver is
// started with them, and the compiler's child runs on them.
#pragma once

#include <sched.h>

namespace zd::d3d10 {

struct StartupProcessors {
    cpu_set_t set;
    bool known;
    StartupProcessors() {
        CPU_ZERO(&set);
        known = sched_getaffinity(0, sizeof set, &set) == 0;
    }
};
// Read during static initialisation, so before main and before any binding.
inline const StartupProcessors startupProcessors;

}  // namespace zd::d3d10
