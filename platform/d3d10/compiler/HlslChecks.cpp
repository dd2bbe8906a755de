// The entry point's interface as Direct3D's compiler checks it. glslang keeps the semantics of the
// entry point's inputs and outputs (upper-cased) on the global variables it makes for them; their
// places come from the entry function's parameters and the members of the structs they use.
#include "HlslChecks.h"
#include "HlslCompiler.h"

#include <cctype>
#include <cstring>

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

namespace zd::d3d10 {
namespace {

using namespace glslang;

// The user's entry function ("@main(vf4;" once glslang wraps it) and the variables made for its
// inputs and outputs.
class Interface : public TIntermTraverser {
public:
    explicit Interface(const std::string &entry) : wrapped("@" + entry + "(") {}
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        if (node->getOp() == EOpFunction && !function &&
            std::strncmp(node->getName().c_str(), wrapped.c_str(), wrapped.size()) == 0)
            function = node;
        if (node->getOp() == EOpLinkerObjects)
            for (TIntermNode *n : node->getSequence())
                if (TIntermSymbol *s = n->getAsSymbolNode())
                    if (s->getQualifier().isPipeInput() || s->getQualifier().isPipeOutput()) variables.push_back(s);
        return true;
    }

    // Where the variable `name` ("t", "v.p", "@entryPointOutput.c") is declared: its parameter or
    // struct member, else the entry function.
    TSourceLoc placeOf(const std::string &name) const {
        TSourceLoc loc = function->getLoc();
        const size_t dot = name.find('.');
        const std::string base = name.substr(0, dot), member = dot == std::string::npos ? "" : name.substr(dot + 1);
        const TType *type = nullptr;
        if (base == "@entryPointOutput") {
            type = &function->getType();
        } else if (const TIntermAggregate *parameters = parametersOf()) {
            for (TIntermNode *n : parameters->getSequence())
                if (TIntermSymbol *s = n->getAsSymbolNode(); s && s->getName().c_str() == base) {
                    type = &s->getType();
                    if (s->getLoc().line > 0) loc = s->getLoc();
                }
        }
        if (type && type->isStruct() && !member.empty())
            for (const TTypeLoc &m : *type->getStruct())
                if (m.type->getFieldName().c_str() == member && m.loc.line > 0) loc = m.loc;
        return loc;
    }

    const TIntermAggregate *function = nullptr;
    std::vector<TIntermSymbol *> variables;

private:
    const TIntermAggregate *parametersOf() const {
        if (!function) return nullptr;
        for (TIntermNode *n : function->getSequence())
            if (TIntermAggregate *a = n->getAsAggregate(); a && a->getOp() == EOpParameters) return a;
        return nullptr;
    }
    std::string wrapped;
};

// What a stage may read or write under a system-value name. Names not listed are not checked.
struct SystemValue {
    const char *name;
    bool vertexIn, vertexOut, geometryIn, geometryOut, pixelIn, pixelOut;
    int maxIndex;
};
constexpr SystemValue kSystemValues[] = {
    {"SV_POSITION", true, true, true, true, true, false, 0},
    {"SV_CLIPDISTANCE", true, true, true, true, true, false, 1},
    {"SV_CULLDISTANCE", true, true, true, true, true, false, 1},
    {"SV_TARGET", false, false, false, false, false, true, 7},
    {"SV_DEPTH", false, false, false, false, false, true, 0},
    {"SV_COVERAGE", false, false, false, false, false, true, 0},
    {"SV_ISFRONTFACE", false, false, false, false, true, false, 0},
    {"SV_PRIMITIVEID", false, false, true, true, true, false, 0},
    {"SV_RENDERTARGETARRAYINDEX", false, false, true, true, true, false, 0},
    {"SV_VIEWPORTARRAYINDEX", false, false, true, true, true, false, 0},
    {"SV_SAMPLEINDEX", false, false, false, false, true, false, 0},
};

const char *stageWord(ShaderStage stage) {
    return stage == ShaderStage::Vertex ? "vertex" : stage == ShaderStage::Geometry ? "geometry" : "pixel";
}

// "file:line: " as glslang writes it, the file named by a #line directive first.
std::string place(const TSourceLoc &loc, const char *fileName) {
    const std::string file = loc.getFilename() ? loc.getFilename() : fileName ? fileName : "";
    if (loc.line <= 0) return messagePrefix(fileName);
    return (file.empty() ? std::string() : file + ":") + std::to_string(loc.line) + ": ";
}

}  // namespace

bool checkStageInterface(const TIntermediate &tree, ShaderStage stage, const char *profile, const char *entryPoint,
                         const char *fileName, std::string &errors) {
    if (!tree.getTreeRoot() || !entryPoint) return true;
    Interface interface(entryPoint);
    tree.getTreeRoot()->traverse(&interface);
    if (!interface.function) return true;  // the linker says the entry point is missing
    const std::string p = profile ? profile : "";
    if (stage == ShaderStage::Geometry && tree.getVertices() == TQualifier::layoutNotSet) {
        errors += place(interface.function->getLoc(), fileName) + "error: geometry stage '" + entryPoint +
                  "' has no [maxvertexcount(N)] attribute\n";
        return false;
    }
    bool ok = true;
    for (const TIntermSymbol *v : interface.variables) {
        const char *semantic = v->getQualifier().semanticName;
        if (!semantic) continue;
        std::string name = semantic;
        size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        const std::string indexText = name.substr(digits);
        name.resize(digits);
        const bool input = v->getQualifier().isPipeInput();
        for (const SystemValue &sv : kSystemValues) {
            if (name != sv.name) continue;
            const bool allowed = stage == ShaderStage::Vertex     ? (input ? sv.vertexIn : sv.vertexOut)
                                 : stage == ShaderStage::Geometry ? (input ? sv.geometryIn : sv.geometryOut)
                                                                  : (input ? sv.pixelIn : sv.pixelOut);
            // Indices past the range are refused; a long run of digits is past it as well.
            const bool indexOk = indexText.size() < 3 && (indexText.empty() || std::stoi(indexText) <= sv.maxIndex);
            const bool profileOk = (name != "SV_COVERAGE" && name != "SV_SAMPLEINDEX") || p != "ps_4_0";
            const std::string where = place(interface.placeOf(v->getName().c_str()), fileName);
            if (!allowed || !profileOk) {
                errors += where + "error: invalid " + p + " " + (input ? "input" : "output") + " semantic '" +
                          semantic + "': a " + stageWord(stage) + " stage cannot " + (input ? "read" : "write") +
                          " it" + (profileOk ? "" : " under this profile") + "\n";
                ok = false;
            } else if (!indexOk) {
                errors += where + "error: invalid " + p + " " + (input ? "input" : "output") + " semantic '" +
                          semantic + "': legal indices are 0 to " + std::to_string(sv.maxIndex) + "\n";
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace zd::d3d10
