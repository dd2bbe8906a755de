// The passes between the HLSL front end and the GLSL back end (SpirvPasses.h). They walk the
// module as words: a five-word header, then instructions whose first word holds the word count in
// its high half and the opcode in its low half.
#include "SpirvPasses.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include <spirv-tools/libspirv.hpp>
#include <spirv-tools/optimizer.hpp>
#include <spirv_cross/GLSL.std.450.h>
#include <spirv_cross/spirv.hpp>

namespace zd::d3d10 {
namespace {

// Instructions start at this word. Header word 3 is the id bound, which frontFacingAsBool reads
// and raises when it adds ids.
constexpr size_t kHeaderWords = 5;

// Calls `visit(offset, opcode, wordCount)` for each instruction; stops at a malformed count.
void forEachInstruction(const std::vector<uint32_t> &spirv,
                        const std::function<void(size_t, uint32_t, uint32_t)> &visit) {
    // A `return` inside a visitor skips only that instruction; the walk itself goes on. The size
    // is read again on every step, so a visitor must leave `spirv` alone. Passes that change the
    // code therefore collect offsets first or build a second vector.
    for (size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t count = spirv[at] >> 16;
        // A count of zero would keep `at` in place forever, and a count past the end would let
        // visitors read outside the vector. Callers get no sign of an early stop: they have simply
        // seen the instructions before it.
        if (count == 0 || at + count > spirv.size()) return;
        visit(at, spirv[at] & 0xffffu, count);
        at += count;
    }
}

// Decodes a SPIR-V string operand from the words [first, end). Four characters are packed in each
// word, lowest byte first, so the bytes 'm','a','i','n' are the word 0x6e69616d. The string ends
// at the first NUL, or at `end` if there is none.
std::string literalString(const std::vector<uint32_t> &spirv, size_t first, size_t end) {
    std::string s;
    for (size_t i = first; i < end; ++i)
        for (int b = 0; b < 4; ++b) {
            const char c = char(spirv[i] >> (8 * b));
            if (!c) return s;
            s += c;
        }
    return s;
}

// Where each instruction came from, as the front end's OpLine instructions say.
class LineTable {
public:
    // Replays the module once, carrying the latest OpLine forward, and records one entry for every
    // instruction, OpLine and OpString included. That makes an entry's position in `byOffset` the
    // instruction's ordinal, counted from 0 after the header, which whereIndex relies on.
    explicit LineTable(const std::vector<uint32_t> &spirv) {
        forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
            if (op == spv::OpString && count >= 3) files[spirv[at + 1]] = literalString(spirv, at + 2, at + count);
            if (op == spv::OpLine && count >= 4) current = {spirv[at + 1], spirv[at + 2]};
            if (op == spv::OpNoLine) current = {};
            byOffset.push_back({at, current});
        });
    }
    // "file:line: " of the instruction at word `offset` (or of ordinal `index` with byIndex),
    // or `fallback` when the code says nothing.
    std::string where(size_t offset, const std::string &fallback) const {
        // A linear search is enough, since checkShaderModel4 asks only for instructions it
        // refuses.
        for (const Entry &e : byOffset)
            if (e.offset == offset) return text(e.line, fallback);
        return fallback;
    }
    // An index past the last instruction gives `fallback` instead of reading outside the table.
    std::string whereIndex(size_t index, const std::string &fallback) const {
        return index < byOffset.size() ? text(byOffset[index].line, fallback) : fallback;
    }

private:
    struct Line {
        uint32_t file = 0, line = 0;
    };
    struct Entry {
        size_t offset;
        Line line;
    };
    std::string text(const Line &l, const std::string &fallback) const {
        if (l.line == 0) return fallback;
        auto f = files.find(l.file);
        const std::string file = f != files.end() && !f->second.empty() ? f->second : fallback;
        return (file.empty() ? std::string() : file + ":") + std::to_string(l.line) + ": ";
    }
    std::unordered_map<uint32_t, std::string> files;
    std::vector<Entry> byOffset;
    Line current;
};

// Folds a null name and an empty one into the empty string, so callers need a single test.
std::string sourceName(const char *fileName) { return fileName && *fileName ? fileName : ""; }

}  // namespace

void useTruncatingRemainders(std::vector<uint32_t> &spirv) {
    // The walk takes the module as const, so the offsets are gathered first and patched
    // afterwards. They stay valid because no instruction changes length.
    std::vector<size_t> swaps;
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t) {
        if (op == spv::OpSMod || op == spv::OpFMod) swaps.push_back(at);
    });
    for (size_t at : swaps) {
        const uint32_t op = spirv[at] & 0xffffu;
        // Both kinds of remainder take the same operands, so only the opcode half changes:
        // 0x0005008b (OpSMod) becomes 0x0005008a (OpSRem). For -7 and 3 the result goes from 2 to
        // -1.
        spirv[at] = (spirv[at] & 0xffff0000u) | (op == spv::OpSMod ? spv::OpSRem : spv::OpFRem);
    }
}

