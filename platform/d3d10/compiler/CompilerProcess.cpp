// The compiler child and its protocol. Requests and replies are length-prefixed records on a
// socket pair (send with MSG_NOSIGNAL: a child that died must not take us down with SIGPIPE).
// The child runs on every processor the process started with (the main thread may have been bound
// to one by then), with its address space limited so a source whose macros explode fails with a
// message instead of taking the machine's memory.
#include "CompilerProcess.h"
#include "StartupProcessors.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zd::d3d10 {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// ---- Byte records ----

void putU32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}
void putText(std::string &out, const char *text, size_t length) {
    putU32(out, uint32_t(length));
    out.append(text ? text : "", text ? length : 0);
}
void putText(std::string &out, const std::string &s) { putText(out, s.data(), s.size()); }

struct Reader {
    const std::string &in;
    size_t pos = 0;
    bool ok = true;
    uint32_t u32() {
        if (in.size() - pos < 4) return ok = false, 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[pos + i])) << (8 * i);
        pos += 4;
        return v;
    }
    std::string text() {
        uint32_t n = u32();
        if (!ok || in.size() - pos < n) return ok = false, std::string();
        std::string s = in.substr(pos, n);
        pos += n;
        return s;
    }
};

// A source and the strings it points to, owned, as the child rebuilds it from a request.
struct OwnedSource {
    std::string text, fileName, entryPoint, profile;
    bool hasText = false, hasFileName = false, hasEntry = false, hasProfile = false;
    HlslSource source;
};

std::string encodeRequest(const HlslSource &s) {
    std::string out;
    const char *fields[] = {s.text, s.fileName, s.entryPoint, s.profile};
    const size_t lengths[] = {s.length, s.fileName ? std::strlen(s.fileName) : 0,
                              s.entryPoint ? std::strlen(s.entryPoint) : 0, s.profile ? std::strlen(s.profile) : 0};
    uint32_t present = 0;
    for (int i = 0; i < 4; ++i)
        if (fields[i]) present |= 1u << i;
    putU32(out, present | (s.rowMajor ? 16u : 0u));
    for (int i = 0; i < 4; ++i) putText(out, fields[i], lengths[i]);
    putU32(out, uint32_t(s.defines.size()));
    for (const auto &d : s.defines) {
        putText(out, d.first);
        putText(out, d.second);
    }
    return out;
}

bool decodeRequest(const std::string &in, OwnedSource &o) {
    Reader r{in};
    uint32_t flags = r.u32();
    o.text = r.text();
    o.fileName = r.text();
    o.entryPoint = r.text();
    o.profile = r.text();
    uint32_t defines = r.u32();
    for (uint32_t i = 0; r.ok && i < defines; ++i) {
        std::string name = r.text(), value = r.text();
        o.source.defines.emplace_back(std::move(name), std::move(value));
    }
    if (!r.ok) return false;
    o.source.text = (flags & 1) ? o.text.data() : nullptr;
    o.source.length = o.text.size();
    o.source.fileName = (flags & 2) ? o.fileName.c_str() : nullptr;
    o.source.entryPoint = (flags & 4) ? o.entryPoint.c_str() : nullptr;
    o.source.profile = (flags & 8) ? o.profile.c_str() : nullptr;
    o.source.rowMajor = (flags & 16) != 0;
    return true;
}

// ---- Descriptor I/O ----

