// Shader creation (compile each stage after a #line directive so messages name the .shd line,
// reflect its constant buffers and bindings), constants set by name with byte comparison and
// per-buffer dirty flags, and the name-based selection of textures and samplers.
#include <d3dx10.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "error/ShowError.h"
#include "renderer/Direct3D10Renderer.h"
#include "renderer/String.h"

namespace {

const char *const kProfiles[STAGE_COUNT] = {"vs_4_1", "gs_4_1", "ps_4_1"};
// Row-major packing makes HLSL read matrices from a constant buffer row by row, so the bytes
// handed to setConstantBytes must be laid out that way; nothing here transposes them.
constexpr UINT kCompileFlags = D3D10_SHADER_PACK_MATRIX_ROW_MAJOR | D3D10_SHADER_ENABLE_STRICTNESS;

// The strings in a reflection description belong to the reflection interface, which createShader
// drops once the record is filled. Records therefore keep their own malloc'ed copy, which
// releaseShader frees with std::free.
char *copyName(const char *name) {
    size_t length = std::strlen(name);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, name, length + 1);
    return copy;
}

// The order must stay the one findByName searches by: plain strcmp, so case counts and "Zoom"
// sorts before "alpha".
template <typename T>
bool byName(const T &a, const T &b) {
    return std::strcmp(a.name, b.name) < 0;
}

// Bisection over a list sorted by byte-wise name comparison.
template <typename T>
const T *findByName(const T *list, int count, const char *name) {
    // With count 0, high starts at -1 and the loop is skipped, so a null list is fine then. In a
    // list of 5 the first probe is index 2; a name that sorts after it moves low to 3, and the
    // next probe is (3 + 4) / 2 = 3.
    int low = 0, high = count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = std::strcmp(name, list[middle].name);
        if (order == 0) return &list[middle];
        if (order > 0) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}

// Calls bind(stage, slot) for each stage in which the named texture or sampler has a slot; an
// unknown name does nothing.
template <typename Bind>
void forEachBindPoint(const ShaderBinding *list, int count, const char *name, Bind bind) {
    const ShaderBinding *binding = findByName(list, count, name);
    if (!binding) return;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        // Slots are per stage: the same name can sit in slot 0 for the vertex stage and slot 3 for
        // the pixel stage, and bind then runs twice. Slot 0 is valid, which is why -1 marks a
        // stage without the name.
        int p = binding->bindPoint[stage];
        if (p >= 0) bind(stage, p);
    }
}

}  // namespace

// Compiles one stage and creates its device object. False when the stage cannot be used; a
// compiler message has then been shown.
bool Direct3D10Renderer::compileStage(int stage, const char *text, int line, const char *header, const char *extra,
                                      const char *fileName, Shader &shader,
                                      zd::ComPtr<ID3D10ShaderReflection> &reflection) {
    // The order matters: extra and header come before the #line directive so that they do not
    // shift the line numbers of the stage's own text. Both have to end in a newline when given,
    // because a directive must start its own line.
    String source;
    if (extra) source.append(extra);
    if (header) source.append(header);
    // The directive numbers the line that follows it, so `line` counts the lines before the text:
    // with line = 41 the first line of the text is reported as 42.
    source.appendFormat("#line %d\n", line + 1);
    source.append(text);

    zd::ComPtr<ID3D10Blob> code, errors;
    HRESULT hr =
        D3DX10CompileFromMemory(source.str(), SIZE_T(source.length), fileName, nullptr, nullptr, "main",
                                kProfiles[stage], kCompileFlags, 0, nullptr, code.put(), errors.put(), nullptr);
    bool created = false;
    // The error blob is read only on this path; warnings from a compile that succeeded are not
    // shown.
    if (FAILED(hr) || !code) {
        if (errors) {
            // The blob's text is not guaranteed to end in a zero.
            const char *text = static_cast<const char *>(errors->GetBufferPointer());
            // The search is bounded by the blob size. A 12-byte blob with its zero at index 11
            // gives length 11; one without a zero gives all 12 bytes.
            const void *end = std::memchr(text, 0, errors->GetBufferSize());
            int length = end ? int(static_cast<const char *>(end) - text) : int(errors->GetBufferSize());
            String message;
            message.appendRange(text, length);
            showError(message.str());
        } else {
            showError("Shader compilation failed");
        }
    } else {
        const void *bytes = code->GetBufferPointer();
        SIZE_T size = code->GetBufferSize();
        HRESULT made;
        // Each call fills only its own member of the record, so the stages of one shader do not
        // disturb each other.
        if (stage == STAGE_VERTEX) made = device->CreateVertexShader(bytes, size, shader.vertexShader.put());
        else if (stage == STAGE_GEOMETRY) made = device->CreateGeometryShader(bytes, size, shader.geometryShader.put());
        else made = device->CreatePixelShader(bytes, size, shader.pixelShader.put());
        // A device refusal is reported only through the return value; no message is shown for it,
        // unlike a compile error.
        created = SUCCEEDED(made);
        if (created) {
            // Input layouts are validated against the vertex shader's signature. It is kept in the
            // record because createVertexFormat needs it after the bytecode has been released.
            if (stage == STAGE_VERTEX) D3D10GetInputSignatureBlob(bytes, size, shader.inputSignature.put());
            // A failed reflection hands out no interface: the stage then has no bindings.
            D3D10ReflectShader(bytes, size, reflection.put());
        }
    }
    // The compiled code and the error text go with their holders.
    return created;
}

