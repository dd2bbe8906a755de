// Shader compile flags and the reflection interface: a stage's constant buffers with their
// variables, its bound resources and its signatures, as the renderer reads them to bind constants and textures
// by name. Also the input signature blob that input layouts are validated against.
#pragma once

#include "d3d10.h"

#define D3D10_SHADER_DEBUG (1u << 0)
#define D3D10_SHADER_SKIP_VALIDATION (1u << 1)
#define D3D10_SHADER_SKIP_OPTIMIZATION (1u << 2)
#define D3D10_SHADER_PACK_MATRIX_ROW_MAJOR (1u << 3)
#define D3D10_SHADER_PACK_MATRIX_COLUMN_MAJOR (1u << 4)
#define D3D10_SHADER_PARTIAL_PRECISION (1u << 5)
#define D3D10_SHADER_NO_PRESHADER (1u << 8)
#define D3D10_SHADER_AVOID_FLOW_CONTROL (1u << 9)
#define D3D10_SHADER_PREFER_FLOW_CONTROL (1u << 10)
#define D3D10_SHADER_ENABLE_STRICTNESS (1u << 11)
#define D3D10_SHADER_ENABLE_BACKWARDS_COMPATIBILITY (1u << 12)
#define D3D10_SHADER_IEEE_STRICTNESS (1u << 13)
#define D3D10_SHADER_OPTIMIZATION_LEVEL0 (1u << 14)
#define D3D10_SHADER_OPTIMIZATION_LEVEL1 0u
#define D3D10_SHADER_OPTIMIZATION_LEVEL2 ((1u << 14) | (1u << 15))
#define D3D10_SHADER_OPTIMIZATION_LEVEL3 (1u << 15)
#define D3D10_SHADER_WARNINGS_ARE_ERRORS (1u << 18)

enum D3D10_SHADER_INPUT_TYPE {
    D3D10_SIT_CBUFFER = 0,
    D3D10_SIT_TBUFFER = 1,
    D3D10_SIT_TEXTURE = 2,
    D3D10_SIT_SAMPLER = 3,
};

enum D3D10_CBUFFER_TYPE {
    D3D10_CT_CBUFFER = 0,
    D3D10_CT_TBUFFER = 1,
};

enum D3D10_REGISTER_COMPONENT_TYPE {
    D3D10_REGISTER_COMPONENT_UNKNOWN = 0,
    D3D10_REGISTER_COMPONENT_UINT32 = 1,
    D3D10_REGISTER_COMPONENT_SINT32 = 2,
    D3D10_REGISTER_COMPONENT_FLOAT32 = 3,
};

enum D3D10_RESOURCE_RETURN_TYPE {
    D3D10_RETURN_TYPE_UNORM = 1,
    D3D10_RETURN_TYPE_SNORM = 2,
    D3D10_RETURN_TYPE_SINT = 3,
    D3D10_RETURN_TYPE_UINT = 4,
    D3D10_RETURN_TYPE_FLOAT = 5,
    D3D10_RETURN_TYPE_MIXED = 6,
};

// The instruction statistics are reported as 0: nothing here counts instructions.
struct D3D10_SHADER_DESC {
    UINT Version;
    LPCSTR Creator;
    UINT Flags;
    UINT ConstantBuffers;
    UINT BoundResources;
    UINT InputParameters;
    UINT OutputParameters;
    UINT InstructionCount;
    UINT TempRegisterCount;
    UINT TempArrayCount;
    UINT DefCount;
    UINT DclCount;
    UINT TextureNormalInstructions;
    UINT TextureLoadInstructions;
    UINT TextureCompInstructions;
    UINT TextureBiasInstructions;
    UINT TextureGradientInstructions;
    UINT FloatInstructionCount;
    UINT IntInstructionCount;
    UINT UintInstructionCount;
    UINT StaticFlowControlCount;
    UINT DynamicFlowControlCount;
    UINT MacroInstructionCount;
    UINT ArrayInstructionCount;
    UINT CutInstructionCount;
    UINT EmitInstructionCount;
    D3D10_PRIMITIVE_TOPOLOGY GSOutputTopology;  // a geometry stage's: point, line or triangle strip
    UINT GSMaxOutputVertexCount;
};

