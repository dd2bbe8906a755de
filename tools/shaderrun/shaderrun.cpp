// shaderrun FILE.shd OUT.dds [options]: draws a shader file once, headless, and saves what it drew.
// With --stream-out FILE it also writes, one line per vertex, what the stage before the rasteriser
// (the geometry stage, or the vertex stage without one) emitted: every output of its signature.
// For people writing shaders on the renderer, and for black-box tests of the graphics layer: the
// file goes through loadShader, the draw has no vertex input (the vertex stage makes positions
// from SV_VertexID), and the target is read back and written as a DDS file. The renderer's
// messages (the compiler's "file:line: message", "Couldn't load ...") reach standard error as they
// stand: showError's fallback, since no sink is installed.
#include <d3d10_1.h>
#include <zd_com.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"
#include "StreamOut.h"

namespace {

const char kUsage[] =
    "usage: shaderrun FILE.shd OUT.dds [--size WxH] [--format NAME] [--depth NAME] [--set NAME=T:V1,V2,...]\n"
    "                 [--texture NAME=IMAGE] [--sampler NAME=FILTER[:ADDRESS[:MINLOD:MAXLOD]]]\n"
    "                 [--vertices N] [--topology list|strip|lines|linestrip|points] [--instances N]\n"
    "                 [-D NAME[=VALUE]] [--stream-out FILE]\n"
    "  T is f (float), i (signed int), u (unsigned int) or b (bool as 0 or 1), 32 bits each\n"
    "  FILTER is point, linear, trilinear or aniso; ADDRESS is wrap, clamp, mirror or border\n"
    "  --format names a colour format (RGBA8, RGBA32F, R32UI, RGBA16I, ...); --depth a depth\n"
    "  format (D16, D24, D24S8, D32F): the target is cleared to 1 and drawn with a less-than test\n"
    "  --stream-out writes the vertices the geometry stage (or the vertex stage without one) emits,\n"
    "  one line each with every output by semantic; OUT.dds may then be left out\n";

struct Binding {
    std::string name, value;
};
struct Constant {
    std::string name;
    std::vector<uint32_t> words;
};

struct Sampler {
    std::string name;
    D3D10_SAMPLER_DESC desc;
};

struct Options {
    const char *shader = nullptr, *output = nullptr;
    int width = 64, height = 64;
    Format format = FORMAT_RGBA32F;
    Format depth = FORMAT_NONE;
    std::vector<Constant> constants;
    std::vector<Binding> textures;
    std::vector<Sampler> samplers;
    std::string defines;  // "#define NAME VALUE" lines
    int vertices = 3;
    int instances = 1;  // more than one: an instanced draw, SV_InstanceID counting from 0
    int primitive = PRIMITIVE_TRIANGLE_LIST;
    const char *streamOut = nullptr;  // the text file of the streamed vertices
};

bool fail(const std::string &message) {
    std::fprintf(stderr, "shaderrun: %s\n", message.c_str());
    return false;
}

// "NAME=REST" into its two halves; false when there is no '=' or no name.
bool splitBinding(const char *text, Binding &out) {
    const char *eq = std::strchr(text, '=');
    if (!eq || eq == text) return false;
    out.name.assign(text, eq);
    out.value = eq + 1;
    return true;
}

// One value of a --set list as the 32-bit word the shader reads.
bool parseWord(char type, const std::string &text, uint32_t &word) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    if (type == 'f') {
        const float f = std::strtof(text.c_str(), &end);
        std::memcpy(&word, &f, 4);
    } else if (type == 'i') {
        const long long v = std::strtoll(text.c_str(), &end, 0);
        if (v < INT32_MIN || v > INT32_MAX) return false;
        word = uint32_t(int32_t(v));
    } else if (type == 'u') {
        if (text[0] == '-') return false;
        const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
        if (v > UINT32_MAX) return false;
        word = uint32_t(v);
    } else if (type == 'b') {
        if (text == "true" || text == "1") word = 1;
        else if (text == "false" || text == "0") word = 0;
        else return false;
        return true;
    } else {
        return false;
    }
    return errno == 0 && end && *end == 0;
}