// Compiles the given stages in order and stops at the first failure, so a shader is either
// complete or not added at all. Reflection waits until all of them have compiled, because
// constants and bindings are merged by name across stages.
ShaderID Direct3D10Renderer::createShader(const char *vsText, const char *gsText, const char *fsText, int vsLine,
                                          int gsLine, int fsLine, const char *header, const char *extra,
                                          const char *fileName) {
    if (!vsText && !gsText && !fsText) return HANDLE_NONE;
    const char *texts[STAGE_COUNT] = {vsText, gsText, fsText};
    const int lines[STAGE_COUNT] = {vsLine, gsLine, fsLine};

    // Value initialisation sets counts to 0 and pointers to null, which lets releaseShader run on
    // a record that is only partly filled.
    Shader shader{};
    zd::ComPtr<ID3D10ShaderReflection> reflections[STAGE_COUNT];
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        // A stage without text is skipped and keeps a null reflection, which reflectShader takes
        // as a stage with nothing to bind.
        if (!texts[stage]) continue;
        if (!compileStage(stage, texts[stage], lines[stage], header, extra, fileName, shader, reflections[stage])) {
            for (auto &reflection : reflections) reflection.reset();
            releaseShader(shader);
            return HANDLE_NONE;
        }
    }
    reflectShader(shader, reflections);
    for (auto &reflection : reflections) reflection.reset();
    int id = shaders.add(std::move(shader));
    // A table that could not grow leaves the record with us.
    if (id < 0) releaseShader(shader);
    return id;
}

