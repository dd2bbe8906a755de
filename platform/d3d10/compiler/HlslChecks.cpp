// The entry point's interface as Direct3D's compiler checks it. glslang keeps the semantics of the
// entry point's inputs and outputs (upper-cased) on the global variables it makes for them; their
// places come from the entry function's parameters and the members of the structs they use.
#include "HlslChecks.h"
#include "HlslCompiler.h"
#include "SourceLines.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

namespace zd::d3d10 {
namespace {

using namespace glslang;

// The user's entry function ("@main(vf4;" once glslang wraps it) and the variables made for its
// inputs and outputs.
class Interface : public TIntermTraverser {
public:
    // The opening parenthesis is part of the prefix, so entry "main" matches "@main(vf4;" but not
    // a function named "mainShadow", whose mangled name goes on with other letters.
    explicit Interface(const std::string &entry) : wrapped("@" + entry + "(") {}
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        // The first definition that matches is kept. Only the prefix up to the parenthesis is
        // compared, because the parameter types that follow it are not known here.
        if (node->getOp() == EOpFunction && !function &&
            std::strncmp(node->getName().c_str(), wrapped.c_str(), wrapped.size()) == 0)
            function = node;
        // The linker objects list the module's global variables. The pipe test keeps the stage's
        // inputs and outputs and leaves out the rest, such as uniforms.
        if (node->getOp() == EOpLinkerObjects)
            for (TIntermNode *n : node->getSequence())
                if (TIntermSymbol *s = n->getAsSymbolNode())
                    if (s->getQualifier().isPipeInput() || s->getQualifier().isPipeOutput()) variables.push_back(s);
        return true;
    }

    // Where the variable `name` ("t", "v.p", "@entryPointOutput.c") is declared: its parameter or
    // struct member, else the entry function.
    TSourceLoc placeOf(const std::string &name) const {
        // Each later match replaces this with a more exact place, so a name that matches nothing
        // still gets the entry function's line. `function` must be set: checkStageInterface
        // returns before asking for a place when it is null.
        TSourceLoc loc = function->getLoc();
        // "v.p" splits into base "v" and member "p", while "t" has no dot and an empty member.
        // Only the first dot counts, so "v.a.b" looks for a member "a.b", finds none and stays at
        // the place of `v`.
        const size_t dot = name.find('.');
        const std::string base = name.substr(0, dot), member = dot == std::string::npos ? "" : name.substr(dot + 1);
        const TType *type = nullptr;
        // The return value is no parameter, so its struct, if it has one, is reached through the
        // function's own type.
        if (base == "@entryPointOutput") {
            type = &function->getType();
        } else if (const TIntermAggregate *parameters = parametersOf()) {
            for (TIntermNode *n : parameters->getSequence())
                if (TIntermSymbol *s = n->getAsSymbolNode(); s && s->getName().c_str() == base) {
                    type = &s->getType();
                    // A line of 0 or less means glslang recorded no place, and the entry
                    // function's place is then kept.
                    if (s->getLoc().line > 0) loc = s->getLoc();
                }
        }
        // The member's place wins over the parameter's, which points the message at the
        // declaration that lacks or misuses the semantic.
        if (type && type->isStruct() && !member.empty())
            for (const TTypeLoc &m : *type->getStruct())
                if (m.type->getFieldName().c_str() == member && m.loc.line > 0) loc = m.loc;
        return loc;
    }

    // Null until a traversal of the tree has met the entry function. This pointer and those in
    // `variables` belong to the tree, which must outlive this object.
    const TIntermAggregate *function = nullptr;
    std::vector<TIntermSymbol *> variables;