bool parseConstant(const char *text, Constant &out) {
    Binding b;
    if (!splitBinding(text, b) || b.value.size() < 2 || b.value[1] != ':')
        return fail(std::string("--set wants NAME=T:V1,V2,... and got \"") + text + "\"");
    out.name = b.name;
    const char type = b.value[0];
    size_t start = 2;
    while (true) {
        const size_t comma = b.value.find(',', start);
        const std::string item = b.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        uint32_t word = 0;
        if (!parseWord(type, item, word))
            return fail("--set " + out.name + ": \"" + item + "\" is no value of type " + std::string(1, type));
        out.words.push_back(word);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// The image library names the formats its files carry; the integer ones a target or texture may
// have are named here, as Direct3D's formats are written (R32UI, RGBA16I).
Format formatNamed(const char *name) {
    const Format named = Image::findFormatByName(name);
    if (named != FORMAT_NONE) return named;
    static const char *const kIntegerNames[] = {"R16I",   "RG16I",   "RGB16I",  "RGBA16I", "R32I",    "RG32I",
                                                "RGB32I", "RGBA32I", "R16UI",   "RG16UI",  "RGB16UI", "RGBA16UI",
                                                "R32UI",  "RG32UI",  "RGB32UI", "RGBA32UI"};
    for (int i = 0; i < int(std::size(kIntegerNames)); ++i)
        if (strcasecmp(kIntegerNames[i], name) == 0) return Format(FORMAT_R16I + i);
    return FORMAT_NONE;
}

Format depthFormatNamed(const char *name) {
    static const char *const kDepthNames[] = {"D16", "D24", "D24S8", "D32F"};
    for (int i = 0; i < int(std::size(kDepthNames)); ++i)
        if (strcasecmp(kDepthNames[i], name) == 0) return Format(FORMAT_D16 + i);
    return FORMAT_NONE;
}

// "point", "linear:wrap", "trilinear:clamp:1:1": the filter, the address mode of all three
// coordinates and the LOD range, into a sampler description.
bool parseSampler(const std::string &name, const std::string &text, Sampler &out) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    D3D10_SAMPLER_DESC &d = out.desc;
    std::memset(&d, 0, sizeof d);
    const std::string &filter = parts[0];
    if (filter == "point") d.Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
    else if (filter == "linear") d.Filter = D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT;
    else if (filter == "trilinear") d.Filter = D3D10_FILTER_MIN_MAG_MIP_LINEAR;
    else if (filter == "aniso") d.Filter = D3D10_FILTER_ANISOTROPIC;
    else return fail("--sampler " + name + ": \"" + filter + "\" is no filter (point, linear, trilinear, aniso)");
    D3D10_TEXTURE_ADDRESS_MODE address = D3D10_TEXTURE_ADDRESS_CLAMP;
    if (parts.size() > 1) {
        const std::string &a = parts[1];
        if (a == "wrap") address = D3D10_TEXTURE_ADDRESS_WRAP;
        else if (a == "clamp") address = D3D10_TEXTURE_ADDRESS_CLAMP;
        else if (a == "mirror") address = D3D10_TEXTURE_ADDRESS_MIRROR;
        else if (a == "border") address = D3D10_TEXTURE_ADDRESS_BORDER;
        else return fail("--sampler " + name + ": \"" + a + "\" is no address mode (wrap, clamp, mirror, border)");
    }
    d.AddressU = d.AddressV = d.AddressW = address;
    d.MaxAnisotropy = d.Filter == D3D10_FILTER_ANISOTROPIC ? 16 : 1;
    d.ComparisonFunc = D3D10_COMPARISON_NEVER;
    d.MinLOD = 0;
    d.MaxLOD = D3D10_FLOAT32_MAX;
    if (parts.size() == 4) {
        char *end = nullptr;
        d.MinLOD = std::strtof(parts[2].c_str(), &end);
        const bool minOk = !parts[2].empty() && *end == 0;
        d.MaxLOD = std::strtof(parts[3].c_str(), &end);
        if (!minOk || parts[3].empty() || *end != 0 || !(d.MinLOD <= d.MaxLOD))
            return fail("--sampler " + name + ": the LOD range wants MINLOD:MAXLOD with MINLOD <= MAXLOD");
    } else if (parts.size() != 1 && parts.size() != 2) {
        return fail("--sampler wants NAME=FILTER[:ADDRESS[:MINLOD:MAXLOD]]");
    }
    out.name = name;
    return true;
}

// -D NAME or -D NAME=VALUE (VALUE 1 when left out), as the compiler's #define.
bool parseDefine(const char *text, std::string &defines) {
    const char *eq = std::strchr(text, '=');
    const std::string name = eq ? std::string(text, eq) : std::string(text);
    const std::string value = eq ? std::string(eq + 1) : std::string("1");
    bool identifier = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name) identifier = identifier && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!identifier || value.find_first_of("\r\n") != std::string::npos)
        return fail(std::string("-D wants NAME or NAME=VALUE on one line and got \"") + text + "\"");
    defines += "#define " + name + " " + value + "\n";
    return true;
}

