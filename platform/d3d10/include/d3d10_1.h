// What Direct3D 10.1 adds to the 10 interface: feature levels, the 10.1 shader resource view
// (cube arrays), the 10.1 device and its creation call.
#pragma once

#include "d3d10.h"

#define D3D10_1_SDK_VERSION 0x20

enum D3D10_FEATURE_LEVEL1 {
    D3D10_FEATURE_LEVEL_10_0 = 0xa000,
    D3D10_FEATURE_LEVEL_10_1 = 0xa100,
    D3D10_FEATURE_LEVEL_9_1 = 0x9100,
    D3D10_FEATURE_LEVEL_9_2 = 0x9200,
    D3D10_FEATURE_LEVEL_9_3 = 0x9300,
};

// The 10.1 view kinds are the 10 ones plus the cube array, under both spellings.
typedef D3D10_SRV_DIMENSION D3D10_SRV_DIMENSION1;
#define D3D10_1_SRV_DIMENSION_UNKNOWN D3D10_SRV_DIMENSION_UNKNOWN
#define D3D10_1_SRV_DIMENSION_BUFFER D3D10_SRV_DIMENSION_BUFFER
#define D3D10_1_SRV_DIMENSION_TEXTURE1D D3D10_SRV_DIMENSION_TEXTURE1D
#define D3D10_1_SRV_DIMENSION_TEXTURE1DARRAY D3D10_SRV_DIMENSION_TEXTURE1DARRAY
#define D3D10_1_SRV_DIMENSION_TEXTURE2D D3D10_SRV_DIMENSION_TEXTURE2D
#define D3D10_1_SRV_DIMENSION_TEXTURE2DARRAY D3D10_SRV_DIMENSION_TEXTURE2DARRAY
#define D3D10_1_SRV_DIMENSION_TEXTURE2DMS D3D10_SRV_DIMENSION_TEXTURE2DMS
#define D3D10_1_SRV_DIMENSION_TEXTURE2DMSARRAY D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY
#define D3D10_1_SRV_DIMENSION_TEXTURE3D D3D10_SRV_DIMENSION_TEXTURE3D
#define D3D10_1_SRV_DIMENSION_TEXTURECUBE D3D10_SRV_DIMENSION_TEXTURECUBE

struct D3D10_TEXCUBE_ARRAY_SRV1 {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT First2DArrayFace;
    UINT NumCubes;
};

struct D3D10_SHADER_RESOURCE_VIEW_DESC1 {
    DXGI_FORMAT Format;
    D3D10_SRV_DIMENSION1 ViewDimension;
    union {
        D3D10_BUFFER_SRV Buffer;
        D3D10_TEX1D_SRV Texture1D;
        D3D10_TEX1D_ARRAY_SRV Texture1DArray;
        D3D10_TEX2D_SRV Texture2D;
        D3D10_TEX2D_ARRAY_SRV Texture2DArray;
        D3D10_TEX2DMS_SRV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_SRV Texture2DMSArray;
        D3D10_TEX3D_SRV Texture3D;
        D3D10_TEXCUBE_SRV TextureCube;
        D3D10_TEXCUBE_ARRAY_SRV1 TextureCubeArray;
    };
};

struct ID3D10ShaderResourceView1 : ID3D10ShaderResourceView {
    virtual void GetDesc1(D3D10_SHADER_RESOURCE_VIEW_DESC1 *pDesc) = 0;
};

// The 10.1 blend description: each render target may blend in its own way when
// IndependentBlendEnable is set; otherwise every target blends as RenderTarget[0] says, with its
// own enable and write mask.
struct D3D10_RENDER_TARGET_BLEND_DESC1 {
    BOOL BlendEnable;
    D3D10_BLEND SrcBlend;
    D3D10_BLEND DestBlend;
    D3D10_BLEND_OP BlendOp;
    D3D10_BLEND SrcBlendAlpha;
    D3D10_BLEND DestBlendAlpha;
    D3D10_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask;
};

struct D3D10_BLEND_DESC1 {
    BOOL AlphaToCoverageEnable;
    BOOL IndependentBlendEnable;
    D3D10_RENDER_TARGET_BLEND_DESC1 RenderTarget[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
};

struct ID3D10BlendState1 : ID3D10BlendState {
    virtual void GetDesc1(D3D10_BLEND_DESC1 *pDesc) = 0;
};

struct ID3D10Device1 : ID3D10Device {
    ZD_D3D10_DEVICE1_METHODS(ZD_D3D10_DECLARE_PURE)
};

ZD_D3D10_1_INTERFACE_IDS(ZD_INTERFACE_ID)

// pAdapter null means the default adapter; Software must be null for the hardware driver type.
HRESULT D3D10CreateDevice1(IDXGIAdapter *pAdapter, D3D10_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
                           D3D10_FEATURE_LEVEL1 HardwareLevel, UINT SDKVersion, ID3D10Device1 **ppDevice);
