// compileHlsl: profile check, HLSL to SPIR-V, SPIR-V to the device's GLSL and reflection. glslang's
// HLSL front end crashes on some malformed sources (a pixel shader compiled with a vertex profile
// is enough), so the work runs in a forked child and only its serialised result comes back: a
// crash or a hang there becomes an error text here, never the end of the program (Quirks.h:
// kHlslFrontEndCrashesOnSomeSources).
#include "HlslCompiler.h"

#include "Quirks.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zd::d3d10 {
namespace {

// Longer than any real shader takes, even under a memory checker.
constexpr int kChildTimeoutMs = 120000;

bool writeAll(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until the child closes its end or the deadline passes; false on timeout.
bool readUntilClosed(int fd, std::string &bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        bytes.append(buffer, size_t(n));
    }
}

// The child's answer: one byte (1 compiled, 0 failed), then the serialised record or the errors.
[[noreturn]] void runChild(const HlslSource &source, int fd) {
    CompiledShader shader;
    std::string errors;
    const char ok = compileHlslInProcess(source, shader, errors) ? 1 : 0;
    bool written = writeAll(fd, &ok, 1);
    if (ok) {
        const std::vector<uint8_t> bytes = serializeCompiledShader(shader);
        written = written && writeAll(fd, bytes.data(), bytes.size());
    } else {
        written = written && writeAll(fd, errors.data(), errors.size());
    }
    _exit(written ? 0 : 1);
}

}  // namespace

bool compileHlslInProcess(const HlslSource &source, CompiledShader &out, std::string &errors) {
    errors.clear();
    const std::string where = messagePrefix(source.fileName);
    try {
        ShaderStage stage;
        if (!stageFromProfile(source.profile, stage)) {
            errors = where + "error: unsupported shader profile '" +
                     std::string(source.profile ? source.profile : "") + "'\n";
            return false;
        }
        std::vector<uint32_t> spirv;
        if (!hlslToSpirv(source, stage, spirv, errors)) return false;
        CompiledShader shader;
        std::string backEndErrors;
        if (!spirvToShader(stage, std::move(spirv), shader, backEndErrors)) {
            errors = where + backEndErrors;
            return false;
        }
        out = std::move(shader);
        return true;
    } catch (const std::exception &e) {
        errors = where + "error: the shader cannot be translated: " + e.what() + "\n";
    } catch (...) {
        errors = where + "error: the shader cannot be translated\n";
    }
    return false;
}

bool compileHlsl(const HlslSource &source, CompiledShader &out, std::string &errors) {
    if (!quirks::kHlslFrontEndCrashesOnSomeSources) return compileHlslInProcess(source, out, errors);
    errors.clear();
    const std::string where = messagePrefix(source.fileName);
    warmUpCompiler();
    int fds[2];
    if (pipe(fds) != 0) {
        errors = where + "error: cannot start the compiler: " + std::strerror(errno) + "\n";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        errors = where + "error: cannot start the compiler: " + std::strerror(errno) + "\n";
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        runChild(source, fds[1]);
    }
    close(fds[1]);
    std::string reply;
    const bool finished = readUntilClosed(fds[0], reply);
    close(fds[0]);
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool exitedCleanly = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exitedCleanly || reply.empty()) {
        if (!finished)
            errors = where + "error: the compiler did not finish within " +
                     std::to_string(kChildTimeoutMs / 1000) + " seconds\n";
        else if (WIFSIGNALED(status))
            errors = where + "error: the compiler failed on this source (signal " +
                     std::to_string(WTERMSIG(status)) + ")\n";
        else
            errors = where + "error: the compiler failed on this source\n";
        return false;
    }
    if (reply[0] != 1) {
        errors = reply.substr(1);
        return false;
    }
    if (!parseCompiledShader(reply.data() + 1, reply.size() - 1, out)) {
        errors = where + "error: the compiler returned an unreadable result\n";
        return false;
    }
    return true;
}

}  // namespace zd::d3d10