bool parseCount(const char *text, int low, int high, int &out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = int(v);
    return true;
}

bool parseOption(const char *option, const char *value, Options &o) {
    const std::string opt = option;
    if (opt == "--size") {
        char *end = nullptr;
        const long w = std::strtol(value, &end, 10);
        if (*end != 'x' || w < 1 || w > 8192) return fail("--size wants WxH and got \"" + std::string(value) + "\"");
        const char *rest = end + 1;
        if (!parseCount(rest, 1, 8192, o.height))
            return fail("--size wants WxH and got \"" + std::string(value) + "\"");
        o.width = int(w);
    } else if (opt == "--format") {
        o.format = formatNamed(value);
        if (o.format == FORMAT_NONE) return fail("no image format is named \"" + std::string(value) + "\"");
    } else if (opt == "--depth") {
        o.depth = depthFormatNamed(value);
        if (o.depth == FORMAT_NONE) return fail("no depth format is named \"" + std::string(value) + "\"");
    } else if (opt == "-D") {
        if (!parseDefine(value, o.defines)) return false;
    } else if (opt == "--set") {
        Constant c;
        if (!parseConstant(value, c)) return false;
        o.constants.push_back(std::move(c));
    } else if (opt == "--texture" || opt == "--sampler") {
        Binding b;
        if (!splitBinding(value, b) || b.value.empty()) return fail(opt + " wants NAME=VALUE");
        if (opt == "--texture") {
            o.textures.push_back(std::move(b));
        } else {
            Sampler sampler;
            if (!parseSampler(b.name, b.value, sampler)) return false;
            o.samplers.push_back(std::move(sampler));
        }
    } else if (opt == "--stream-out") {
        o.streamOut = value;
    } else if (opt == "--vertices") {
        if (!parseCount(value, 0, 1 << 24, o.vertices)) return fail("--vertices wants a count");
    } else if (opt == "--instances") {
        if (!parseCount(value, 1, 1 << 24, o.instances)) return fail("--instances wants a count of at least 1");
    } else if (opt == "--topology") {
        static const struct {
            const char *name;
            int primitive;
        } kTopologies[] = {{"list", PRIMITIVE_TRIANGLE_LIST},
                           {"strip", PRIMITIVE_TRIANGLE_STRIP},
                           {"lines", PRIMITIVE_LINE_LIST},
                           {"linestrip", PRIMITIVE_LINE_STRIP},
                           {"points", PRIMITIVE_POINT_LIST}};
        bool known = false;
        for (const auto &t : kTopologies)
            if (std::strcmp(value, t.name) == 0) o.primitive = t.primitive, known = true;
        if (!known) return fail("--topology is list, strip, lines, linestrip or points");
    } else {
        return fail("unknown option " + opt);
    }
    return true;
}

