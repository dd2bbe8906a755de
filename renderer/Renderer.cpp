// The base renderer: the selection and cache resets, the commit order, and the two loaders that
// read files before handing the contents to the implementation.
#include "renderer/Renderer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "error/ShowError.h"
#include "image/Image.h"
#include "image/Files.h"
#include "renderer/String.h"

Renderer::Renderer()
    : textureSlotCount(1), renderTargetCount(1), samplerSlotCount(1), viewportWidth(0), viewportHeight(0),
      textVertices(nullptr), textVertexCapacity(0) {}

Renderer::~Renderer() { std::free(textVertices); }

void Renderer::resetSelection(uint32_t flags) {
    if (flags & SEL_SHADER) selectedShader = HANDLE_NONE;
    if (flags & SEL_VERTEX_FORMAT) selectedVertexFormat = HANDLE_NONE;
    if (flags & SEL_VERTEX_BUFFERS) {
        for (int stream = 0; stream < VERTEX_STREAM_COUNT; ++stream) {
            selectedVertexBuffers[stream] = HANDLE_NONE;
            selectedVertexOffsets[stream] = 0;
        }
    }
    if (flags & SEL_INDEX_BUFFER) selectedIndexBuffer = HANDLE_NONE;
    if (flags & SEL_DEPTH_STATE) {
        selectedDepthState = HANDLE_NONE;
        selectedStencilRef = 0;
    }
    if (flags & SEL_BLEND_STATE) {
        selectedBlendState = HANDLE_NONE;
        selectedSampleMask = 0xFFFFFFFF;
    }
    if (flags & SEL_RASTERIZER_STATE) selectedRasterizerState = HANDLE_NONE;
}

void Renderer::resetStateCache() {
    currentShader = HANDLE_NONE;
    currentVertexFormat = HANDLE_NONE;
    for (int stream = 0; stream < VERTEX_STREAM_COUNT; ++stream) {
        currentVertexBuffers[stream] = HANDLE_NONE;
        currentVertexOffsets[stream] = 0;
    }
    currentIndexBuffer = HANDLE_NONE;
    currentDepthState = HANDLE_NONE;
    currentStencilRef = 0;
    currentBlendState = HANDLE_NONE;
    currentSampleMask = 0xFFFFFFFF;
    currentRasterizerState = HANDLE_NONE;

    // A slice of -1 is the whole resource.
    currentColorTargets[0] = TARGET_BACK_BUFFER;
    currentColorSlices[0] = -1;
    for (int i = 1; i < COLOR_TARGET_COUNT; ++i) {
        currentColorTargets[i] = HANDLE_NONE;
        currentColorSlices[i] = -1;
    }
    currentDepthTarget = TARGET_DEPTH_BUFFER;
    currentDepthSlice = -1;

    resetSelection(SEL_ALL);
}

// A handle of the table, -1 or -2; anything else is reported and refused.
bool Renderer::checkHandle(const char *call, const char *kind, int32_t id, int count) {
    if (id == HANDLE_NONE || id == HANDLE_UNCHANGED || (id >= 0 && id < count)) return true;
    std::fprintf(stderr, "renderer: %s: %s %d does not exist\n", call, kind, int(id));
    return false;
}