    // The parameters are one child of the function node, next to its body. Returns null when the
    // function is unset or has no such child, so callers test the result.
    const TIntermAggregate *parametersOf() const {
        if (!function) return nullptr;
        for (TIntermNode *n : function->getSequence())
            if (TIntermAggregate *a = n->getAsAggregate(); a && a->getOp() == EOpParameters) return a;
        return nullptr;
    }

private:
    std::string wrapped;
};

// Every function definition, by glslang's mangled name.
class Functions : public TIntermTraverser {
public:
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        // Call nodes carry the same mangled name, which is what lets findPixelOnly go from a call
        // to the body it runs.
        if (node->getOp() == EOpFunction) byName[node->getName().c_str()] = node;
        // Function definitions do not nest, so nothing below one needs a visit.
        return node->getOp() != EOpFunction;
    }
    std::map<std::string, TIntermAggregate *> byName;
};

// In one function: the functions it calls, and the first operation only a pixel stage has (a
// derivative, a sampling whose level of detail comes from derivatives, discard).
class PixelOnly : public TIntermTraverser {
public:
    // The three visitors are needed because glslang spreads these operations over different node
    // kinds: samplings are aggregates, derivatives are unary nodes and discard is a branch. All
    // three hand their operator to note().
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        if (node->getOp() == EOpFunctionCall) calls.push_back(node->getName().c_str());
        note(node->getOp(), node->getLoc());
        return true;
    }
    bool visitUnary(TVisit, TIntermUnary *node) override {
        note(node->getOp(), node->getLoc());
        return true;
    }
    bool visitBranch(TVisit, TIntermBranch *node) override {
        note(node->getFlowOp(), node->getLoc());
        return true;
    }
    // Mangled names in the order met, duplicates included. findPixelOnly drops the repeats.
    std::vector<std::string> calls;
    // Null means nothing was found, and `loc` has a meaning only when this is set.
    const char *what = nullptr;
    TSourceLoc loc{};

private:
    void note(TOperator op, const TSourceLoc &at) {
        // Keeps the first operation met. The traversal itself goes on, since the visitors return
        // true regardless.
        if (what) return;
        switch (op) {
        case EOpKill:
        case EOpDemote: what = "discard is only available to a pixel stage"; break;
        case EOpDPdx:
        case EOpDPdy:
        case EOpFwidth:
        case EOpDPdxFine:
        case EOpDPdyFine:
        case EOpFwidthFine:
        case EOpDPdxCoarse:
        case EOpDPdyCoarse:
        case EOpFwidthCoarse: what = "ddx, ddy and fwidth are only available to a pixel stage"; break;
        // Only samplings with an implicit level of detail are listed. Those given an explicit
        // level or gradients have operators of their own and fall to the default case.
        case EOpTexture:
        case EOpTextureProj:
        case EOpTextureOffset:
        case EOpTextureProjOffset:
        case EOpSparseTexture:
        case EOpSparseTextureOffset:
        case EOpTextureQueryLod:
            what =
                "Sample, SampleBias, SampleCmp and CalculateLevelOfDetail take their level of detail from "
                "derivatives, which only a pixel stage has: use SampleLevel, SampleGrad or SampleCmpLevelZero";
            break;
        default: return;
        }
        loc = at;
    }
};

// The first pixel-only operation in the functions `entry` reaches, or false.
bool findPixelOnly(TIntermAggregate *entry, const Functions &functions, const char *&what, TSourceLoc &loc) {
    // Functions still to scan, taken from the back. The "first" operation is therefore the first
    // in this visiting order, which need not be the first in the source. Branch conditions are not
    // weighed: an operation counts even if its branch would never run.
    std::vector<TIntermAggregate *> pending{entry};
    // The entry is marked from the start and each function is queued at most once, so the loop
    // ends even when functions call each other in a circle.
    std::set<TIntermAggregate *> seen{entry};
    while (!pending.empty()) {
        TIntermAggregate *function = pending.back();
        pending.pop_back();
        // A fresh scan for each function keeps the calls of one from being followed again under
        // the next.
        PixelOnly scan;
        function->traverse(&scan);
        if (scan.what) {
            what = scan.what;
            loc = scan.loc;
            return true;
        }
        for (const std::string &callee : scan.calls) {
            // A callee with no definition in the tree has no body to scan and is passed over.
            auto it = functions.byName.find(callee);
            if (it != functions.byName.end() && seen.insert(it->second).second) pending.push_back(it->second);
        }
    }
    return false;
}

