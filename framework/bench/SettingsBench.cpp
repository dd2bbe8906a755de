// settings-bench: loading and saving the settings store over the real file-backed registry, for a
// file of 10,000 and one of 100,000 values. Both must cost time in proportion to the file, so the
// ratio of the two loads is near 10 (it was near 100 when every lookup scanned the file). Then the
// save of a first run on such a file when another section follows the settings' own: its 30 or so
// new values go into the middle of the file, and must cost about what one changed value costs
// (the ratio was near 40 when every insert in the middle re-indexed the file).
#include "framework/Config.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path &path, int values, bool sectionAfter = false) {
    std::ofstream out(path, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Tarvo]\n";
    char line[64];
    for (int i = 0; i < values; i++) {
        std::snprintf(line, sizeof line, "\"Value%06d\"=dword:%08x\n", i, unsigned(i));
        out << line;
    }
    if (sectionAfter) out << "\n[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n\"Kept\"=dword:00000001\n";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// About as many as the program stores.
constexpr int kNewSettings = 30;

struct Timing {
    double load = 1e300, save = 1e300;
};

// One round: a fresh file, a load, one changed setting saved.
void measure(const fs::path &path, int values, Timing &best) {
    writeFile(path, values);
    auto start = std::chrono::steady_clock::now();
    {
        Config config;
        if (!config.load() || config.getCount() != values) {
            std::fprintf(stderr, "settings-bench: the store did not load %d values\n", values);
            std::exit(1);
        }
        double load = millisecondsSince(start);
        if (load < best.load) best.load = load;
        config.setInt("KeyLeft", 65);
        start = std::chrono::steady_clock::now();
        if (!config.save()) {
            std::fprintf(stderr, "settings-bench: the store could not be saved\n");
            std::exit(1);
        }
    }
    double save = millisecondsSince(start);
    if (save < best.save) best.save = save;
}

// The save of a first run's settings (new names) into a file of `values` values followed by
// another section.
double measureNewSettings(const fs::path &path, int values) {
    writeFile(path, values, true);
    Config config;
    if (!config.load()) std::exit(1);
    char name[32];
    for (int i = 0; i < kNewSettings; i++) {
        std::snprintf(name, sizeof name, "Setting%02d", i);
        config.setInt(name, i);
    }
    auto start = std::chrono::steady_clock::now();
    if (!config.save()) {
        std::fprintf(stderr, "settings-bench: the store could not be saved\n");
        std::exit(1);
    }
    return millisecondsSince(start);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/zd-settings-bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    fs::path dir = pattern, file = dir / "registry.reg";
    setenv("ZANDORIA_REGISTRY_FILE", file.c_str(), 1);

    Timing small, large;
    for (int round = 0; round < 5; round++) {
        measure(file, 10000, small);
        measure(file, 100000, large);
    }
    double inserts = 1e300;
    for (int round = 0; round < 3; round++) inserts = std::min(inserts, measureNewSettings(file, 100000));
    fs::remove_all(dir);
    std::printf(
        "settings-bench: values=100000 then another section, %d new settings save_ms=%.2f "
        "ratio_vs_one_change=%.2f\n",
        kNewSettings, inserts, inserts / large.save);
    std::printf("values=10000 load_ms=%.2f save_ms=%.2f\n", small.load, small.save);
    std::printf(
        "settings-bench: values=100000 load_ms=%.2f save_ms=%.2f ratio_vs_10000=%.2f save_ratio_vs_10000=%.2f\n",
        large.load, large.save, large.load / small.load, large.save / small.save);
    return 0;
}
