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

// Direct3D 10's integer arithmetic and float-to-integer conversions, written out where SPIR-V
// leaves the result undefined (SpirvArithmetic.cpp): shift counts masked to their low five bits,
// udiv and urem by zero giving all ones, signed division through the magnitudes as shader model
// 4 has it, conversions saturating with NaN as 0. Run before legalisation, so that what the
// optimiser folds follows the same rules as what runs.
void useDirect3DArithmetic(std::vector<uint32_t> &spirv);

// Float divisions by a constant +0 or -0 become products with +inf or -inf, which give the same
// values (Quirks.h: kDivisionByConstantZeroIsZero). Run after legalisation, which makes divisors
// constant wherever a local holds a literal.
void divideByZeroAsProducts(std::vector<uint32_t> &spirv);

// Direct3D's SV_IsFrontFace may be read as uint (0xffffffff for a front face, 0 otherwise);
// glslang declares the built-in with that type, which GL and SPIR-V allow only as bool. The
// variable becomes bool and each read selects the integer.
void frontFacingAsBool(std::vector<uint32_t> &spirv);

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

// Removes OpLine, OpNoLine, OpString and OpSource*: debug lines that only served the checks
// above. Names stay; reflection reads them.
void stripDebugLines(std::vector<uint32_t> &spirv);

}  // namespace zd::d3d10
