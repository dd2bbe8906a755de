// shaderrun FILE.shd OUT.dds [options]: draws a shader file once, headless, and saves what it drew.
// For people writing shaders on the renderer, and for black-box tests of the graphics layer: the
// file goes through loadShader, the draw has no vertex input (the vertex stage makes positions
// from SV_VertexID), and the target is read back and written with saveDDS.
#include <d3d10_1.h>
#include <zd_com.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/Image.h"
#include "renderer/Direct3D10Renderer.h"

namespace {

const char kUsage[] =
    "usage: shaderrun FILE.shd OUT.dds [--size WxH] [--format NAME] [--set NAME=T:V1,V2,...]\n"
    "                 [--texture NAME=IMAGE] [--sampler NAME=linear|point] [--vertices N]\n"
    "                 [--topology list|strip] [--instances N]\n"
    "  T is f (float), i (signed int), u (unsigned int) or b (bool as 0 or 1), 32 bits each\n";

struct Binding {
    std::string name, value;
};
struct Constant {
    std::string name;
    std::vector<uint32_t> words;
};

struct Options {
    const char *shader = nullptr, *output = nullptr;
    int width = 64, height = 64;
    Format format = FORMAT_RGBA32F;
    std::vector<Constant> constants;
    std::vector<Binding> textures, samplers;
    int vertices = 3;
    int instances = 1;  // more than one: an instanced draw, SV_InstanceID counting from 0
    int primitive = PRIMITIVE_TRIANGLE_LIST;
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
        o.format = Image::findFormatByName(value);
        if (o.format == FORMAT_NONE) return fail("no image format is named \"" + std::string(value) + "\"");
    } else if (opt == "--set") {
        Constant c;
        if (!parseConstant(value, c)) return false;
        o.constants.push_back(std::move(c));
    } else if (opt == "--texture" || opt == "--sampler") {
        Binding b;
        if (!splitBinding(value, b) || b.value.empty()) return fail(opt + " wants NAME=VALUE");
        if (opt == "--sampler" && b.value != "linear" && b.value != "point")
            return fail("--sampler " + b.name + ": \"" + b.value + "\" is neither linear nor point");
        (opt == "--texture" ? o.textures : o.samplers).push_back(std::move(b));
    } else if (opt == "--vertices") {
        if (!parseCount(value, 0, 1 << 24, o.vertices)) return fail("--vertices wants a count");
    } else if (opt == "--instances") {
        if (!parseCount(value, 1, 1 << 24, o.instances)) return fail("--instances wants a count of at least 1");
    } else if (opt == "--topology") {
        if (std::strcmp(value, "list") == 0) o.primitive = PRIMITIVE_TRIANGLE_LIST;
        else if (std::strcmp(value, "strip") == 0) o.primitive = PRIMITIVE_TRIANGLE_STRIP;
        else return fail("--topology is list or strip");
    } else {
        return fail("unknown option " + opt);
    }
    return true;
}

bool parseArguments(int argc, char **argv, Options &o) {
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            files.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc) return fail(std::string(argv[i]) + " wants a value");
        if (!parseOption(argv[i], argv[i + 1], o)) return false;
        ++i;
    }
    if (files.size() != 2) return false;
    o.shader = files[0];
    o.output = files[1];
    return true;
}

}  // namespace

// What the renderer shows goes to standard error as it stands: the compiler's "file:line:
// message" or "Couldn't load "FILE"", which is what a person writing the shader needs.
void showError(const char *text) { std::fprintf(stderr, "%s\n", text); }

namespace {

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

// Selects the shader, its constants, textures and samplers, and draws once into `target`.
bool draw(Direct3D10Renderer &r, ShaderID shader, TextureID target, const Options &o) {
    const SamplerStateID point =
        r.createSamplerState(FILTER_POINT, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    const SamplerStateID linear =
        r.createSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    std::vector<TextureID> textures;
    for (const Binding &t : o.textures) {
        const TextureID id = r.loadTexture(t.value.c_str(), HANDLE_NONE);
        if (id == HANDLE_NONE) return false;  // the renderer said why
        textures.push_back(id);
    }
    const int slices[1] = {-1};
    r.setRenderTargets(&target, 1, HANDLE_NONE, -1, slices);
    const float clear[4] = {0, 0, 0, 0};
    r.clearTargets(true, false, false, clear, 1.0f, 0);
    r.resetSelection(SEL_ALL);
    r.setShader(shader);
    for (const Constant &c : o.constants) r.setConstantBytes(c.name.c_str(), c.words.data(), int(c.words.size() * 4));
    const Shader &s = r.shaders[shader];
    for (int i = 0; i < s.samplerBindingCount; ++i) r.bindSamplerState(s.samplerBindings[i].name, point);
    for (const Binding &b : o.samplers) r.bindSamplerState(b.name.c_str(), b.value == "linear" ? linear : point);
    for (size_t i = 0; i < textures.size(); ++i) r.bindTexture(o.textures[i].name.c_str(), textures[i]);
    r.commitState();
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
        Direct3D10Renderer renderer(device.get());
        renderer.createRasterizerState(D3D10_CULL_NONE, D3D10_FILL_SOLID, true, false);  // what -1 commits
        renderer.viewportWidth = o.width;
        renderer.viewportHeight = o.height;
        const ShaderID shader = renderer.loadShader(o.shader);
        const TextureID target =
            shader == HANDLE_NONE ? HANDLE_NONE
                                  : renderer.createRenderTarget(o.width, o.height, 1, 1, o.format, 1, HANDLE_NONE, 0);
        Image image;
        if (target != HANDLE_NONE && draw(renderer, shader, target, o)) {
            if (!readBack(device.get(), renderer.textures[target].resource.get(), o.format, image))
                fail("couldn't read the target back");
            else if (!image.saveDDS(o.output)) fail(std::string("couldn't write \"") + o.output + "\"");
            else status = 0;
        }
    }
    return status;
}