bool parseArguments(int argc, char **argv, Options &o) {
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-D", 2) == 0 && argv[i][2]) {  // -DNAME=VALUE in one word
            if (!parseDefine(argv[i] + 2, o.defines)) return false;
            continue;
        }
        if (std::strncmp(argv[i], "--", 2) != 0 && std::strcmp(argv[i], "-D") != 0) {
            files.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc) return fail(std::string(argv[i]) + " wants a value");
        if (!parseOption(argv[i], argv[i + 1], o)) return false;
        ++i;
    }
    if (files.size() != 2 && !(files.size() == 1 && o.streamOut)) return false;
    o.shader = files[0];
    o.output = files.size() == 2 ? files[1] : nullptr;
    return true;
}

// The target's level 0 as an Image of `format`, through a staging copy.
bool readBack(ID3D10Device1 *device, ID3D10Resource *resource, Format format, Image &out) {
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D *>(resource)->GetDesc(&desc);
    desc.Usage = D3D10_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    zd::ComPtr<ID3D10Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, staging.put())) || !staging) return false;
    device->CopyResource(staging.get(), resource);
    uint8_t *pixels = out.createEmpty(format, int(desc.Width), int(desc.Height));
    D3D10_MAPPED_TEXTURE2D mapped;
    if (!pixels || FAILED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) return false;
    const size_t row = size_t(desc.Width) * size_t(Image::getBytesPerPixel(format));
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(pixels + y * row, static_cast<const uint8_t *>(mapped.pData) + y * mapped.RowPitch, row);
    staging->Unmap(0);
    return true;
}

// Whether the draw can make any pixel: a vertex stage, a pixel stage or a depth target to see its
// work in, and enough vertices for one primitive.
bool drawable(const Shader &shader, const Options &o) {
    if (!shader.vertexShader)
        return fail(std::string(o.shader) + ": no [Vertex shader] section: nothing can be drawn without one");
    if (!shader.pixelShader && o.depth == FORMAT_NONE && !o.streamOut)
        return fail(std::string(o.shader) +
                    ": no [Fragment shader] section and no --depth: nothing reaches the target");
    const int least = o.primitive == PRIMITIVE_POINT_LIST                                         ? 1
                      : o.primitive == PRIMITIVE_LINE_LIST || o.primitive == PRIMITIVE_LINE_STRIP ? 2
                                                                                                  : 3;
    if (o.vertices < least)
        return fail(std::to_string(o.vertices) + " vertices make no primitive of this topology: nothing is drawn");
    return true;
}

