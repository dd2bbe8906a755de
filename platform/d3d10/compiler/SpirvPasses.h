// What the layer does to the front end's SPIR-V between glslang and SPIRV-Cross: Direct3D's
// arithmetic where SPIR-V offers a choice, the profile's instruction set, HLSL legalisation and a
// validation that names the source line of what it refuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zd::d3d10 {

// HLSL's integer and float remainders truncate (the result takes the dividend's sign); glslang
// emits the floored kinds. Swapped before legalisation, so folded constants follow HLSL as well.
void useTruncatingRemainders(std::vector<uint32_t> &spirv);

// Shader model 4 shifts by the low five bits of the count (x << 33 is x << 1, for >> of int and
// uint alike); SPIR-V leaves counts of 32 and more undefined, and the optimiser folds them to 0.
// Each count is masked with 31 before legalisation, so folded shifts follow the same rule.
void maskShiftCounts(std::vector<uint32_t> &spirv);

// Shader model 4 divides unsigned integers with 0xffffffff as both quotient and remainder when
// the divisor is 0; SPIR-V leaves that undefined, and the optimiser folds it to 0. It has no
// signed division: int / and % are the unsigned operation on the magnitudes, the quotient negated
// where the signs differ, the remainder where the dividend is negative. So x / 0 and x % 0 are -1
// for x >= 0 and 1 for x < 0, and INT_MIN / -1 is INT_MIN with remainder 0. Every integer division
// becomes that expansion before legalisation (after useTruncatingRemainders), so folded ones
// follow it as well.
void useDirect3DDivisions(std::vector<uint32_t> &spirv);

// Direct3D's SV_IsFrontFace may be read as uint (0xffffffff for a front face, 0 otherwise);
// glslang declares the built-in with that type, which GL and SPIR-V allow only as bool. The
// variable becomes bool and each read selects the integer.
void frontFacingAsBool(std::vector<uint32_t> &spirv);

// A pixel stage's SV_Coverage input reaches the front end's code as the built-in sample mask,
// which its entry point never copies into the parameter: the copy is added at its start.
void readCoverageInput(std::vector<uint32_t> &spirv);

// Refuses what shader model 4 does not have (countbits, firstbithigh, firstbitlow, reversebits,
// f32tof16, f16tof32, fine and coarse derivatives, EvaluateAttribute*, GatherGreen/Blue/Alpha),
// and Gather under a 4.0 profile, naming each with its line. Reads the unlegalised
// code, which still holds every call with its OpLine.
bool checkShaderModel4(const std::vector<uint32_t> &spirv, const char *profile, const char *fileName,
                       std::string &errors);

// HLSL legalisation (inlining, scalar replacement of resources, dead code) as one pass list.
bool legaliseSpirv(std::vector<uint32_t> &spirv, std::string &errors);

// The validator's verdict; a refusal names the line of the offending instruction when the code
// carries OpLine, with `fileName` for a source that has none of its own.
bool validateSpirv(const std::vector<uint32_t> &spirv, const char *fileName, std::string &errors);

// Whether the code converts floats to integers at run time (the back end then adds Direct3D's
// saturating conversions).
bool convertsFloatsToIntegers(const std::vector<uint32_t> &spirv);

// Removes OpLine, OpNoLine, OpString and OpSource*: debug lines that only served the checks
// above. Names stay; reflection reads them.
void stripDebugLines(std::vector<uint32_t> &spirv);

}  // namespace zd::d3d10
