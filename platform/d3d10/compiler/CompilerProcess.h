// The compiler's own process: glslang runs in a child forked once (ideally before the GL context
// makes this process large) and kept for the process's life, so a source that crashes or hangs
// glslang costs that child, never the program, and each compile costs no fork of its own.
#pragma once

#include <string>

#include "HlslCompiler.h"

namespace zd::d3d10 {

// Forks the compiler child now if it is not running. The GL device calls it before it creates
// its context; compiling starts it on demand otherwise.
void startCompilerProcess();

// One compile in the child, within the time and memory limits below; false with `errors` on a
// compile error, a crash, a timeout or memory running out (the child is then replaced), true with
// the compiler's warnings there (none: empty).
bool compileInCompilerProcess(const HlslSource &source, CompiledShader &out, std::string &errors);

// A compile that has not finished after this long is abandoned. Consecutive compiles of one file
// (the stages of one shader file) share one such span, so loading a file is bounded as a whole.
inline constexpr int kCompileBudgetMs = 20000;
// Tests shorten the span to see a hung compile abandoned; 0 restores kCompileBudgetMs.
void setCompileBudgetForTests(int milliseconds);
// The child's address space beyond what it had when it was forked.
inline constexpr long long kCompilerMemoryLimitBytes = 1536LL << 20;

}  // namespace zd::d3d10