namespace {

// Finds the record named `name` among the first `count` entries (the ones earlier stages made).
template <typename T>
T *findEarlier(T *list, int count, const char *name) {
    // A linear search, because the lists are sorted only after the last stage has been collected.
    for (int k = 0; k < count; ++k)
        if (std::strcmp(list[k].name, name) == 0) return &list[k];
    return nullptr;
}

// The reflection interface of each stage; null for a stage the shader does not have.
using Reflections = zd::ComPtr<ID3D10ShaderReflection>[STAGE_COUNT];

// Every variable of every constant buffer, one record per name across the stages, sorted.
void collectConstants(Shader &shader, const Reflections &reflections, int totalVariables) {
    // The extra element keeps the allocation from being of zero size when the shader has no
    // variables.
    auto *constants = static_cast<ShaderConstant *>(std::calloc(size_t(totalVariables) + 1, sizeof(ShaderConstant)));
    int count = 0;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        // Fixed before the stage adds its own records, so a name is merged only with records of
        // earlier stages and not with another entry of the same stage.
        const int earlier = count;
        // A stage without a reflection has a count of 0 here, so its null interface is not
        // touched.
        for (int i = 0; i < shader.constantBufferCounts[stage]; ++i) {
            ID3D10ShaderReflectionConstantBuffer *buffer = reflections[stage]->GetConstantBufferByIndex(UINT(i));
            D3D10_SHADER_BUFFER_DESC bufferDesc{};
            buffer->GetDesc(&bufferDesc);
            for (UINT v = 0; v < bufferDesc.Variables; ++v) {
                D3D10_SHADER_VARIABLE_DESC variable{};
                if (FAILED(buffer->GetVariableByIndex(v)->GetDesc(&variable)) || !variable.Name) continue;
                if (variable.StartOffset + variable.Size > bufferDesc.Size) continue;  // malformed reflection
                // A variable of no bytes is no constant: Wine's compiler lists the textures and
                // samplers declared among the globals as variables of the globals' buffer.
                if (variable.Size == 0) continue;
                ShaderConstant *record = findEarlier(constants, earlier, variable.Name);
                if (!record) {
                    // totalVariables is the sum reflectShader took over the same buffers and is
                    // the capacity of the array, so no record is written past it.
                    if (count >= totalVariables) continue;
                    record = &constants[count++];
                    record->name = copyName(variable.Name);
                    // calloc has already left the storage pointers null, which is the mark
                    // setConstantBytes tests. Index 0 is a real buffer, so the indices need -1
                    // instead.
                    for (int32_t &index : record->bufferIndex) index = -1;
                }
                // Points straight into the CPU copy of the buffer: a variable at StartOffset 64 in
                // buffer 1 gets the address of that copy plus 64. The copies must therefore stay
                // where they are for as long as the record lives.
                record->storage[stage] = shader.constantStorage[stage][i] + variable.StartOffset;
                record->bufferIndex[stage] = i;
            }
        }
    }
    // findByName bisects this list, so it must be sorted before any lookup.
    std::sort(constants, constants + count, byName<ShaderConstant>);
    shader.constants = constants;
    shader.constantCount = count;
}

// Textures and samplers bound by any stage, one record per name across the stages, sorted.
void collectBindings(Shader &shader, const Reflections &reflections, const D3D10_SHADER_DESC descs[STAGE_COUNT],
                     int totalResources) {
    // Index 0 holds the textures and index 1 the samplers, the same numbering as `kind` below.
    ShaderBinding *lists[2] = {nullptr, nullptr};
    int counts[2] = {0, 0};
    if (totalResources > 0) {
        // Either kind could account for all bound resources, so both lists get room for the full
        // total.
        for (auto &list : lists)
            list = static_cast<ShaderBinding *>(std::calloc(size_t(totalResources), sizeof(ShaderBinding)));
        // reflectShader zeroes the description of a stage it could not reflect, so BoundResources
        // is 0 there and the null interface is not used.
        for (int stage = 0; stage < STAGE_COUNT; ++stage) {
            const int earlier[2] = {counts[0], counts[1]};
            for (UINT r = 0; r < descs[stage].BoundResources; ++r) {
                D3D10_SHADER_INPUT_BIND_DESC bind{};
                if (FAILED(reflections[stage]->GetResourceBindingDesc(r, &bind)) || !bind.Name) continue;
                // Other resource kinds, constant buffers among them, get -1 and are skipped;
                // placeConstantBuffers handles those.
                int kind = bind.Type == D3D10_SIT_TEXTURE ? 0 : bind.Type == D3D10_SIT_SAMPLER ? 1 : -1;
                if (kind < 0) continue;
                // A slot past the selection arrays cannot be selected.
                if (bind.BindPoint >= UINT(kind == 0 ? TEXTURE_SLOT_COUNT : SAMPLER_SLOT_COUNT)) continue;
                ShaderBinding *record = findEarlier(lists[kind], earlier[kind], bind.Name);
                if (!record) {
                    record = &lists[kind][counts[kind]++];
                    record->name = copyName(bind.Name);
                    for (int32_t &point : record->bindPoint) point = -1;
                }
                record->bindPoint[stage] = int32_t(bind.BindPoint);
            }
        }
        for (int kind = 0; kind < 2; ++kind) std::sort(lists[kind], lists[kind] + counts[kind], byName<ShaderBinding>);
    }
    shader.textureBindings = lists[0];
    shader.textureBindingCount = counts[0];
    shader.samplerBindings = lists[1];
    shader.samplerBindingCount = counts[1];
}