void frontFacingAsBool(std::vector<uint32_t> &spirv) {
    constexpr uint32_t kDecorationBuiltIn = 11, kDecorationFlat = 14, kBuiltInFrontFacing = 17, kInput = 1;
    uint32_t variable = 0;
    // Decorations precede types and variables in a module, so the built-in's id is known before
    // the next walk looks for its OpVariable.
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        if (op == spv::OpDecorate && count == 4 && spirv[at + 2] == kDecorationBuiltIn &&
            spirv[at + 3] == kBuiltInFrontFacing)
            variable = spirv[at + 1];
    });
    // Without the built-in the module is left as it is. Id 0 is never valid in SPIR-V, so it can
    // mean "not found" here and for the type ids below.
    if (!variable || spirv.size() < kHeaderWords) return;
    std::unordered_map<uint32_t, size_t> definitions;  // result id -> offset, for types and the variable
    uint32_t boolType = 0, boolPointer = 0;
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        if (op == spv::OpTypeBool && count == 2) boolType = spirv[at + 1];
        if ((op == spv::OpTypeInt || op == spv::OpTypePointer) && count >= 2) definitions[spirv[at + 1]] = at;
        if (op == spv::OpVariable && count >= 4 && spirv[at + 2] == variable) definitions[variable] = at;
    });
    // This needs a walk of its own because `boolType` must be known first. An existing bool type
    // or pointer is reused, as SPIR-V forbids declaring the same non-aggregate type twice.
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        if (op == spv::OpTypePointer && count == 4 && spirv[at + 2] == kInput && boolType && spirv[at + 3] == boolType)
            boolPointer = spirv[at + 1];
    });
    auto var = definitions.find(variable);
    if (var == definitions.end()) return;
    // Follows the variable to its pointer type and on to the pointee. If the pointee is not an
    // OpTypeInt, the function returns with the module unchanged; a variable that is already bool
    // ends here, so a second run does nothing.
    auto pointer = definitions.find(spirv[var->second + 1]);
    if (pointer == definitions.end() || (spirv[pointer->second] & 0xffffu) != spv::OpTypePointer) return;
    const uint32_t integerType = spirv[pointer->second + 3];
    auto integer = definitions.find(integerType);
    if (integer == definitions.end() || (spirv[integer->second] & 0xffffu) != spv::OpTypeInt) return;

    // The header's bound is one above the highest id in use, so new ids are taken from it upwards.
    // With a bound of 50 and neither type present, bool is 50, its pointer 51, the two constants
    // 52 and 53, and the first rewritten load 54.
    uint32_t bound = spirv[3];
    auto word = [](uint32_t op, uint32_t count) { return count << 16 | op; };
    std::vector<uint32_t> declarations;
    if (!boolType) declarations.insert(declarations.end(), {word(spv::OpTypeBool, 2), boolType = bound++});
    if (!boolPointer)
        declarations.insert(declarations.end(), {word(spv::OpTypePointer, 4), boolPointer = bound++, kInput, boolType});
    // Unlike types, constants may be declared twice, so there is no search for existing ones.
    const uint32_t allOnes = bound++, zero = bound++;
    // The constants have the variable's own integer type, since OpSelect needs both choices to
    // match its result type. For a signed type all ones reads as -1.
    declarations.insert(declarations.end(), {word(spv::OpConstant, 4), integerType, allOnes, 0xffffffffu});
    declarations.insert(declarations.end(), {word(spv::OpConstant, 4), integerType, zero, 0u});
    std::vector<uint32_t> out(spirv.begin(), spirv.begin() + kHeaderWords);
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        // Flat belongs to the integer form of the input and goes away with it.
        if (op == spv::OpDecorate && count == 3 && spirv[at + 1] == variable && spirv[at + 2] == kDecorationFlat)
            return;
        // The new declarations go directly before the variable, because an id must be declared
        // before the OpVariable that names it. The variable keeps its id, so names, decorations
        // and the entry point's interface list still refer to it.
        if (at == var->second) {
            out.insert(out.end(), declarations.begin(), declarations.end());
            out.insert(out.end(), {spirv[at], boolPointer, variable, spirv[at + 3]});
            return;
        }
        // The load gets a fresh id for the bool, and the select takes over the original result id
        // and type. Later instructions that used the integer therefore need no change.
        if (op == spv::OpLoad && count >= 4 && spirv[at + 3] == variable) {
            const uint32_t loaded = bound++;
            out.insert(out.end(), {word(spv::OpLoad, 4), boolType, loaded, variable});
            out.insert(out.end(), {word(spv::OpSelect, 6), spirv[at + 1], spirv[at + 2], loaded, allOnes, zero});
            return;
        }
        out.insert(out.end(), spirv.begin() + long(at), spirv.begin() + long(at + count));
    });
    // Written last, when every rewritten load has taken its id; an id at or above the bound would
    // make the module invalid.
    out[3] = bound;
    spirv = std::move(out);
}