// Single-argument constructors that narrow a vector, with where they stand.
class Narrowings : public TIntermTraverser {
public:
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        // Conversions appear in the tree as constructor nodes whether the source spelled them out
        // or not. This visitor records both, and truncationWarnings tells them apart by the source
        // text.
        if (node->getOp() > EOpConstructGuardStart && node->getOp() < EOpConstructGuardEnd &&
            node->getSequence().size() == 1) {
            const TIntermTyped *argument = node->getSequence()[0]->getAsTyped();
            const TType &to = node->getType();
            // A float4 turned into a float2 is recorded since 2 is less than 4, and one turned
            // into a float counts too, a scalar having size 1. Matrices, arrays and structs are
            // left out because their vector size does not describe them.
            if (argument && argument->getType().isVector() && !to.isMatrix() && !to.isArray() && !to.isStruct() &&
                to.getVectorSize() < argument->getType().getVectorSize())
                places.push_back(node->getLoc());
        }
        return true;
    }
    std::vector<TSourceLoc> places;
};

// Accepts a scalar type name alone or with one digit from 1 to 4: "float" and "float2" pass, while
// "float5" and "float2x2" do not.
bool isTypeName(std::string_view word) {
    for (std::string_view base : {"float", "half", "double", "int", "uint", "bool", "dword", "min16float", "min10float",
                                  "min16int", "min12int", "min16uint"}) {
        if (word.substr(0, base.size()) != base) continue;
        const std::string_view rest = word.substr(base.size());
        if (rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4')) return true;
    }
    return false;
}

// The result is a view into the caller's text, as is wordBefore's, so neither may outlive the line
// it was cut from.
std::string_view trimmedRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Gives "float2" for "a = float2 " and nothing when the text ends in another character, such as
// "=" or ")". The cast to unsigned char is needed because isalnum is undefined for negative
// values.
std::string_view wordBefore(std::string_view s) {
    s = trimmedRight(s);
    size_t start = s.size();
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(s[start - 1])) || s[start - 1] == '_')) --start;
    return s.substr(start);
}

// Whether the value that starts at `column` (1-based) of `line` is written as a constructor's
// single argument, "float2(v)", or after a cast, "(float2)v".
bool writtenAsConversion(std::string_view line, int column) {
    // A column one past the end is still accepted, since only the text before it is read. Any
    // other column outside the line gives false, which counts as an implicit conversion.
    if (column < 1 || size_t(column) > line.size() + 1) return false;
    // In "float2 a = float2(v);" the value stands at column 19, so this is "float2 a = float2("
    // and the loop finds the type name. In "float2 a = v;" it is "float2 a =", which neither test
    // below accepts.
    std::string_view before = trimmedRight(line.substr(0, size_t(column - 1)));
    // Parentheses around the value: the word before them says what they are, "float2(" a
    // constructor, "f(" a call; none, and what stands before them counts ("(float2)(v").
    while (!before.empty() && before.back() == '(') {
        const std::string_view rest = trimmedRight(before.substr(0, before.size() - 1));
        const std::string_view word = wordBefore(rest);
        // The nearest word decides at once, with no look further out: in "float2(f(v" the value is
        // the argument of `f`, whatever encloses that call.
        if (!word.empty()) return isTypeName(word);
        before = rest;
    }
    if (!before.empty() && before.back() == ')') {
        // For "(float2)" the size is 8 and `open` is 0, so 6 characters remain between the
        // parentheses. Without an opening parenthesis on this line the cast cannot be recognised.
        const size_t open = before.rfind('(');
        if (open == std::string_view::npos) return false;
        std::string_view inside = before.substr(open + 1, before.size() - open - 2);
        while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t')) inside.remove_prefix(1);
        return isTypeName(trimmedRight(inside));
    }
    return false;
}

