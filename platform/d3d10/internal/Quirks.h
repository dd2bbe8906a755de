// What the driver and the libraries under the layer do that the layer has to work around to
// behave as Direct3D does: one commented entry per quirk, with what works around it and where.
// Each entry is a flag that says the quirk is there. Where the workaround is a step that could be
// skipped, the code reads the flag, so a driver without the quirk is one edit away; where it is
// how that part of the layer is built, the code names the entry. Observed on Debian 12 with Mesa
// 22.3 (llvmpipe), SDL 2.26, glslang 12 and SPIRV-Cross 2021.01.15.
#pragma once

namespace zd::d3d10::quirks {

// ---- The GL driver (Mesa llvmpipe) ----

// llvmpipe counts the processors its first caller may run on, once per process, and starts one
// rasteriser thread per processor with each context; the threads take their creator's binding.
// Started from a thread bound to one processor (the application binds its main thread) it would
// rasterise on that one alone: 58 ms a frame instead of 9 with 15 processors. The driver is
// loaded, and each context made, with the processors the process started with, and the thread
// gets its own binding back (StartupProcessorsWhileCreating, Context.cpp); the factory loads the
// driver before the window layer's first OpenGL window would (Dxgi.cpp).
inline constexpr bool kDriverSizesWorkersFromFirstCaller = true;

// GL_ARB_gl_spirv links glslang's SPIR-V but renders zeros on llvmpipe. Compiled code carries the
// GLSL that SPIRV-Cross makes from the SPIR-V instead, and the device builds its programs from
// that (GlslBackEnd.cpp, Shaders.cpp).
inline constexpr bool kGlSpirvRendersZeros = true;

// glPolygonOffset's unit on normalised depth (D16, D24) is two steps of the format on llvmpipe,
// where Direct3D's DepthBias counts one step: the layer halves DepthBias on those formats
// (applyRasterizer, DrawState.cpp; measured with a D16 target).
inline constexpr float kPolygonOffsetUnitSteps = 2.0f;

// llvmpipe gives NaN for noperspective varyings in the part of a triangle its clipper makes when
// the vertices' w differ (a bare GL program shows it too). A stage before the rasteriser writes
// each noperspective output a second time, multiplied by the clip-space w, at a location of its
// own; a pixel input declared noperspective reads that copy with perspective interpolation and
// multiplies it by gl_FragCoord.w, which is the screen-linear value (placeVaryings and
// addLinearCopies, GlslBackEnd.cpp; matchVaryings, gl/Shaders.cpp).
inline constexpr bool kNoPerspectiveIsNaNOnClippedTriangles = true;

// llvmpipe gives 0 for a float divided by a constant zero (x / 0.0 in the GLSL), where Direct3D
// gives +inf, -inf or NaN as IEEE says; a zero that arrives at run time divides right. Such a
// division becomes the product with the infinity of the zero's sign, which has the same values
// (divideByZeroAsProducts, SpirvArithmetic.cpp, after legalisation; hlslToSpirv,
// HlslFrontEnd.cpp).
inline constexpr bool kDivisionByConstantZeroIsZero = true;

// ---- GL's conventions as the layer sets them ----

// With glClipControl(GL_UPPER_LEFT, ...) GL decides facing on the window as it is seen, y down,
// so Direct3D's clockwise is GL's GL_CW (measured: the other way round culls every front face;
// decodeFrontFace, Decode.cpp).
inline constexpr bool kUpperLeftOriginFacesAsSeen = true;

// ---- The window system (SDL on EGL or GLX) ----

// Window surfaces on an X server (GLX visuals) are sRGB-capable, so with GL_FRAMEBUFFER_SRGB on
// (the layer keeps it on, for sRGB targets) the present blit would encode the back buffer's
// bytes once more and wash the picture out. Present turns it off around the blit, and the window
// gets the bytes unchanged, as Direct3D hands them over (SwapChain::present).
inline constexpr bool kSrgbWindowSurfacesEncodeBlits = true;

// A driver may refuse a robust-access context. The context is then made without it, and a draw
// that reads past a vertex buffer reads what the driver gives instead of zeros (Context::create).
inline constexpr bool kRobustAccessMayBeRefused = true;

// The swap interval belongs to the surface the context is current on (EGL's), so it is set to 0
// again each time the context moves to another window (Context::makeCurrent).
inline constexpr bool kSwapIntervalPerSurface = true;

// A window takes the context only when it was made with the same pixel format. The factory asks
// SDL for the context's attributes before the window layer makes its window
// (Context::requestAttributes), and a swap chain on a window made without OpenGL renders
// off-screen (the factory's CreateSwapChain).
inline constexpr bool kContextNeedsTheWindowsPixelFormat = true;

// SDL's offscreen video driver lists no display modes, and SDL lists each size once per pixel
// format: the output offers the desktop's mode then, and each size and rate once
// (Output::GetDisplayModeList, Dxgi.cpp).
inline constexpr bool kOffscreenDriverListsNoModes = true;

// ---- The HLSL compiler (glslang 12) ----

// glslang's HLSL front end crashes on some malformed sources (a pixel stage compiled with a
// vertex profile is enough). Compiles run in the compiler's own child process, so a crash is an
// error text and not the end of the program (compileHlsl, HlslCompiler.cpp; CompilerProcess.cpp).
inline constexpr bool kHlslFrontEndCrashesOnSomeSources = true;

// glslang's SPIR-V needs HLSL legalisation, which glslang leaves off by default; without it a
// texture or sampler passed to a function loses its slot. The front end runs SPIRV-Tools'
// legalisation passes itself, after putting Direct3D's remainders in (hlslToSpirv,
// HlslFrontEnd.cpp; SpirvPasses.cpp).
inline constexpr bool kLegalisationNeedsTheOptimiser = true;

// glslang folds operations on constants while it parses, with C++'s rules: float % gives the
// dividend back, out-of-range conversions to integers give the host processor's values, a
// remainder by zero the dividend. The calls that reach its folding are redirected at link time
// to functions that put Direct3D's values in (HlslFold.cpp; the linker's --wrap in the
// compiler's CMakeLists.txt). A glslang that renames them fails to link rather than folding its
// own way.
inline constexpr bool kFrontEndFoldsWithItsOwnRules = true;

// A #pragma in the source's own string moves every line of the messages down by one, so the
// row-major pragma and the defines go in glslang's preamble (makePreamble, HlslFrontEnd.cpp).
inline constexpr bool kSourcePragmaShiftsLines = true;

// glslang gives each stage's varyings locations in declaration order, so stages compiled one by
// one would not meet by location. Outputs keep consecutive locations; a later stage's inputs read
// locations the device defines when the stages meet, by semantic (placeVaryings, GlslBackEnd.cpp;
// Device::linkedProgram, gl/Shaders.cpp).
inline constexpr bool kVaryingLocationsFollowDeclarationOrder = true;

}  // namespace zd::d3d10::quirks