// What a stage reads from the one before it, by semantic as Direct3D links them: an input the
// stage before does not write reads undefined values, one it writes as a float and reads as an
// integer (or the reverse) reads the other's bits (a linkage error at the draw there). The file
// is refused instead of drawn.
bool stagesMeet(const std::vector<uint8_t> &writerCode, const char *writer, const std::vector<uint8_t> &readerCode,
                const char *reader, const Options &o) {
    zd::ComPtr<ID3D10ShaderReflection> out, in;
    D3D10_SHADER_DESC outDesc{}, inDesc{};
    if (FAILED(D3D10ReflectShader(writerCode.data(), writerCode.size(), out.put())) ||
        FAILED(D3D10ReflectShader(readerCode.data(), readerCode.size(), in.put())) || FAILED(out->GetDesc(&outDesc)) ||
        FAILED(in->GetDesc(&inDesc)))
        return fail(std::string(o.shader) + ": the stages' signatures cannot be read");
    for (UINT i = 0; i < inDesc.InputParameters; ++i) {
        D3D10_SIGNATURE_PARAMETER_DESC read{};
        if (FAILED(in->GetInputParameterDesc(i, &read)) || read.SystemValueType != D3D10_NAME_UNDEFINED) continue;
        const std::string semantic = std::string(read.SemanticName) + std::to_string(read.SemanticIndex);
        bool written = false;
        for (UINT k = 0; k < outDesc.OutputParameters && !written; ++k) {
            D3D10_SIGNATURE_PARAMETER_DESC w{};
            if (FAILED(out->GetOutputParameterDesc(k, &w)) || w.SemanticIndex != read.SemanticIndex ||
                strcasecmp(w.SemanticName, read.SemanticName) != 0)
                continue;
            // Signed and unsigned integers are the same bits; a float read as an integer is not.
            if ((w.ComponentType == D3D10_REGISTER_COMPONENT_FLOAT32) !=
                (read.ComponentType == D3D10_REGISTER_COMPONENT_FLOAT32))
                return fail(std::string(o.shader) + ": the " + reader + " stage reads " + semantic + " as " +
                            (read.ComponentType == D3D10_REGISTER_COMPONENT_FLOAT32 ? "float" : "integer") + ", the " +
                            writer + " stage writes it as " +
                            (w.ComponentType == D3D10_REGISTER_COMPONENT_FLOAT32 ? "float" : "integer"));
            written = true;
        }
        if (!written)
            return fail(std::string(o.shader) + ": the " + reader + " stage reads " + semantic + ", which the " +
                        writer + " stage does not write");
    }
    return true;
}

bool stagesLink(const Shader &shader, const StageKeepingDevice &kept, const Options &o) {
    const bool geometry = shader.geometryShader && !kept.geometryCode.empty();
    if (geometry && !stagesMeet(kept.vertexCode, "vertex", kept.geometryCode, "geometry", o)) return false;
    if (!shader.pixelShader || kept.pixelCode.empty()) return true;
    return geometry ? stagesMeet(kept.geometryCode, "geometry", kept.pixelCode, "pixel", o)
                    : stagesMeet(kept.vertexCode, "vertex", kept.pixelCode, "pixel", o);
}

// DXGI values of the integer formats, in the order of Format from FORMAT_R16I (0: no DXGI format).
constexpr uint32_t kIntegerDxgi[] = {59, 38, 0, 14, 43, 18, 8, 4, 57, 36, 0, 12, 42, 17, 7, 3};

// The image library writes the formats of the system's own files; an integer target is written
// here, as a DDS file with the DX10 extension naming its DXGI format: 128 header bytes, the 20
// extension bytes, then the rows.
bool saveIntegerDDS(const Image &image, const char *path) {
    const uint32_t dxgi = kIntegerDxgi[image.format - FORMAT_R16I];
    if (!dxgi) return fail("the format has no DDS form: choose one with 1, 2 or 4 channels");
    const uint32_t pitch = uint32_t(image.width * Image::getBytesPerPixel(image.format));
    uint32_t words[37] = {};
    words[0] = 0x20534444;             // "DDS "
    words[1] = 124;                    // header size
    words[2] = 0x1 | 0x2 | 0x4 | 0x8;  // caps, height, width, pitch
    words[3] = uint32_t(image.height);
    words[4] = uint32_t(image.width);
    words[5] = pitch;
    words[19] = 32;          // pixel format size
    words[20] = 0x4;         // FourCC
    words[21] = 0x30315844;  // "DX10"
    words[27] = 0x1000;      // caps: texture
    words[32] = dxgi;
    words[33] = 3;  // 2D texture
    words[35] = 1;  // array size
    uint8_t header[sizeof words];
    for (size_t i = 0; i < sizeof header; ++i) header[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));  // little-endian
    FILE *file = std::fopen(path, "wb");
    if (!file) return false;
    const size_t bytes = size_t(pitch) * size_t(image.height);
    const bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                    std::fwrite(image.getPixels(0), 1, bytes, file) == bytes;
    return std::fclose(file) == 0 && ok;
}