// The register of each of the stage's buffers, from the bound resources of the constant-buffer
// kind with the buffer's name; a buffer the reflection does not place keeps its index.
void placeConstantBuffers(Shader &shader, int stage, ID3D10ShaderReflection &reflection,
                          const D3D10_SHADER_DESC &desc) {
    // Buffers declared in registers b0 and b3 give slots {0, 3} and slotCount 4, and the finished
    // array reads {first, null, null, second}.
    const int n = shader.constantBufferCounts[stage];
    int slots[D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT];
    int slotCount = 0;
    for (int i = 0; i < n; ++i) {
        D3D10_SHADER_BUFFER_DESC bufferDesc{};
        reflection.GetConstantBufferByIndex(UINT(i))->GetDesc(&bufferDesc);
        int slot = i;
        for (UINT r = 0; r < desc.BoundResources && bufferDesc.Name; ++r) {
            D3D10_SHADER_INPUT_BIND_DESC bind{};
            if (SUCCEEDED(reflection.GetResourceBindingDesc(r, &bind)) && bind.Type == D3D10_SIT_CBUFFER && bind.Name &&
                std::strcmp(bind.Name, bufferDesc.Name) == 0)
                slot = int(bind.BindPoint);
        }
        // A register past the device's slots (malformed reflection) cannot be bound.
        if (slot < 0 || slot >= D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) slot = -1;
        if (i < D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) slots[i] = slot;
        // The count reaches to the highest register in use, gaps included. A slot of -1
        // contributes 0 and leaves it unchanged.
        slotCount = std::max(slotCount, slot + 1);
    }
    // At least one element is allocated, so the array exists even when no buffer could be placed.
    auto **bound = static_cast<ID3D10Buffer **>(std::calloc(size_t(slotCount ? slotCount : 1), sizeof(ID3D10Buffer *)));
    // These pointers are borrowed: no reference is added, and releaseShader frees this array
    // without releasing what it points to. The buffers must have been created before this runs.
    for (int i = 0; i < n && i < D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT; ++i)
        if (slots[i] >= 0 && slots[i] < slotCount) bound[slots[i]] = shader.constantBuffers[stage][i];
    shader.constantBufferSlots[stage] = bound;
    shader.constantSlotCounts[stage] = slotCount;
}

}  // namespace

// Constant buffers (a device buffer and a CPU copy of the reflected size each), then the
// constants and bindings from the stages' reflection.
void Direct3D10Renderer::reflectShader(Shader &shader, const Reflections &reflections) {
    // Works in two passes. The first creates the buffers and totals the variables and resources;
    // the second places the buffers and builds the name lists, which need those totals as
    // capacities and the CPU copies as targets.
    D3D10_SHADER_DESC descs[STAGE_COUNT] = {};
    int totalVariables = 0, totalResources = 0;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        if (!reflections[stage] || FAILED(reflections[stage]->GetDesc(&descs[stage]))) {
            // A failed GetDesc may have left partial values; zeroed counts make the later passes
            // skip the stage.
            descs[stage] = D3D10_SHADER_DESC{};
            continue;
        }
        totalResources += int(descs[stage].BoundResources);
        int n = int(descs[stage].ConstantBuffers);
        if (n <= 0) continue;
        // The arrays run in parallel, all indexed by the buffer's position in the reflection
        // rather than by its register; placeConstantBuffers adds the register order separately.
        shader.constantBuffers[stage] = static_cast<ID3D10Buffer **>(std::calloc(size_t(n), sizeof(ID3D10Buffer *)));
        shader.constantStorage[stage] = static_cast<uint8_t **>(std::calloc(size_t(n), sizeof(uint8_t *)));
        shader.dirtyFlags[stage] = static_cast<uint8_t *>(std::calloc(size_t(n), 1));
        shader.constantBufferSizes[stage] = static_cast<int32_t *>(std::calloc(size_t(n), sizeof(int32_t)));
        shader.constantBufferCounts[stage] = n;
        for (int i = 0; i < n; ++i) {
            D3D10_SHADER_BUFFER_DESC bufferDesc{};
            reflections[stage]->GetConstantBufferByIndex(UINT(i))->GetDesc(&bufferDesc);
            totalVariables += int(bufferDesc.Variables);
            // Default usage without CPU access fits the way commitConstants fills the buffer,
            // through UpdateSubresource.
            D3D10_BUFFER_DESC desc = {bufferDesc.Size, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
            // If creation fails the entry stays null; commitConstants and releaseShader both test
            // for that.
            device->CreateBuffer(&desc, nullptr, &shader.constantBuffers[stage][i]);
            shader.constantStorage[stage][i] =
                static_cast<uint8_t *>(std::calloc(bufferDesc.Size ? bufferDesc.Size : 1, 1));
            shader.constantBufferSizes[stage][i] = int32_t(bufferDesc.Size);
        }
    }
    // A count above 0 implies the stage has a reflection, so the dereference is valid.
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        if (shader.constantBufferCounts[stage] > 0)
            placeConstantBuffers(shader, stage, *reflections[stage].get(), descs[stage]);
    collectConstants(shader, reflections, totalVariables);
    collectBindings(shader, reflections, descs, totalResources);
}