bool sendAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads exactly `size` bytes. A deadline of Clock::time_point::max() waits without end (the
// child, waiting for its next request); false on end of file, error or timeout.
bool receiveExact(int fd, size_t size, std::string &out, Clock::time_point deadline, bool &timedOut) {
    out.resize(size);
    size_t done = 0;
    timedOut = false;
    while (done < size) {
        int wait = -1;
        if (deadline != Clock::time_point::max()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return timedOut = true, false;
            wait = int(left);
        }
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return timedOut = true, false;
        if (ready < 0) return false;
        ssize_t n = recv(fd, out.data() + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool receiveRecord(int fd, std::string &out, Clock::time_point deadline, bool &timedOut) {
    std::string header;
    if (!receiveExact(fd, 4, header, deadline, timedOut)) return false;
    Reader r{header};
    return receiveExact(fd, r.u32(), out, deadline, timedOut);
}

std::string record(const std::string &payload) {
    std::string out;
    putU32(out, uint32_t(payload.size()));
    return out + payload;
}

// ---- The child ----

long long currentAddressSpace() {
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages = 0;
    if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
    std::fclose(f);
    return pages * sysconf(_SC_PAGESIZE);
}

void limitChild() {
    // The child has no use once the program is gone.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (startupProcessors.known) sched_setaffinity(0, sizeof startupProcessors.set, &startupProcessors.set);
    // Sanitizers reserve terabytes of shadow memory up front: no address-space limit fits beside it.
    if (!kSanitized) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(currentAddressSpace() + kCompilerMemoryLimitBytes);
        setrlimit(RLIMIT_AS, &limit);
    }
}

// The reply: one byte (1 compiled, 0 failed), then for a compile the warnings as a text and the
// serialised record, or for a failure the errors.
std::string compileRequest(const std::string &request) {
    OwnedSource owned;
    if (!decodeRequest(request, owned)) return std::string(1, '\0') + "error: unreadable compile request\n";
    CompiledShader shader;
    std::string messages;
    if (!compileHlslInProcess(owned.source, shader, messages)) return std::string(1, '\0') + messages;
    const std::vector<uint8_t> bytes = serializeCompiledShader(shader);
    std::string reply(1, '\1');
    putText(reply, messages);
    return reply + std::string(bytes.begin(), bytes.end());
}

// glslang's built-in symbol tables (one per stage) are made when the first request comes, not when
// the child starts: the child is forked while the program starts up, and a start-up that finds
// every record in a cache never compiles, so that work must not take processor time from it
// (measured: even at the lowest priority it slowed the program's own driver start-up). The first
// request starts a thread that makes every stage's table while the request itself is compiled, so
// the later stages of a file find theirs ready.
void warmUpInBackground() {
    static bool started = false;
    if (started) return;
    started = true;
    std::thread(warmUpCompiler).detach();
}

[[noreturn]] void serve(int fd) {
    limitChild();
    for (;;) {
        std::string request;
        bool timedOut = false;
        if (!receiveRecord(fd, request, Clock::time_point::max(), timedOut)) _exit(0);  // the parent is gone
        warmUpInBackground();
        if (!sendAll(fd, record(compileRequest(request)))) _exit(1);
    }
}

// ---- The parent's side ----

struct Child {
    pid_t pid = -1;
    int fd = -1;
};
Child child;

// Ends a child that crashed, hung or answered nonsense, and returns its wait status. One that
// died is given a moment to be reaped (its socket closes a little before it can be); one that is
// still there is killed. The next compile starts a fresh child.
int endChild(bool hung) {
    int status = 0;
    bool reaped = false;
    for (int i = 0; !hung && !reaped && i < 50; ++i) {
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) reaped = true;
        else usleep(2000);
    }
    if (!reaped) {
        kill(child.pid, SIGKILL);
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(child.fd);
    child = Child();
    return status;
}

bool startChild(std::string &why) {
    if (child.pid > 0) return true;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        why = std::strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        why = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        serve(fds[1]);
    }
    close(fds[1]);
    child.pid = pid;
    child.fd = fds[0];
    return true;
}

int budgetMs = kCompileBudgetMs;

// The span the stages of one shader file share. A file's stages come vertex, geometry, pixel, one
// after the other: a compile of the same file that follows the previous one within a second and
// is of a later stage belongs to the same load; anything else (another file, a pause, a stage
// again) starts a new span. So many compiles of sources that share a name (a tool's, a test's)
// are never added up into one.
struct Budget {
    std::string fileName;
    int lastStage = -1;
    Clock::time_point deadline;
    Clock::time_point lastEnd;
};
Budget budget;

Clock::time_point deadlineFor(const HlslSource &source) {
    const auto now = Clock::now();
    const std::string file = source.fileName ? source.fileName : "";
    ShaderStage stage = ShaderStage::Vertex;
    const int order = stageFromProfile(source.profile, stage) ? int(stage) : -1;
    const bool sameLoad = !file.empty() && file == budget.fileName && order > budget.lastStage &&
                          now - budget.lastEnd < std::chrono::seconds(1);
    if (!sameLoad) {
        budget.fileName = file;
        budget.deadline = now + std::chrono::milliseconds(budgetMs);
    }
    budget.lastStage = order;
    return budget.deadline;
}

std::string failureText(const std::string &where, bool timedOut, int status) {
    if (timedOut)
        return where + "error: the compiler did not finish within " + std::to_string((budgetMs + 999) / 1000) +
               " seconds\n";
    if (WIFSIGNALED(status))
        return where + "error: the compiler failed on this source (signal " + std::to_string(WTERMSIG(status)) + ")\n";
    return where + "error: the compiler failed on this source\n";
}

// glslang 12 crashes on a geometry stage whose input struct holds a clip or cull distance; the
// message says so, and what compiles instead.
std::string crashHint(const HlslSource &source) {
    ShaderStage stage = ShaderStage::Vertex;
    if (!stageFromProfile(source.profile, stage) || stage != ShaderStage::Geometry || !source.text) return "";
    std::string upper(source.text, source.length);
    for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("SV_CLIPDISTANCE") == std::string::npos && upper.find("SV_CULLDISTANCE") == std::string::npos)
        return "";
    return messagePrefix(source.fileName) +
           "note: a geometry stage whose input struct holds SV_ClipDistance or SV_CullDistance is known to do "
           "this; read them as separate input arrays (triangle float c[3] : SV_ClipDistance0)\n";
}

}  // namespace

void setCompileBudgetForTests(int milliseconds) {
    budgetMs = milliseconds > 0 ? milliseconds : kCompileBudgetMs;
    budget = Budget();
}

void startCompilerProcess() {
    std::string why;
    startChild(why);
}

bool compileInCompilerProcess(const HlslSource &source, CompiledShader &out, std::string &errors) {
    errors.clear();
    const std::string where = messagePrefix(source.fileName);
    std::string why;
    if (!startChild(why)) {
        errors = where + "error: cannot start the compiler: " + why + "\n";
        return false;
    }
    const Clock::time_point deadline = deadlineFor(source);
    std::string reply;
    bool timedOut = false;
    bool answered = sendAll(child.fd, record(encodeRequest(source))) &&
                    receiveRecord(child.fd, reply, deadline, timedOut) && !reply.empty();
    budget.lastEnd = Clock::now();
    if (!answered) {
        errors = failureText(where, timedOut, endChild(timedOut));
        if (!timedOut) errors += crashHint(source);
        return false;
    }
    if (reply[0] != 1) {
        errors = reply.substr(1);
        return false;
    }
    Reader warnings{reply, 1};
    const uint32_t length = warnings.u32();
    if (!warnings.ok || reply.size() - warnings.pos < length ||
        !parseCompiledShader(reply.data() + warnings.pos + length, reply.size() - warnings.pos - length, out)) {
        errors = where + "error: the compiler returned an unreadable result\n";
        return false;
    }
    errors = reply.substr(warnings.pos, length);
    return true;
}

}  // namespace zd::d3d10