// The other way: a DDS file of one level whose DX10 extension names an integer DXGI format (as
// saveIntegerDDS writes them), into `image`; false for anything else.
bool loadIntegerDDS(const char *path, Image &image) {
    FILE *file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t header[148];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    auto word = [&](int i) {
        return uint32_t(header[4 * i]) | uint32_t(header[4 * i + 1]) << 8 | uint32_t(header[4 * i + 2]) << 16 |
               uint32_t(header[4 * i + 3]) << 24;
    };
    Format format = FORMAT_NONE;
    for (int i = 0; read && i < int(std::size(kIntegerDxgi)); ++i)
        if (kIntegerDxgi[i] && kIntegerDxgi[i] == word(32)) format = Format(FORMAT_R16I + i);
    const uint32_t width = read ? word(4) : 0, height = read ? word(3) : 0;
    bool ok = read && word(0) == 0x20534444 && word(21) == 0x30315844 && format != FORMAT_NONE && width >= 1 &&
              height >= 1 && width <= 16384 && height <= 16384;
    const size_t bytes = size_t(width) * height * size_t(Image::getBytesPerPixel(format));
    if (ok) {  // no allocation larger than what the file holds
        const long start = std::ftell(file);
        ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) - start >= long(bytes) &&
             std::fseek(file, start, SEEK_SET) == 0;
    }
    if (ok) {
        std::vector<uint8_t> pixels(bytes);
        ok = std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size() &&
             image.createFromPixels(pixels.data(), format, int(width), int(height));
    }
    std::fclose(file);
    return ok;
}