// Frees what createShader and reflectShader allocated, whether the record is complete or stopped
// part way. The counts drive the loops, and std::free accepts the null pointers of stages that
// have no buffers.
void Direct3D10Renderer::releaseShader(Shader &shader) {
    shader.vertexShader.reset();
    shader.pixelShader.reset();
    shader.geometryShader.reset();
    shader.inputSignature.reset();
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int i = 0; i < shader.constantBufferCounts[stage]; ++i) {
            if (shader.constantBuffers[stage][i]) shader.constantBuffers[stage][i]->Release();
            std::free(shader.constantStorage[stage][i]);
        }
        std::free(shader.constantBuffers[stage]);
        std::free(shader.constantBufferSlots[stage]);
        std::free(shader.constantStorage[stage]);
        std::free(shader.dirtyFlags[stage]);
        std::free(shader.constantBufferSizes[stage]);
    }
    // The names are separate allocations and must go before the lists that hold their pointers.
    for (int i = 0; i < shader.constantCount; ++i) std::free(shader.constants[i].name);
    for (int i = 0; i < shader.textureBindingCount; ++i) std::free(shader.textureBindings[i].name);
    for (int i = 0; i < shader.samplerBindingCount; ++i) std::free(shader.samplerBindings[i].name);
    std::free(shader.constants);
    std::free(shader.textureBindings);
    std::free(shader.samplerBindings);
    // Clears the freed pointers and the counts, so releasing the same record again finds nothing
    // to free.
    shader = Shader{};
}

// Common entry check of the name-based setters. The name is tested first because the second
// message prints it; a null result means the caller must leave without changing anything.
Shader *Direct3D10Renderer::shaderForLookup(const char *call, const char *name) {
    if (!name) {
        std::fprintf(stderr, "renderer: %s: no name given\n", call);
        return nullptr;
    }
    if (selectedShader < 0 || selectedShader >= shaders.count) {
        std::fprintf(stderr, "renderer: %s: no shader selected for \"%s\"\n", call, name);
        return nullptr;
    }
    return &shaders[selectedShader];
}

// Writes a value only into the selected shader's CPU copies; the device sees it when
// commitConstants runs with that shader current. An unknown name or a size of 0 or less is ignored
// without a message.
void Direct3D10Renderer::setConstantBytes(const char *name, const void *data, int size) {
    Shader *selected = shaderForLookup("setConstantBytes", name);
    if (!selected) return;
    if (!data) {
        std::fprintf(stderr, "renderer: setConstantBytes: no data given for \"%s\"\n", name);
        return;
    }
    Shader &shader = *selected;
    const ShaderConstant *constant = findByName(shader.constants, shader.constantCount, name);
    if (!constant || size <= 0) return;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        uint8_t *storage = constant->storage[stage];
        if (!storage) continue;
        // A size larger than what is left of the buffer (a caller error) is cut at its end.
        int buffer = constant->bufferIndex[stage];
        const uint8_t *start = shader.constantStorage[stage][buffer];
        // For a variable at offset 48 of a 64-byte buffer, room is 64 - 48 = 16, so a size of 64
        // is cut to 16 bytes.
        size_t room = size_t(shader.constantBufferSizes[stage][buffer] - (storage - start));
        size_t bytes = std::min(size_t(size), room);
        // Setting the value already stored leaves the flag alone and so causes no upload.
        if (std::memcmp(storage, data, bytes) == 0) continue;
        std::memcpy(storage, data, bytes);
        // The flag covers the whole buffer: several constants changed in one buffer still lead to
        // a single upload.
        shader.dirtyFlags[stage][buffer] = 1;
    }
}

