// What a test needs of the machine it runs on: a GL driver through EGL, an X server, a tool. Run
// by a person, a test whose need is not met skips, with the reason; under ./dev test, which sets
// ZANDORIA_REQUIRE_ALL=1 because every test must run there, it fails saying what is missing, so
// a machine without a working driver or tool cannot pass the suite by skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zd::test {

inline bool everyTestRequired() {
    const char *setting = std::getenv("ZANDORIA_REQUIRE_ALL");
    return setting && std::strcmp(setting, "1") == 0;
}

}  // namespace zd::test

// In a test body or a fixture's SetUp: ends it, as a failure under ./dev test, else as a skip.
#define ZD_MACHINE_LACKS(what)                                                                             \
    do {                                                                                                   \
        if (::zd::test::everyTestRequired()) {                                                             \
            GTEST_FAIL() << "this machine lacks " << what << " (ZANDORIA_REQUIRE_ALL=1: every test runs)"; \
        } else {                                                                                           \
            GTEST_SKIP() << "this machine lacks " << what;                                                 \
        }                                                                                                  \
    } while (0)