// Selects the shader, its constants, textures and samplers, and draws once into `target`.
bool draw(Direct3D10Renderer &r, ShaderID shader, TextureID target, const Options &o, StreamCapture *stream) {
    const SamplerStateID point =
        r.createSamplerState(FILTER_POINT, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    // The renderer's samplers have no LOD range: these are made on the device and kept in its table.
    std::vector<SamplerStateID> samplers;
    for (const Sampler &s : o.samplers) {
        zd::ComPtr<ID3D10SamplerState> state;
        if (FAILED(r.device->CreateSamplerState(&s.desc, state.put())) || !state)
            return fail("--sampler " + s.name + ": the device refused the sampler");
        samplers.push_back(r.samplerStates.add(std::move(state)));
    }
    std::vector<TextureID> textures;
    // Every level the file holds (the renderer's loadTexture keeps only the top one), so the
    // sampler's LOD range can be seen.
    for (const Binding &t : o.textures) {
        Image image;
        if (!image.loadImage(t.value.c_str(), 0) && !loadIntegerDDS(t.value.c_str(), image))
            return fail("couldn't open \"" + t.value + "\" as an image");
        if (image.format == FORMAT_RGBE8) image.unpackFormat();
        const TextureID id = r.createTexture(image, HANDLE_NONE, 0);
        if (id == HANDLE_NONE) return false;  // the renderer said why
        textures.push_back(id);
    }
    TextureID depth = HANDLE_NONE;
    DepthStateID depthTest = HANDLE_NONE;
    if (o.depth != FORMAT_NONE) {
        depth = r.createDepthTarget(o.width, o.height, 1, o.depth, 1, HANDLE_NONE, 0);
        depthTest = r.createDepthState(true, true, D3D10_COMPARISON_LESS, false, 0xFF, D3D10_COMPARISON_ALWAYS,
                                       D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP);
        if (depth == HANDLE_NONE || depthTest == HANDLE_NONE) return false;  // the renderer said why
    }
    const int slices[1] = {-1};
    r.setRenderTargets(&target, 1, depth, -1, slices);
    const float clear[4] = {0, 0, 0, 0};
    r.clearTargets(true, depth != HANDLE_NONE, depth != HANDLE_NONE, clear, 1.0f, 0);
    r.resetSelection(SEL_ALL);
    r.setShader(shader);
    r.setDepthState(depthTest);
    const Shader &s = r.shaders[shader];
    for (const Constant &c : o.constants) {
        // The renderer ignores a name the shader does not have; a person who typed it wants to know.
        bool known = false;
        for (int i = 0; i < s.constantCount && !known; ++i) known = c.name == s.constants[i].name;
        if (!known) return fail(std::string(o.shader) + " has no constant \"" + c.name + "\" (--set)");
        r.setConstantBytes(c.name.c_str(), c.words.data(), int(c.words.size() * 4));
    }
    for (int i = 0; i < s.samplerBindingCount; ++i) r.bindSamplerState(s.samplerBindings[i].name, point);
    for (size_t i = 0; i < samplers.size(); ++i) r.bindSamplerState(o.samplers[i].name.c_str(), samplers[i]);
    for (size_t i = 0; i < textures.size(); ++i) r.bindTexture(o.textures[i].name.c_str(), textures[i]);
    r.commitState();
    if (stream) beginStream(r.device, *stream);
    if (o.instances == 1) {
        r.drawVertices(o.primitive, 0, o.vertices);
    } else {
        // The renderer draws one instance at a time; several go to the device itself.
        r.device->IASetPrimitiveTopology(topologyOf(o.primitive));
        r.device->DrawInstanced(UINT(o.vertices), UINT(o.instances), 0, 0);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parseArguments(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Without a display the layer renders off-screen on a context of its own.
    static char offscreen[] = "SDL_VIDEODRIVER=offscreen";
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) putenv(offscreen);
    zd::ComPtr<ID3D10Device1> device;
    if (FAILED(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                  D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, device.put())) ||
        !device) {
        fail("no Direct3D 10.1 device");
        return 1;
    }
    int status = 1;
    {
        // The stages' code is kept for their signatures; streaming makes the stage before the
        // rasteriser again from it.
        StageKeepingDevice kept(device.get());
        Direct3D10Renderer renderer(&kept);
        renderer.createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);  // what -1 commits
        renderer.viewportWidth = o.width;
        renderer.viewportHeight = o.height;
        const std::string extra = o.defines.empty() ? std::string() : o.defines + "#line 1\n";
        const ShaderID shader = renderer.loadShader(o.shader, extra.empty() ? nullptr : extra.c_str());
        if (shader != HANDLE_NONE &&
            (!drawable(renderer.shaders[shader], o) || !stagesLink(renderer.shaders[shader], kept, o)))
            return 1;
        StreamCapture stream;
        if (shader != HANDLE_NONE && o.streamOut &&
            !prepareStream(device.get(), kept, renderer.shaders[shader], topologyOf(o.primitive),
                           uint64_t(o.vertices) * uint64_t(o.instances), stream))
            return 1;
        const TextureID target =
            shader == HANDLE_NONE ? HANDLE_NONE
                                  : renderer.createRenderTarget(o.width, o.height, 1, 1, o.format, 1, HANDLE_NONE, 0);
        Image image;
        if (target != HANDLE_NONE && draw(renderer, shader, target, o, o.streamOut ? &stream : nullptr)) {
            if (o.streamOut && !finishStream(device.get(), stream, o.streamOut)) status = 1;  // said why
            else if (!o.output) status = 0;
            else if (!readBack(device.get(), renderer.textures[target].resource.get(), o.format, image))
                fail("couldn't read the target back");
            else if (isIntegerFormat(o.format) ? !saveIntegerDDS(image, o.output) : false)
                fail(std::string("couldn't write \"") + o.output + "\"");
            else if (Image::SaveFailure why; !isIntegerFormat(o.format) && !image.saveDDS(o.output, &why))
                fail(std::string("couldn't write \"") + o.output + "\": " + Image::describe(why));
            else status = 0;
        }
    }
    return status;
}