// What a stage may read or write under a system-value name; other "SV_" names are not system
// values of these profiles (a misspelling, or one of a later shader model).
struct SystemValue {
    // Upper-case and without an index, the form checkStageInterface compares after it has cut the
    // digits off.
    const char *name;
    // One pair for each stage. checkStageInterface picks the pair by stage and the flag by the
    // variable's direction.
    bool vertexIn, vertexOut, geometryIn, geometryOut, pixelIn, pixelOut;
    // The highest index that may follow the name: 7 allows SV_Target0 to SV_Target7, and 0 allows
    // only the bare name or a zero.
    int maxIndex;
};
constexpr SystemValue kSystemValues[] = {
    {"SV_VERTEXID", true, true, true, true, true, false, 0},
    {"SV_INSTANCEID", true, true, true, true, true, false, 0},
    {"SV_POSITION", true, true, true, true, true, false, 0},
    {"SV_CLIPDISTANCE", true, true, true, true, true, false, 1},
    {"SV_CULLDISTANCE", true, true, true, true, true, false, 1},
    {"SV_TARGET", false, false, false, false, false, true, 7},
    {"SV_DEPTH", false, false, false, false, false, true, 0},
    {"SV_COVERAGE", false, false, false, false, false, true, 0},
    {"SV_ISFRONTFACE", false, false, false, true, true, false, 0},  // a geometry stage may write it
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
    // A null name becomes an empty string here, because building a std::string from null is
    // undefined.
    const std::string file = loc.getFilename() ? loc.getFilename() : fileName ? fileName : "";
    if (loc.line <= 0) return messagePrefix(fileName);
    return (file.empty() ? std::string() : file + ":") + std::to_string(loc.line) + ": ";
}

// "input parameter 't'", "member 'c' of the return value" for the variable glslang made.
std::string describe(const std::string &name, bool input) {
    // The same split as in placeOf, so the words and the place of a message speak of the same
    // declaration. The direction is named only for parameters, as a return value can only be an
    // output.
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string whole = base == "@entryPointOutput"
                                  ? std::string("the return value")
                                  : std::string(input ? "input" : "output") + " parameter '" + base + "'";
    return dot == std::string::npos ? whole : "member '" + name.substr(dot + 1) + "' of " + whole;
}

// A geometry stage emits 1 to 1024 vertices of at most 1024 scalars all told, reads as many
// vertices as its input primitive has, and has a stream to emit them to.
bool geometryFits(const TIntermediate &tree, const Interface &interface, const char *entryPoint, const char *fileName,
                  std::string &errors) {
    // Every message of this function points at the entry function, which the caller has made sure
    // exists.
    const std::string where = place(interface.function->getLoc(), fileName);
    // The caller has already refused a missing maxvertexcount, so this is a number the source
    // gave.
    const int vertices = tree.getVertices();
    if (vertices < 1 || vertices > 1024) {
        errors += where + "error: maxvertexcount(" + std::to_string(vertices) + ") is outside 1 to 1024\n";
        return false;
    }
    if (tree.getOutputPrimitive() == ElgNone) {
        errors += where + "error: geometry stage '" + entryPoint +
                  "' has no output stream (inout PointStream, LineStream or TriangleStream)\n";
        return false;
    }
    int scalars = 0;
    // For a triangle this is 3. The array check below runs only for a positive size, so a
    // primitive without one is not compared.
    const int wanted = TQualifier::mapGeometryToSize(tree.getInputPrimitive());
    for (const TIntermSymbol *v : interface.variables) {
        const TType &type = v->getType();
        if (v->getQualifier().isPipeOutput()) {
            // Counts all components of the variable, so a float4 position and a float2 coordinate
            // add up to 6.
            scalars += type.computeNumComponents();
        }
    }
    // The entry function's array parameter is the primitive's vertices, as declared.
    if (const TIntermAggregate *parameters = interface.parametersOf(); parameters && wanted > 0)
        for (TIntermNode *n : parameters->getSequence())
            if (const TIntermSymbol *p = n->getAsSymbolNode();
                p && p->getType().isArray() && p->getType().getOuterArraySize() != wanted) {
                // Reached, for example, when a triangle stage declares an array of 2 vertices
                // where 3 are wanted.
                errors += where + "error: the input primitive has " + std::to_string(wanted) + " vertices; '" +
                          p->getName().c_str() + "' holds " + std::to_string(p->getType().getOuterArraySize()) + "\n";
                return false;
            }
    // With 6 scalars a vertex, 170 vertices make 1020 and pass, while 171 make 1026 and are
    // refused. The earlier bound on `vertices` keeps one factor at 1024 or less.
    if (scalars > 0 && vertices * scalars > 1024) {
        errors += where + "error: maxvertexcount(" + std::to_string(vertices) + ") times the " +
                  std::to_string(scalars) + " scalars of each vertex is over the 1024 a geometry stage emits\n";
        return false;
    }
    return true;
}

}  // namespace