// The selection fields are public and written directly too: a handle outside its table is left
// out of the commit (the binding stays as it was) instead of being read past the table.
void Renderer::commitState() {
    drawHeldBatches();
    auto keep = [](int32_t &id, const char *kind, int count) {
        if (!checkHandle("commitState", kind, id, count)) id = HANDLE_UNCHANGED;
    };
    keep(selectedShader, "shader", shaders.count);
    keep(selectedVertexFormat, "vertex format", vertexFormats.count);
    for (int32_t &buffer : selectedVertexBuffers) keep(buffer, "vertex buffer", vertexBuffers.count);
    keep(selectedIndexBuffer, "index buffer", indexBuffers.count);
    keep(selectedDepthState, "depth state", depthStates.count);
    keep(selectedBlendState, "blend state", blendStates.count);
    keep(selectedRasterizerState, "rasterizer state", rasterizerStates.count);
    // The order matters: constants follow their shader, vertex buffers take their stride from the
    // vertex format committed just before them.
    if (selectedShader != HANDLE_UNCHANGED) {
        commitShader(selectedShader);
        commitConstants();
    }
    commitTextures();
    commitSamplerStates();
    if (selectedVertexFormat != HANDLE_UNCHANGED) commitVertexFormat(selectedVertexFormat);
    for (int stream = 0; stream < VERTEX_STREAM_COUNT; ++stream) {
        if (selectedVertexBuffers[stream] != HANDLE_UNCHANGED)
            commitVertexBuffer(stream, selectedVertexBuffers[stream], selectedVertexOffsets[stream]);
    }
    if (selectedIndexBuffer != HANDLE_UNCHANGED) commitIndexBuffer(selectedIndexBuffer);
    if (selectedDepthState != HANDLE_UNCHANGED) commitDepthState(selectedDepthState, selectedStencilRef);
    if (selectedBlendState != HANDLE_UNCHANGED) commitBlendState(selectedBlendState, selectedSampleMask);
    if (selectedRasterizerState != HANDLE_UNCHANGED) commitRasterizerState(selectedRasterizerState);
}

namespace {

// Why a file cannot be used, on stderr: the system's reason when it cannot be opened (and, for a
// relative name, the folder it was looked for in), else `otherwise`.
void reportFileFailure(const char *fileName, const char *why) {
    char folder[4096];
    if (fileName && fileName[0] != '/' && fileName[0] != '\\' && imageio::currentFolder(folder, sizeof folder))
        std::fprintf(stderr, "%s: %s (looked for in %s)\n", fileName, why, folder);
    else std::fprintf(stderr, "%s: %s\n", fileName, why);
}

void reportUnreadableImage(const char *fileName) {
    imageio::OpenFailure failure;
    if (FILE *file = imageio::openForReading(fileName, &failure)) {
        std::fclose(file);
        std::fprintf(stderr, "%s: not a readable image (damaged, truncated, too large or of an unknown kind)\n",
                     fileName);
        return;
    }
    reportFileFailure(fileName, failure.notRegularFile ? "not a regular file" : std::strerror(failure.error));
}

}  // namespace

TextureID Renderer::loadTexture(const char *fileName, SamplerStateID sampler) {
    Image image;
    if (!image.loadImage(fileName, IMAGE_TOP_LEVEL_ONLY)) {
        reportUnreadableImage(fileName);
        String message;
        message.appendFormat("Couldn't open \"%s\"", fileName);
        showError(message.str());
        return HANDLE_NONE;
    }
    if (image.format == FORMAT_RGBE8) image.unpackFormat();
    return createTexture(image, sampler, 0);
}

namespace {

const char kVertexMarker[] = "[Vertex shader]";
const char kGeometryMarker[] = "[Geometry shader]";
const char kFragmentMarker[] = "[Fragment shader]";

// A shader file is a few kilobytes of text; anything past this is not one, and would only run the
// text buffers of the loader towards their limits (a device file or a damaged disk never ends).
constexpr size_t kMaxShaderFileSize = size_t(16) << 20;

// Reads a whole file into a zero-terminated buffer the caller frees, and its size; null when it
// cannot, with the reason in `why` for the message. Only regular files are read (a FIFO would
// block the program for ever), and nothing larger than a shader file can be.
char *readWholeFile(const char *fileName, size_t &size, const char *&why) {
    imageio::OpenFailure failure;
    FILE *file = imageio::openForReading(fileName, &failure);
    if (!file) {
        why = failure.notRegularFile ? "not a regular file" : std::strerror(failure.error);
        return nullptr;
    }
    char *buffer = nullptr;
    size_t capacity = 0;
    size = 0;
    for (;;) {
        if (size > kMaxShaderFileSize) {
            why = "larger than a shader file can be";
            std::free(buffer);
            std::fclose(file);
            return nullptr;
        }
        if (size + 4096 + 1 > capacity) {
            capacity = capacity ? capacity * 2 : 8192;
            char *grown = static_cast<char *>(std::realloc(buffer, capacity));
            if (!grown) {
                why = "out of memory";
                std::free(buffer);
                std::fclose(file);
                return nullptr;
            }
            buffer = grown;
        }
        size_t got = std::fread(buffer + size, 1, 4096, file);
        size += got;
        if (got < 4096) break;
    }
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) {
        why = std::strerror(error);
        std::free(buffer);
        return nullptr;
    }
    buffer[size] = '\0';
    return buffer;
}