// Works on currentShader, whereas the setters write to selectedShader. Values set on a shader that
// is not current stay in its copies, with their flags, until a commit made while it is current.
void Direct3D10Renderer::commitConstants() {
    if (currentShader < 0) return;
    Shader &shader = shaders[currentShader];
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int i = 0; i < shader.constantBufferCounts[stage]; ++i) {
            if (!shader.dirtyFlags[stage][i] || !shader.constantBuffers[stage][i]) continue;
            // The null box updates the whole buffer, as Direct3D 10 requires for constant buffers;
            // the two pitches have no meaning for a buffer and are 0.
            device->UpdateSubresource(shader.constantBuffers[stage][i], 0, nullptr, shader.constantStorage[stage][i], 0,
                                      0);
            shader.dirtyFlags[stage][i] = 0;
        }
    }
}

// Only records the choice in the selection arrays, per stage and slot; no device call is made
// here. An unknown texture name changes nothing.
void Direct3D10Renderer::bindTexture(const char *name, TextureID texture) {
    const Shader *selected = shaderForLookup("bindTexture", name);
    if (!selected || !checkHandle("bindTexture", "texture", texture, textures.count)) return;
    const Shader &shader = *selected;
    forEachBindPoint(shader.textureBindings, shader.textureBindingCount, name, [&](int stage, int p) {
        selectedTextures[stage][p] = texture;
        // Clears a slice left in this slot by an earlier bindTextureSlice, which would otherwise
        // apply to the new texture.
        selectedTextureSlices[stage][p] = -1;
    });
}

// The sampler goes to the sampler slot numbered like the texture's slot, whatever the HLSL
// declared for its sampler.
void Direct3D10Renderer::bindTextureWithSampler(const char *name, TextureID texture, SamplerStateID sampler) {
    const Shader *selected = shaderForLookup("bindTextureWithSampler", name);
    // Both handles are checked before any slot is written, so a bad sampler does not leave the
    // texture half bound.
    if (!selected || !checkHandle("bindTextureWithSampler", "texture", texture, textures.count) ||
        !checkHandle("bindTextureWithSampler", "sampler state", sampler, samplerStates.count))
        return;
    const Shader &shader = *selected;
    forEachBindPoint(shader.textureBindings, shader.textureBindingCount, name, [&](int stage, int p) {
        selectedTextures[stage][p] = texture;
        selectedTextureSlices[stage][p] = -1;
        // Here p is the texture's slot: a texture in slot 2 puts its sampler in sampler slot 2 of
        // the same stage.
        selectedSamplers[stage][p] = sampler;
    });
}

void Direct3D10Renderer::bindTextureSlice(const char *name, TextureID texture, int slice) {
    const Shader *selected = shaderForLookup("bindTextureSlice", name);
    if (!selected || !checkHandle("bindTextureSlice", "texture", texture, textures.count)) return;
    const Shader &shader = *selected;
    forEachBindPoint(shader.textureBindings, shader.textureBindingCount, name, [&](int stage, int p) {
        selectedTextures[stage][p] = texture;
        selectedTextureSlices[stage][p] = slice;
    });
}

// Looks the name up among the shader's samplers, so the slot is the sampler's own register, unlike
// in bindTextureWithSampler. Both write the same array, and for a shared slot the later call wins.
void Direct3D10Renderer::bindSamplerState(const char *name, SamplerStateID sampler) {
    const Shader *selected = shaderForLookup("bindSamplerState", name);
    if (!selected || !checkHandle("bindSamplerState", "sampler state", sampler, samplerStates.count)) return;
    const Shader &shader = *selected;
    forEachBindPoint(shader.samplerBindings, shader.samplerBindingCount, name,
                     [&](int stage, int p) { selectedSamplers[stage][p] = sampler; });
}