std::string callLocation(const TIntermediate &tree, const std::string &mangledName, const char *fileName) {
    if (!tree.getTreeRoot()) return std::string();
    class FirstCall : public TIntermTraverser {
    public:
        explicit FirstCall(const std::string &name) : name(name) {}
        bool visitAggregate(TVisit, TIntermAggregate *node) override {
            // The whole mangled name is compared, parameter types included, so a call of another
            // overload does not match.
            if (!found && node->getOp() == EOpFunctionCall && node->getName().c_str() == name) {
                found = true;
                loc = node->getLoc();
            }
            // Returning false only skips the children of this node. The traversal still visits its
            // siblings, which is why the test above looks at `found` first.
            return !found;
        }
        // A reference to the caller's string, which holds because the object lives only within
        // this call.
        const std::string &name;
        bool found = false;
        TSourceLoc loc{};
    } call(mangledName);
    tree.getTreeRoot()->traverse(&call);
    return call.found && call.loc.line > 0 ? place(call.loc, fileName) : std::string();
}

std::string truncationWarnings(const TIntermediate &tree, std::string_view text, const char *fileName) {
    if (!tree.getTreeRoot()) return std::string();
    Narrowings narrowings;
    tree.getTreeRoot()->traverse(&narrowings);
    std::string warnings;
    std::set<std::pair<std::string, int>> seen;  // one warning a line
    for (const TSourceLoc &loc : narrowings.places) {
        // The same fallback as in place(), so the file used to tell lines apart is the one the
        // warning prints.
        const std::string file = loc.getFilename() ? loc.getFilename() : fileName ? fileName : "";
        std::string line;
        // The order matters: findLine has to succeed before writtenAsConversion reads `line`. A
        // narrowing whose source line cannot be found is dropped without a warning.
        if (loc.line <= 0 || seen.count({file, loc.line}) || !findLine(text, fileName, file, loc.line, line) ||
            writtenAsConversion(line, loc.column))
            continue;
        // Marked only once a warning is given, so an explicit conversion does not hide an implicit
        // one later on the same line. The file is part of the key because #line can give two files
        // the same line number.
        seen.insert({file, loc.line});
        warnings += "WARNING: " + place(loc, fileName) + "implicit truncation of vector type\n";
    }
    return warnings;
}