// Says what is wrong with a shader file in which no section was found, for the person who wrote
// it. (Plain stdio: this library's objects stay free of the standard string's code.)
void reportMissingSections(const char *fileName, const char *buffer, size_t size) {
    if (size == 0) {
        std::fprintf(stderr, "%s: the file is empty\n", fileName);
        return;
    }
    const char *zero = static_cast<const char *>(std::memchr(buffer, 0, size));
    if (zero)
        std::fprintf(stderr, "%s: not a text file (a zero byte at offset %zu), and no section marker before it\n",
                     fileName, size_t(zero - buffer));
    else
        std::fprintf(stderr, "%s: no section marker (\"%s\", \"%s\" or \"%s\") in the file\n", fileName, kVertexMarker,
                     kGeometryMarker, kFragmentMarker);
}

int countLineFeeds(const char *from, const char *to) {
    int lines = 0;
    for (const char *p = from; p < to; ++p) lines += *p == '\n';
    return lines;
}

}  // namespace

// Splits a .shd file at its three markers. Each marker is cut out by a zero over its first
// character, which also ends the header or the section before it.
namespace {

// A line that reads like a section marker but is none of the three ("[Pixel shader]",
// "[vertex Shader]"): without this check its section would silently join the one before it, or
// the file would have no section at all. Returns its line number (from 1), or 0.
int misspeltMarkerLine(const char *buffer) {
    int line = 1;
    for (const char *p = buffer; *p; ++line) {
        const char *end = std::strchr(p, '\n');
        if (!end) end = p + std::strlen(p);
        const char *a = p, *b = end;
        while (a < b && (*a == ' ' || *a == '\t')) ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t' || b[-1] == '\r')) --b;
        if (b - a > 2 && *a == '[' && b[-1] == ']' && !std::memchr(a, '(', size_t(b - a))) {
            const std::string text(a, b);
            std::string lower = text;
            for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            const bool marker = text == kVertexMarker || text == kGeometryMarker || text == kFragmentMarker;
            if (!marker && lower.find("shader") != std::string::npos) return line;
        }
        p = *end ? end + 1 : end;
    }
    return 0;
}

}  // namespace

ShaderID Renderer::loadShader(const char *fileName) { return loadShader(fileName, nullptr); }

ShaderID Renderer::loadShader(const char *fileName, const char *extra) {
    size_t size = 0;
    const char *why = "";
    char *buffer = readWholeFile(fileName, size, why);
    if (!buffer) {
        // A relative name is looked for in the working folder (the executable's): say which.
        reportFileFailure(fileName, why);
        String quoted = String::concat("\"", fileName);
        quoted.append("\"");
        String message = String::concat("Couldn't load ", quoted.str());
        showError(message.str());
        return HANDLE_NONE;
    }
    if (const int line = misspeltMarkerLine(buffer)) {
        String message;
        message.appendFormat("%s:%d: error: unknown section marker; the sections are %s, %s and %s", fileName, line,
                             kVertexMarker, kGeometryMarker, kFragmentMarker);
        showError(message.str());
        std::free(buffer);
        return HANDLE_NONE;
    }
    const char *markers[STAGE_COUNT] = {kVertexMarker, kGeometryMarker, kFragmentMarker};
    char *found[STAGE_COUNT];
    for (int i = 0; i < STAGE_COUNT; ++i) found[i] = std::strstr(buffer, markers[i]);
    const char *header = buffer[0] != '[' ? buffer : nullptr;

    const char *texts[STAGE_COUNT] = {nullptr, nullptr, nullptr};
    int lines[STAGE_COUNT] = {0, 0, 0};
    // Markers are found before any is overwritten, so a zero written for one cannot hide another.
    for (int i = 0; i < STAGE_COUNT; ++i) {
        if (!found[i]) continue;
        char *text = found[i] + std::strlen(markers[i]);
        *found[i] = '\0';
        while (*text == '\r' || *text == '\n') ++text;
        texts[i] = text;
        lines[i] = countLineFeeds(buffer, text);
    }
    // A zero written at a later marker may fall inside an earlier section only where that
    // section runs up to it, which is where it ends anyway.
    ShaderID id = HANDLE_NONE;
    if (texts[STAGE_VERTEX] || texts[STAGE_GEOMETRY] || texts[STAGE_PIXEL]) {
        id = createShader(texts[STAGE_VERTEX], texts[STAGE_GEOMETRY], texts[STAGE_PIXEL], lines[STAGE_VERTEX],
                          lines[STAGE_GEOMETRY], lines[STAGE_PIXEL], header, extra, fileName);
    } else {
        // No message box for this case; the text still says which file and why.
        reportMissingSections(fileName, buffer, size);
    }
    std::free(buffer);
    return id;
}

