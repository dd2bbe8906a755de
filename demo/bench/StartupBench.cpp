// startup-bench: the time from exec to the first present of the real program, with an empty shader
// cache (cold) and with the cache its cold run filled (warm), against startup-raw, the same
// start-up in bare OpenGL (its baseline, built here). Rounds interleave the three so the shared
// machine's noise falls on all alike; the best of each is compared.
//   startup-bench: raw_ms=... cold_ms=... warm_ms=... cold_vs_raw=X warm_vs_raw=Y
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "DemoStages.h"

namespace {

namespace fs = std::filesystem;
using zd::d3d10::CompiledShader;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "startup-bench: %s\n", what.c_str());
    std::exit(1);
}

// One stage of a .shd file in the GLSL our compiler makes of it, with the names startup-raw
// binds: its constant array and its sampler uniform.
void translate(const fs::path &shd, const char *marker, const char *profile, const fs::path &out) {
    CompiledShader shader;
    std::string errors;
    if (!demo_bench::compileStage(shd.string(), marker, profile, shader, errors)) fail(errors);
    std::ofstream(out.string() + ".glsl") << shader.glsl;
    std::ofstream meta(out.string() + ".meta");
    if (!shader.constantBlocks.empty()) meta << "block " << shader.constantBlocks[0].uniformName << "\n";
    if (!shader.textures.empty()) meta << "sampler " << shader.textures[0].uniformName << "\n";
}

// Runs a program with extra environment variables to its end; the milliseconds it took.
double run(const std::vector<std::string> &argv, const std::vector<std::string> &env, const fs::path &log) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
        FILE *out = std::freopen(log.c_str(), "w", stdout);
        if (out) dup2(fileno(out), 2);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(argv[0] + " failed: see " + log.string());
    return ms;
}

}  // namespace

int main() {
    const fs::path runFolder = ZD_RUN_FOLDER, raw = ZD_STARTUP_RAW;
    char pattern[] = "/tmp/zd-startup-bench.XXXXXX";
    if (!mkdtemp(pattern)) fail("cannot make a folder");
    const fs::path work = pattern;
    translate(runFolder / "compress.shd", "[Vertex shader]", "vs_4_1", work / "compress.vs");
    translate(runFolder / "compress.shd", "[Fragment shader]", "ps_4_1", work / "compress.ps");
    translate(runFolder / "viewTex.shd", "[Vertex shader]", "vs_4_1", work / "view.vs");
    translate(runFolder / "viewTex.shd", "[Fragment shader]", "ps_4_1", work / "view.ps");

    const std::string registry = "ZANDORIA_REGISTRY_FILE=" + (work / "registry.reg").string();
    const std::string exitAfter = "ZANDORIA_EXIT_AFTER_PRESENTS=1";
    double best[3] = {1e300, 1e300, 1e300};
    for (int round = 0; round < 7; ++round) {
        const fs::path cache = work / ("cache" + std::to_string(round));
        const std::string cacheSetting = "ZANDORIA_SHADER_CACHE=" + cache.string();
        const double times[3] = {
            run({raw.string(), (runFolder / "Image.jpg").string(), work.string()}, {}, work / "raw.log"),
            run({(runFolder / "zandoria").string()}, {registry, exitAfter, cacheSetting}, work / "cold.log"),
            run({(runFolder / "zandoria").string()}, {registry, exitAfter, cacheSetting}, work / "warm.log"),
        };
        for (int i = 0; i < 3; ++i)
            if (times[i] < best[i]) best[i] = times[i];
    }
    fs::remove_all(work);
    std::printf("startup-bench: raw_ms=%.1f cold_ms=%.1f warm_ms=%.1f cold_vs_raw=%.2f warm_vs_raw=%.2f\n", best[0],
                best[1], best[2], best[1] / best[0], best[2] / best[0]);
    return 0;
}