bool checkShaderModel4(const std::vector<uint32_t> &spirv, const char *profile, const char *fileName,
                       std::string &errors) {
    const LineTable lines(spirv);
    const std::string file = sourceName(fileName);
    const std::string fallback = file.empty() ? std::string() : file + ": ";
    const std::string p = profile ? profile : "";
    // Looks only at the last two characters: "ps_4_1" passes and "ps_4_0" does not. A null profile
    // is treated as empty and so counts as not 4.1.
    const bool profile41 = p.size() > 2 && p.compare(p.size() - 2, 2, "_1") == 0;
    uint32_t glslSet = 0;
    std::unordered_map<uint32_t, uint32_t> constants;  // 32-bit OpConstant values by id
    bool ok = true;
    // Imports and constants stand before all functions in a module, so one walk has `glslSet` and
    // `constants` filled when it reaches the calls that need them. The walk does not stop at a
    // refusal, so one run reports every unsupported call.
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        if (op == spv::OpExtInstImport && count >= 3 && literalString(spirv, at + 2, at + count) == "GLSL.std.450")
            glslSet = spirv[at + 1];
        if (op == spv::OpConstant && count == 4) constants[spirv[at + 2]] = spirv[at + 3];
        const char *name = nullptr;
        const char *model = "5";
        switch (op) {
        case spv::OpBitCount: name = "countbits"; break;
        case spv::OpBitReverse: name = "reversebits"; break;
        case spv::OpDPdxFine: name = "ddx_fine"; break;
        case spv::OpDPdyFine: name = "ddy_fine"; break;
        case spv::OpDPdxCoarse: name = "ddx_coarse"; break;
        case spv::OpDPdyCoarse: name = "ddy_coarse"; break;
        case spv::OpFwidthFine:
        case spv::OpFwidthCoarse: name = "fwidth of fine or coarse derivatives"; break;
        case spv::OpImageGather:
            // Word 5 is the id of the component operand, not its value, hence the lookup.
            // Component 0 is plain Gather, accepted under a 4.1 profile; 1 to 3 are refused under
            // both. A component without a recorded constant is treated like 0.
            if (count >= 6) {
                auto component = constants.find(spirv[at + 5]);
                if (component != constants.end() && component->second != 0)
                    name = "GatherGreen, GatherBlue or GatherAlpha";
                else if (!profile41) name = "Gather", model = "4.1";
            }
            break;
        default: break;
        }
        // Extended instructions share one opcode: word 3 names the imported set and word 4 the
        // instruction within it. The set must be compared because numbers mean different things in
        // other sets. If GLSL.std.450 is not imported, `glslSet` stays 0 and matches nothing.
        if (op == spv::OpExtInst && count >= 5 && spirv[at + 3] == glslSet) {
            switch (spirv[at + 4]) {
            case GLSLstd450FindUMsb:
            case GLSLstd450FindSMsb: name = "firstbithigh"; break;
            case GLSLstd450FindILsb: name = "firstbitlow"; break;
            case GLSLstd450PackHalf2x16: name = "f32tof16"; break;
            case GLSLstd450UnpackHalf2x16: name = "f16tof32"; break;
            case GLSLstd450InterpolateAtCentroid: name = "EvaluateAttributeAtCentroid"; break;
            case GLSLstd450InterpolateAtSample: name = "EvaluateAttributeAtSample"; break;
            case GLSLstd450InterpolateAtOffset: name = "EvaluateAttributeSnapped"; break;
            default: break;
            }
        }
        if (!name) return;
        errors += lines.where(at, fallback) + "error: '" + name + "' needs shader model " + model + "; profile " + p +
                  " does not have it\n";
        ok = false;
    });
    return ok;
}