bool checkStageInterface(const TIntermediate &tree, ShaderStage stage, const char *profile, const char *entryPoint,
                         const char *fileName, std::string &errors) {
    // Without a tree or an entry point there is nothing to check, and true here means only that
    // this function has no objection.
    if (!tree.getTreeRoot() || !entryPoint) return true;
    Interface interface(entryPoint);
    // Fills `function` and `variables`, which everything below reads.
    tree.getTreeRoot()->traverse(&interface);
    if (!interface.function) return true;  // the linker says the entry point is missing
    const std::string p = profile ? profile : "";
    // Tested before geometryFits, which would otherwise report the unset marker as a vertex count
    // out of range.
    if (stage == ShaderStage::Geometry && tree.getVertices() == TQualifier::layoutNotSet) {
        errors += place(interface.function->getLoc(), fileName) + "error: geometry stage '" + entryPoint +
                  "' has no [maxvertexcount(N)] attribute\n";
        return false;
    }
    if (stage == ShaderStage::Geometry && !geometryFits(tree, interface, entryPoint, fileName, errors)) return false;
    if (stage != ShaderStage::Pixel) {
        // The whole tree is indexed first, so a call resolves wherever in the tree its function is
        // defined.
        Functions functions;
        tree.getTreeRoot()->traverse(&functions);
        const char *what = nullptr;
        TSourceLoc loc{};
        // traverse() takes a non-const node. The visitor used there only reads, so the cast
        // changes nothing in the tree.
        if (findPixelOnly(const_cast<TIntermAggregate *>(interface.function), functions, what, loc)) {
            errors += place(loc, fileName) + "error: " + what + " (profile " + p + ")\n";
            return false;
        }
    }
    // From here on errors add up instead of ending the check, so one compile lists each variable
    // at fault.
    bool ok = true;
    for (const TIntermSymbol *v : interface.variables) {
        const char *semantic = v->getQualifier().semanticName;
        if (!semantic) {
            // A variable that glslang has already tied to a built-in needs no semantic name of its
            // own.
            if (v->getQualifier().builtIn != EbvNone) continue;
            errors += place(interface.placeOf(v->getName().c_str()), fileName) + "error: '" + entryPoint +
                      "': " + describe(v->getName().c_str(), v->getQualifier().isPipeInput()) + " has no semantic\n";
            ok = false;
            continue;
        }
        std::string name = semantic;
        // Cuts the trailing digits off: "TEXCOORD12" becomes "TEXCOORD" with index text "12", and
        // "SV_POSITION" keeps its whole name with an empty index.
        size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        const std::string indexText = name.substr(digits);
        name.resize(digits);
        const bool input = v->getQualifier().isPipeInput();
        const std::string where = place(interface.placeOf(v->getName().c_str()), fileName);
        // The shared start of the messages below, each of which adds its own reason and the line
        // end.
        const std::string invalid =
            where + "error: invalid " + p + " " + (input ? "input" : "output") + " semantic '" + semantic + "'";
        const bool systemValue = name.compare(0, 3, "SV_") == 0;
        bool known = false;
        for (const SystemValue &sv : kSystemValues) known |= name == sv.name;
        // Only "SV_" names are held to the table. Other semantics match no row, so apart from the
        // pixel output rule below they pass unchecked.
        if (systemValue && !known) {
            errors += invalid + ": no system value of this profile has that name\n";
            ok = false;
            continue;
        }
        if (!systemValue && stage == ShaderStage::Pixel && !input) {
            errors += invalid + ": a pixel stage writes SV_Target0 to SV_Target7, SV_Depth and SV_Coverage\n";
            ok = false;
            continue;
        }
        for (const SystemValue &sv : kSystemValues) {
            if (name != sv.name) continue;
            // A vertex stage writing SV_Depth reads `vertexOut` of that row, which is false, and
            // is refused.
            const bool allowed = stage == ShaderStage::Vertex     ? (input ? sv.vertexIn : sv.vertexOut)
                                 : stage == ShaderStage::Geometry ? (input ? sv.geometryIn : sv.geometryOut)
                                                                  : (input ? sv.pixelIn : sv.pixelOut);
            // Indices past the range are refused; a long run of digits is past it as well.
            const bool indexOk = indexText.size() < 3 && (indexText.empty() || std::stoi(indexText) <= sv.maxIndex);
            // These two names are refused under ps_4_0 alone. The profile text is compared
            // exactly, so any other profile passes this test.
            const bool profileOk = (name != "SV_COVERAGE" && name != "SV_SAMPLEINDEX") || p != "ps_4_0";
            // Stage and profile come before the index, so a variable wrong in both ways gets one
            // message, the more basic one.
            if (!allowed || !profileOk) {
                errors += invalid + ": a " + stageWord(stage) + " stage cannot " + (input ? "read" : "write") + " it" +
                          (profileOk ? "" : " under this profile") + "\n";
                ok = false;
            } else if (!indexOk) {
                errors += invalid + ": legal indices are 0 to " + std::to_string(sv.maxIndex) + "\n";
                ok = false;
            }
        }
    }
    // False as soon as one variable failed, with a line in `errors` for each.
    return ok;
}

}  // namespace zd::d3d10
