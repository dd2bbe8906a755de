// shaderrun's --stream-out: the stage before the rasteriser made again with a stream-output
// declaration of all its outputs, its draw streamed into a buffer, and the vertices written as
// text, one line each, so a person sees what their geometry (or vertex) stage emits.
#pragma once

#include <d3d10_1.h>
#include <d3d10shader.h>
#include <zd_com.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Renderer.h"

// The device the renderer makes its stages on: the real one, keeping the code of the last stage
// of each kind made, from which the streaming stage is made and the stages' signatures are read.
// Everything goes through as it is.
class ForwardingDevice : public ID3D10Device1 {
    template <class Call>
    decltype(auto) forward(Call &&call) {
        return call(inner);
    }

public:
    explicit ForwardingDevice(ID3D10Device1 *wrapped) : inner(wrapped) {}
    virtual ~ForwardingDevice() = default;
    HRESULT QueryInterface(REFIID riid, void **ppv) override {
        return zdQueryInterface<ID3D10Device1>(this, riid, ppv);
    }
    ULONG AddRef() override { return inner->AddRef(); }
    ULONG Release() override { return inner->Release(); }
    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DEFINE_FORWARD)
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DEFINE_FORWARD)

    ID3D10Device1 *inner;
};

class StageKeepingDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;
    HRESULT CreateVertexShader(const void *code, SIZE_T size, ID3D10VertexShader **out) override;
    HRESULT CreateGeometryShader(const void *code, SIZE_T size, ID3D10GeometryShader **out) override;
    HRESULT CreatePixelShader(const void *code, SIZE_T size, ID3D10PixelShader **out) override;

    std::vector<uint8_t> vertexCode, geometryCode, pixelCode;
};

// One streamed output: its name as HLSL writes it and how its components are printed.
struct StreamedOutput {
    std::string name;
    UINT components;
    D3D10_REGISTER_COMPONENT_TYPE type;
};

struct StreamCapture {
    zd::ComPtr<ID3D10Buffer> buffer;
    zd::ComPtr<ID3D10Query> statistics;
    std::vector<StreamedOutput> outputs;
    UINT stride = 0;
    UINT verticesPerPrimitive = 0;
};

// Makes the streaming stage from the kept code and puts it in `shader` in place of its geometry
// stage, with a buffer for what `vertices` vertices of `topology` can make. False (having said
// why on stderr) when the stage cannot be streamed.
bool prepareStream(ID3D10Device1 *device, const StageKeepingDevice &kept, Shader &shader,
                   D3D10_PRIMITIVE_TOPOLOGY topology, uint64_t vertices, StreamCapture &out);
// Around the draw: binds the buffer and counts; then unbinds it, reads what was written and
// writes it to `path` as text.
void beginStream(ID3D10Device1 *device, StreamCapture &capture);
bool finishStream(ID3D10Device1 *device, StreamCapture &capture, const char *path);