namespace {

// The .font file: a header word nobody reads, then 256 glyph records of five floats.
constexpr size_t kFontHeaderBytes = 4;
// One immediate draw uploads at most this much; a text needing more is the caller's to split.
constexpr size_t kMaxTextVertexBytes = 65536;

}  // namespace

FontID Renderer::loadFont(const char *fontFile, const char *textureFile, SamplerStateID sampler) {
    FILE *file = imageio::openForReading(fontFile);
    if (!file) return HANDLE_NONE;
    Font font;
    // A file shorter than a full table leaves its missing records empty: they draw nothing.
    std::memset(&font, 0, sizeof(font));
    uint8_t header[kFontHeaderBytes];
    if (std::fread(header, 1, sizeof(header), file) == sizeof(header))
        (void) std::fread(font.glyphs, 1, sizeof(font.glyphs), file);
    std::fclose(file);

    // The texture loader has shown its own message when it fails.
    font.texture = loadTexture(textureFile, sampler);
    if (font.texture == HANDLE_NONE) return HANDLE_NONE;
    return fonts.add(font);
}

float Renderer::getTextWidth(FontID font, const char *text) const {
    if (font < 0 || font >= fonts.count || !text) return 0.0f;
    const Glyph *glyphs = fonts[font].glyphs;
    float width = 0.0f;
    for (const char *p = text; *p; ++p) width += glyphs[static_cast<unsigned char>(*p)].widthRatio;
    return width;
}

void Renderer::fillTextQuads(const char *text, float *vertices, float x, float y, float charWidth, float charHeight,
                             FontID font) const {
    const Glyph *glyphs = fonts[font].glyphs;
    const float lineStart = x;
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') {
            x = lineStart;
            y += charHeight;
            continue;
        }
        const Glyph &g = glyphs[static_cast<unsigned char>(*p)];
        const float x1 = x + g.widthRatio * charWidth, y1 = y + charHeight;
        const float quad[6][4] = {
            {x, y, g.uLeft, g.vTop},     {x1, y, g.uRight, g.vTop}, {x, y1, g.uLeft, g.vBottom},
            {x, y1, g.uLeft, g.vBottom}, {x1, y, g.uRight, g.vTop}, {x1, y1, g.uRight, g.vBottom},
        };
        std::memcpy(vertices, quad, sizeof(quad));
        vertices += 24;
        x = x1;
    }
}

bool Renderer::drawText(FontID font, const char *text, float x, float y, float charWidth, float charHeight,
                        SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    if (font < 0 || font >= fonts.count) return false;
    if (!text) return true;
    size_t characters = 0;
    for (const char *p = text; *p; ++p) characters += *p != '\n';
    if (characters == 0) return true;
    // More than one immediate draw can take (682 characters) would not be drawn anyway; the
    // scratch array is not grown for it.
    const size_t vertexCount = characters * 6;
    if (vertexCount * 16 > kMaxTextVertexBytes) return true;
    if (int32_t(vertexCount) > textVertexCapacity) {
        float *grown = static_cast<float *>(std::realloc(textVertices, vertexCount * 16));
        if (!grown) return true;
        textVertices = grown;
        textVertexCapacity = int32_t(vertexCount);
    }
    fillTextQuads(text, textVertices, x, y, charWidth, charHeight, font);
    drawTexturedPrims(PRIMITIVE_TRIANGLE_LIST, textVertices, int(vertexCount), fonts[font].texture, sampler, blend,
                      depth, nullptr);
    return true;
}