struct D3D10_SHADER_BUFFER_DESC {
    LPCSTR Name;
    D3D10_CBUFFER_TYPE Type;
    UINT Variables;
    UINT Size;
    UINT uFlags;
};

struct D3D10_SHADER_VARIABLE_DESC {
    LPCSTR Name;
    UINT StartOffset;
    UINT Size;
    UINT uFlags;
    LPVOID DefaultValue;
};

struct D3D10_SHADER_INPUT_BIND_DESC {
    LPCSTR Name;
    D3D10_SHADER_INPUT_TYPE Type;
    UINT BindPoint;
    UINT BindCount;
    UINT uFlags;
    D3D10_RESOURCE_RETURN_TYPE ReturnType;
    D3D10_SRV_DIMENSION Dimension;
    UINT NumSamples;
};

// What a signature parameter is to the pipeline: a system value, or 0 for the stage's own.
enum D3D10_NAME {
    D3D10_NAME_UNDEFINED = 0,
    D3D10_NAME_POSITION = 1,
    D3D10_NAME_CLIP_DISTANCE = 2,
    D3D10_NAME_CULL_DISTANCE = 3,
    D3D10_NAME_RENDER_TARGET_ARRAY_INDEX = 4,
    D3D10_NAME_VIEWPORT_ARRAY_INDEX = 5,
    D3D10_NAME_VERTEX_ID = 6,
    D3D10_NAME_PRIMITIVE_ID = 7,
    D3D10_NAME_INSTANCE_ID = 8,
    D3D10_NAME_IS_FRONT_FACE = 9,
    D3D10_NAME_SAMPLE_INDEX = 10,
    D3D10_NAME_TARGET = 64,
    D3D10_NAME_DEPTH = 65,
    D3D10_NAME_COVERAGE = 66,
};

// One input or output of a stage's signature.
struct D3D10_SIGNATURE_PARAMETER_DESC {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    UINT Register;
    D3D10_NAME SystemValueType;
    D3D10_REGISTER_COMPONENT_TYPE ComponentType;
    BYTE Mask;
    BYTE ReadWriteMask;
};

// Owned by the reflection object they came from; not reference counted. An index out of range
// gives an object whose GetDesc fails with E_FAIL, never a null pointer.
struct ID3D10ShaderReflectionVariable {
    virtual HRESULT GetDesc(D3D10_SHADER_VARIABLE_DESC *pDesc) = 0;

protected:
    virtual ~ID3D10ShaderReflectionVariable() = default;
};

struct ID3D10ShaderReflectionConstantBuffer {
    virtual HRESULT GetDesc(D3D10_SHADER_BUFFER_DESC *pDesc) = 0;
    virtual ID3D10ShaderReflectionVariable *GetVariableByIndex(UINT Index) = 0;
    virtual ID3D10ShaderReflectionVariable *GetVariableByName(LPCSTR Name) = 0;

protected:
    virtual ~ID3D10ShaderReflectionConstantBuffer() = default;
};

struct ID3D10ShaderReflection : IUnknown {
    virtual HRESULT GetDesc(D3D10_SHADER_DESC *pDesc) = 0;
    virtual ID3D10ShaderReflectionConstantBuffer *GetConstantBufferByIndex(UINT Index) = 0;
    virtual ID3D10ShaderReflectionConstantBuffer *GetConstantBufferByName(LPCSTR Name) = 0;
    virtual HRESULT GetResourceBindingDesc(UINT ResourceIndex, D3D10_SHADER_INPUT_BIND_DESC *pDesc) = 0;
    virtual HRESULT GetInputParameterDesc(UINT ParameterIndex, D3D10_SIGNATURE_PARAMETER_DESC *pDesc) = 0;
    virtual HRESULT GetOutputParameterDesc(UINT ParameterIndex, D3D10_SIGNATURE_PARAMETER_DESC *pDesc) = 0;
};

ZD_D3D10SHADER_INTERFACE_IDS(ZD_INTERFACE_ID)

HRESULT D3D10GetInputSignatureBlob(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10Blob **ppSignatureBlob);
HRESULT D3D10ReflectShader(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10ShaderReflection **ppReflector);