bool legaliseSpirv(std::vector<uint32_t> &spirv, std::string &errors) {
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    std::string messages;
    optimizer.SetMessageConsumer(
        [&](spv_message_level_t level, const char *, const spv_position_t &, const char *message) {
            // Lower levels are more severe, so this keeps errors and fatal messages and drops
            // warnings and notes.
            if (level <= SPV_MSG_ERROR) messages += std::string("error: ") + message + "\n";
        });
    // The passes glslang runs for HLSL, in its order. SPIRV-Tools' own legalisation list does the
    // same work at twice the time (it also unrolls loops): 290 ms against 140 ms for the demo's
    // block encoder.
    using Create = spvtools::Optimizer::PassToken (*)();
    // The order matters. Inlining comes early so that the later passes see locals and resources
    // within one function, and the dead-code passes recur because each round of simplification
    // leaves new unused values. Scalar replacement is wrapped in a lambda because its factory has
    // a default argument, which a plain function pointer cannot supply.
    static const Create kPasses[] = {
        spvtools::CreateWrapOpKillPass,
        spvtools::CreateDeadBranchElimPass,
        spvtools::CreateMergeReturnPass,
        spvtools::CreateInlineExhaustivePass,
        spvtools::CreateEliminateDeadFunctionsPass,
        [] { return spvtools::CreateScalarReplacementPass(); },
        spvtools::CreateLocalAccessChainConvertPass,
        spvtools::CreateLocalSingleBlockLoadStoreElimPass,
        spvtools::CreateLocalSingleStoreElimPass,
        spvtools::CreateSimplificationPass,
        spvtools::CreateAggressiveDCEPass,
        spvtools::CreateVectorDCEPass,
        spvtools::CreateDeadInsertElimPass,
        spvtools::CreateAggressiveDCEPass,
        spvtools::CreateDeadBranchElimPass,
        spvtools::CreateBlockMergePass,
        spvtools::CreateLocalMultiStoreElimPass,
        spvtools::CreateIfConversionPass,
        spvtools::CreateSimplificationPass,
        spvtools::CreateAggressiveDCEPass,
        spvtools::CreateVectorDCEPass,
        spvtools::CreateDeadInsertElimPass,
        spvtools::CreateInterpolateFixupPass,
        spvtools::CreateAggressiveDCEPass,
        spvtools::CreateCFGCleanupPass,
    };
    for (Create create : kPasses) optimizer.RegisterPass(create());
    spvtools::OptimizerOptions options;
    options.set_run_validator(false);  // validateSpirv runs after, with the source lines
    // The result goes to a separate vector, so `spirv` still holds the input when the optimiser
    // fails.
    std::vector<uint32_t> legal;
    if (!optimizer.Run(spirv.data(), spirv.size(), &legal, options) || legal.empty()) {
        errors += messages.empty() ? "error: the shader cannot be legalised\n" : messages;
        return false;
    }
    spirv = std::move(legal);
    return true;
}

bool validateSpirv(const std::vector<uint32_t> &spirv, const char *fileName, std::string &errors) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::string message;
    size_t index = 0;
    tools.SetMessageConsumer(
        [&](spv_message_level_t level, const char *, const spv_position_t &position, const char *text) {
            // Only the first error is kept, so the text and the index belong to the same
            // instruction.
            if (level > SPV_MSG_ERROR || !message.empty()) return;
            message = text;
            index = position.index;
        });
    // Block layouts are the back end's to make (Direct3D's packing, ConstantLayout.cpp).
    spvtools::ValidatorOptions options;
    options.SetSkipBlockLayout(true);
    if (tools.Validate(spirv.data(), spirv.size(), options)) return true;
    // The line table is built only after a failure; a valid module does not pay for it.
    const LineTable lines(spirv);
    const std::string file = sourceName(fileName);
    const std::string where = lines.whereIndex(index, file.empty() ? std::string() : file + ": ");
    // The first line of the validator's text says what is wrong; the rest quotes the code.
    const std::string first = message.substr(0, message.find('\n'));
    errors += where + "error: this construct is not translated (" + first + ")\n";
    return false;
}

void stripDebugLines(std::vector<uint32_t> &spirv) {
    // The min covers a module shorter than its header, which is copied as it is.
    std::vector<uint32_t> out(spirv.begin(), spirv.begin() + std::min(spirv.size(), kHeaderWords));
    out.reserve(spirv.size());
    // Copying what stays is linear, where erasing in place would shift the tail for each removed
    // instruction. OpLine and OpSource can refer to an OpString by id, so all are dropped in the
    // same walk; removing the strings alone would leave dangling ids.
    forEachInstruction(spirv, [&](size_t at, uint32_t op, uint32_t count) {
        if (op == spv::OpLine || op == spv::OpNoLine || op == spv::OpString || op == spv::OpSource ||
            op == spv::OpSourceContinued || op == spv::OpSourceExtension)
            return;
        out.insert(out.end(), spirv.begin() + long(at), spirv.begin() + long(at + count));
    });
    spirv = std::move(out);
}

}  // namespace zd::d3d10
