// Direct3D 10 as the system uses it: resources and their descriptions, views, shaders, input
// layouts, the four immutable state objects, queries, and the device interface. Values are the
// documented ones (the renderer passes several of them through unchanged from its callers).
#pragma once

#include <unknwn.h>
#include <windef.h>
#include <winerror.h>

#include "d3dcommon.h"
#include "dxgi.h"
#include "zd_d3d10_device_methods.h"

// Callers pass this number as the SDKVersion argument when they create a 10.0 device, so the
// runtime can tell which headers the program was built with. The 10.1 call takes its own number
// instead.
#define D3D10_SDK_VERSION 29
#define D3D10_FLOAT32_MAX 3.402823466e+38f
// One bit stands for one sample, so 32 set bits cover even the largest sample count allowed below
// and mask nothing out.
#define D3D10_DEFAULT_SAMPLE_MASK 0xffffffffu
// Used as AlignedByteOffset, this places an element right after the previous one in the same input
// slot. After a three-float position at offset 0, the next element lands at byte 12.
#define D3D10_APPEND_ALIGNED_ELEMENT 0xffffffffu
// The two arrays of 8 in D3D10_BLEND_DESC and the RenderTarget array of the 10.1 blend description
// hold one entry for each of these targets, so the sizes must stay in step.
#define D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT 8
#define D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT 128
#define D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT 16
#define D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT 14
#define D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT 16
#define D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE 16
#define D3D10_MAX_MULTISAMPLE_SAMPLE_COUNT 32
#define D3D10_SO_BUFFER_SLOT_COUNT 4
#define D3D10_SO_BUFFER_MAX_STRIDE_IN_BYTES 2048
// A component is at most 4 bytes, so 64 of them make 256 bytes. That is well below the 2048-byte
// stride, which may also contain gaps.
#define D3D10_SO_SINGLE_BUFFER_COMPONENT_LIMIT 64

// ---- Enumerations ----
// Plain enumerations as the platform declares them, except two that callers pass outside their
// lists and the layer must read to refuse (a driver type, a query kind): those have int as their
// fixed type, so every value passed is one the type holds.

enum D3D10_DRIVER_TYPE : int {
    D3D10_DRIVER_TYPE_HARDWARE = 0,
    D3D10_DRIVER_TYPE_REFERENCE = 1,
    D3D10_DRIVER_TYPE_NULL = 2,
    D3D10_DRIVER_TYPE_SOFTWARE = 3,
    // The value 4 is skipped, so code that indexes a table by driver type or checks a range must
    // allow for the hole.
    D3D10_DRIVER_TYPE_WARP = 5,
};

enum D3D10_CREATE_DEVICE_FLAG {
    // With this flag the caller promises to use the device from one thread at a time, which lets
    // the runtime drop its locking.
    D3D10_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D10_CREATE_DEVICE_DEBUG = 0x2,
};

// Usage fixes who may touch the memory. DEFAULT belongs to the GPU, IMMUTABLE must get its
// contents at creation, DYNAMIC lets the CPU write through Map, and STAGING is for copies and CPU
// access and takes no bind flags.
enum D3D10_USAGE {
    D3D10_USAGE_DEFAULT = 0,
    D3D10_USAGE_IMMUTABLE = 1,
    D3D10_USAGE_DYNAMIC = 2,
    D3D10_USAGE_STAGING = 3,
};

enum D3D10_BIND_FLAG {
    D3D10_BIND_VERTEX_BUFFER = 0x1,
    D3D10_BIND_INDEX_BUFFER = 0x2,
    // A constant buffer may not be combined with another bind flag, whereas most of the others may
    // be joined with OR.
    D3D10_BIND_CONSTANT_BUFFER = 0x4,
    D3D10_BIND_SHADER_RESOURCE = 0x8,
    D3D10_BIND_STREAM_OUTPUT = 0x10,
    D3D10_BIND_RENDER_TARGET = 0x20,
    D3D10_BIND_DEPTH_STENCIL = 0x40,
};

enum D3D10_CPU_ACCESS_FLAG {
    D3D10_CPU_ACCESS_WRITE = 0x10000,
    D3D10_CPU_ACCESS_READ = 0x20000,
};

enum D3D10_RESOURCE_MISC_FLAG {
    // Mip generation reads one level and renders the next, so the resource needs both the shader
    // resource and render target bind flags.
    D3D10_RESOURCE_MISC_GENERATE_MIPS = 0x1,
    D3D10_RESOURCE_MISC_SHARED = 0x2,
    D3D10_RESOURCE_MISC_TEXTURECUBE = 0x4,
};

// These are plain values and not bits, although READ_WRITE happens to equal READ | WRITE. Testing
// bit 0 of WRITE_NO_OVERWRITE (5) would wrongly report a read, so compare whole values.
enum D3D10_MAP {
    D3D10_MAP_READ = 1,
    D3D10_MAP_WRITE = 2,
    D3D10_MAP_READ_WRITE = 3,
    D3D10_MAP_WRITE_DISCARD = 4,
    D3D10_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D10_MAP_FLAG {
    // Map then returns DXGI_ERROR_WAS_STILL_DRAWING when the GPU still uses the resource, where it
    // would otherwise block.
    D3D10_MAP_FLAG_DO_NOT_WAIT = 0x100000,
};

enum D3D10_RESOURCE_DIMENSION {
    D3D10_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D10_RESOURCE_DIMENSION_BUFFER = 1,
    D3D10_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D10_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D10_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

// Shader resource view kinds; TEXTURECUBEARRAY exists from 10.1 on.
enum D3D10_SRV_DIMENSION {
    D3D10_SRV_DIMENSION_UNKNOWN = 0,
    D3D10_SRV_DIMENSION_BUFFER = 1,
    D3D10_SRV_DIMENSION_TEXTURE1D = 2,
    D3D10_SRV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D10_SRV_DIMENSION_TEXTURE2D = 4,
    D3D10_SRV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D10_SRV_DIMENSION_TEXTURE2DMS = 6,
    D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY = 7,
    D3D10_SRV_DIMENSION_TEXTURE3D = 8,
    D3D10_SRV_DIMENSION_TEXTURECUBE = 9,
    // It sits in the 10.0 enumeration because the 10.1 kind is a typedef of this same type. Only
    // the 10.1 description has a union member for it, so it must not be used with
    // D3D10_SHADER_RESOURCE_VIEW_DESC.
    D3D10_1_SRV_DIMENSION_TEXTURECUBEARRAY = 10,
};

// There is no cube kind here: cube faces are rendered to as slices of a 2D array.
enum D3D10_RTV_DIMENSION {
    D3D10_RTV_DIMENSION_UNKNOWN = 0,
    D3D10_RTV_DIMENSION_BUFFER = 1,
    D3D10_RTV_DIMENSION_TEXTURE1D = 2,
    D3D10_RTV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D10_RTV_DIMENSION_TEXTURE2D = 4,
    D3D10_RTV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D10_RTV_DIMENSION_TEXTURE2DMS = 6,
    D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY = 7,
    D3D10_RTV_DIMENSION_TEXTURE3D = 8,
};

// With no buffer kind, the numbers run one lower than in the render target list: TEXTURE2D is 3
// here and 4 there. A value must therefore be translated by name and never cast between the two.
enum D3D10_DSV_DIMENSION {
    D3D10_DSV_DIMENSION_UNKNOWN = 0,
    D3D10_DSV_DIMENSION_TEXTURE1D = 1,
    D3D10_DSV_DIMENSION_TEXTURE1DARRAY = 2,
    D3D10_DSV_DIMENSION_TEXTURE2D = 3,
    D3D10_DSV_DIMENSION_TEXTURE2DARRAY = 4,
    D3D10_DSV_DIMENSION_TEXTURE2DMS = 5,
    D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
};

enum D3D10_PRIMITIVE_TOPOLOGY {
    D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    D3D10_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D10_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
    // The adjacency kinds start at 10, leaving 6 to 9 unused. They carry neighbouring vertices for
    // a geometry shader, so a line in a list takes 4 vertices and a triangle takes 6.
    D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ = 10,
    D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ = 11,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ = 12,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ = 13,
};

enum D3D10_INPUT_CLASSIFICATION {
    D3D10_INPUT_PER_VERTEX_DATA = 0,
    D3D10_INPUT_PER_INSTANCE_DATA = 1,
};

// Zero names no mode here, nor in the cull, address, comparison, stencil and blend lists. A
// zero-filled state description is therefore not a valid one, and those fields must be set
// explicitly.
enum D3D10_FILL_MODE {
    D3D10_FILL_WIREFRAME = 2,
    D3D10_FILL_SOLID = 3,
};

enum D3D10_CULL_MODE {
    D3D10_CULL_NONE = 1,
    D3D10_CULL_FRONT = 2,
    D3D10_CULL_BACK = 3,
};

// The values are built from bits: 0x01 for linear mip, 0x04 for linear magnification, 0x10 for
// linear minification, 0x40 for anisotropic and 0x80 for comparison. For example, 0x94 is 0x80 +
// 0x10 + 0x04, a comparison filter with linear min and mag and point mip.
enum D3D10_FILTER {
    D3D10_FILTER_MIN_MAG_MIP_POINT = 0x00,
    D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D10_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    D3D10_FILTER_ANISOTROPIC = 0x55,
    D3D10_FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80,
    D3D10_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR = 0x81,
    D3D10_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x84,
    D3D10_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR = 0x85,
    D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT = 0x90,
    D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x91,
    D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
    D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
    D3D10_FILTER_COMPARISON_ANISOTROPIC = 0xd5,
};

enum D3D10_TEXTURE_ADDRESS_MODE {
    D3D10_TEXTURE_ADDRESS_WRAP = 1,
    D3D10_TEXTURE_ADDRESS_MIRROR = 2,
    D3D10_TEXTURE_ADDRESS_CLAMP = 3,
    D3D10_TEXTURE_ADDRESS_BORDER = 4,
    D3D10_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

// The new value stands on the left, so LESS passes when the incoming depth is smaller than the
// stored one. Each value minus 1 is a mask of less (1), equal (2) and greater (4): LESS_EQUAL is
// 4, and 4 - 1 = 1 | 2.
enum D3D10_COMPARISON_FUNC {
    D3D10_COMPARISON_NEVER = 1,
    D3D10_COMPARISON_LESS = 2,
    D3D10_COMPARISON_EQUAL = 3,
    D3D10_COMPARISON_LESS_EQUAL = 4,
    D3D10_COMPARISON_GREATER = 5,
    D3D10_COMPARISON_NOT_EQUAL = 6,
    D3D10_COMPARISON_GREATER_EQUAL = 7,
    D3D10_COMPARISON_ALWAYS = 8,
};

enum D3D10_DEPTH_WRITE_MASK {
    D3D10_DEPTH_WRITE_MASK_ZERO = 0,
    D3D10_DEPTH_WRITE_MASK_ALL = 1,
};

enum D3D10_STENCIL_OP {
    D3D10_STENCIL_OP_KEEP = 1,
    D3D10_STENCIL_OP_ZERO = 2,
    D3D10_STENCIL_OP_REPLACE = 3,
    // The SAT forms stop at the ends of the range, while INCR and DECR wrap: from 255 in an 8-bit
    // stencil, INCR_SAT stays at 255 and INCR gives 0.
    D3D10_STENCIL_OP_INCR_SAT = 4,
    D3D10_STENCIL_OP_DECR_SAT = 5,
    D3D10_STENCIL_OP_INVERT = 6,
    D3D10_STENCIL_OP_INCR = 7,
    D3D10_STENCIL_OP_DECR = 8,
};

enum D3D10_BLEND {
    D3D10_BLEND_ZERO = 1,
    D3D10_BLEND_ONE = 2,
    D3D10_BLEND_SRC_COLOR = 3,
    D3D10_BLEND_INV_SRC_COLOR = 4,
    D3D10_BLEND_SRC_ALPHA = 5,
    D3D10_BLEND_INV_SRC_ALPHA = 6,
    D3D10_BLEND_DEST_ALPHA = 7,
    D3D10_BLEND_INV_DEST_ALPHA = 8,
    D3D10_BLEND_DEST_COLOR = 9,
    D3D10_BLEND_INV_DEST_COLOR = 10,
    D3D10_BLEND_SRC_ALPHA_SAT = 11,
    // The numbering jumps from 11 to 14, so a range check from ZERO to INV_SRC1_ALPHA would let
    // two undefined values through.
    D3D10_BLEND_BLEND_FACTOR = 14,
    D3D10_BLEND_INV_BLEND_FACTOR = 15,
    // The SRC1 factors read a second colour output of the pixel shader, which restricts drawing to
    // a single render target.
    D3D10_BLEND_SRC1_COLOR = 16,
    D3D10_BLEND_INV_SRC1_COLOR = 17,
    D3D10_BLEND_SRC1_ALPHA = 18,
    D3D10_BLEND_INV_SRC1_ALPHA = 19,
};

enum D3D10_BLEND_OP {
    D3D10_BLEND_OP_ADD = 1,
    // SUBTRACT is source minus destination and REV_SUBTRACT the reverse. With weighted values 0.75
    // and 0.25 they give 0.5 and -0.5. MIN and MAX ignore the blend factors.
    D3D10_BLEND_OP_SUBTRACT = 2,
    D3D10_BLEND_OP_REV_SUBTRACT = 3,
    D3D10_BLEND_OP_MIN = 4,
    D3D10_BLEND_OP_MAX = 5,
};

enum D3D10_COLOR_WRITE_ENABLE {
    D3D10_COLOR_WRITE_ENABLE_RED = 1,
    D3D10_COLOR_WRITE_ENABLE_GREEN = 2,
    D3D10_COLOR_WRITE_ENABLE_BLUE = 4,
    D3D10_COLOR_WRITE_ENABLE_ALPHA = 8,
    // This is 1 | 2 | 4 | 8. A write mask left at zero writes no channel at all.
    D3D10_COLOR_WRITE_ENABLE_ALL = 15,
};

enum D3D10_CLEAR_FLAG {
    D3D10_CLEAR_DEPTH = 0x1,
    D3D10_CLEAR_STENCIL = 0x2,
};

// The kind decides what GetData writes: a BOOL for EVENT and the two predicates, a UINT64 for
// OCCLUSION and TIMESTAMP, and one of the D3D10_QUERY_DATA records for the rest. EVENT and
// TIMESTAMP mark a single point, so they are issued with End alone.
enum D3D10_QUERY : int {
    D3D10_QUERY_EVENT = 0,
    D3D10_QUERY_OCCLUSION = 1,
    D3D10_QUERY_TIMESTAMP = 2,
    D3D10_QUERY_TIMESTAMP_DISJOINT = 3,
    D3D10_QUERY_PIPELINE_STATISTICS = 4,
    D3D10_QUERY_OCCLUSION_PREDICATE = 5,
    D3D10_QUERY_SO_STATISTICS = 6,
    D3D10_QUERY_SO_OVERFLOW_PREDICATE = 7,
};

enum D3D10_QUERY_MISC_FLAG {
    // It lets the GPU go ahead with predicated work when the answer is not ready, so the program
    // must stay correct if that work is drawn anyway.
    D3D10_QUERY_MISC_PREDICATEHINT = 0x1,
};

enum D3D10_ASYNC_GETDATA_FLAG {
    // Without this flag GetData may submit the queued commands. A loop that polls with it set
    // needs a flush from elsewhere, or the result may never arrive.
    D3D10_ASYNC_GETDATA_DONOTFLUSH = 0x1,
};

// ---- Plain records ----

typedef RECT D3D10_RECT;

// Right, bottom and back are exclusive, so left 0 and right 16 cover 16 texels, and equal ends
// make an empty box. All three near corners come before the far ones, which matters to positional
// initialisers. For a buffer, left and right count bytes.
struct D3D10_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
};

struct D3D10_VIEWPORT {
    // The corner and size are whole pixels in this version, and the corner is signed, so a
    // viewport may start off the target.
    INT TopLeftX;
    INT TopLeftY;
    UINT Width;
    UINT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

// A texture's initial data is an array of these, one per subresource, in the order
// D3D10CalcSubresource gives. SysMemPitch is the byte distance between rows and matters from 2D
// on; SysMemSlicePitch, between depth slices, matters only for 3D.
struct D3D10_SUBRESOURCE_DATA {
    const void *pSysMem;
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

struct D3D10_MAPPED_TEXTURE2D {
    void *pData;
    // The distance in bytes from one row to the next may exceed the width of the data, so copy row
    // by row and step by this value.
    UINT RowPitch;
};

struct D3D10_MAPPED_TEXTURE3D {
    void *pData;
    UINT RowPitch;
    UINT DepthPitch;
};

struct D3D10_BUFFER_DESC {
    // For a constant buffer the size must be a multiple of 16 bytes: 20 bytes of constants need
    // 32.
    UINT ByteWidth;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D10_TEXTURE1D_DESC {
    UINT Width;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D10_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    // Zero asks for the full chain down to 1x1, so a 256x64 texture gets 9 levels. A multisampled
    // texture must have exactly 1.
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D10_TEXTURE3D_DESC {
    UINT Width;
    UINT Height;
    // Unlike ArraySize, depth halves with each mip level, so a volume 16 deep has 8 slices at
    // level 1.
    UINT Depth;
    UINT MipLevels;
    DXGI_FORMAT Format;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D10_INPUT_ELEMENT_DESC {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D10_INPUT_CLASSIFICATION InputSlotClass;
    // The number of instances drawn before the element advances: with 2, instances 0 and 1 share
    // an entry. It must be 0 for per-vertex data.
    UINT InstanceDataStepRate;
};

// One element of a stream-output declaration: components of a stage output, or with no
// SemanticName a gap of ComponentCount components, written to buffer OutputSlot.
struct D3D10_SO_DECLARATION_ENTRY {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    // StartComponent and ComponentCount pick a run within x, y, z, w: 1 and 2 write y and z. Their
    // sum may not pass 4.
    BYTE StartComponent;
    BYTE ComponentCount;
    BYTE OutputSlot;
};

// ---- View descriptions ----

struct D3D10_BUFFER_RTV {
    // The two names share the same storage, so set just one of them. The same holds for the pair
    // below and for the buffer shader resource view.
    union {
        UINT FirstElement;
        UINT ElementOffset;
    };
    union {
        UINT NumElements;
        UINT ElementWidth;
    };
};
struct D3D10_TEX1D_RTV {
    UINT MipSlice;
};
struct D3D10_TEX1D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2D_RTV {
    UINT MipSlice;
};
struct D3D10_TEX2D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2DMS_RTV {
    // A multisampled texture has a single mip level and this kind takes no slices, so there is
    // nothing to choose and the field is ignored.
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_RTV {
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX3D_RTV {
    UINT MipSlice;
    UINT FirstWSlice;
    // Counts depth slices from FirstWSlice at the chosen mip level; -1 takes all that remain.
    UINT WSize;
};

struct D3D10_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    // ViewDimension says which union member is valid, so set and read it first. The members
    // overlap: reading Texture2DArray after Texture2D was filled gives slice numbers nobody set.
    D3D10_RTV_DIMENSION ViewDimension;
    union {
        D3D10_BUFFER_RTV Buffer;
        D3D10_TEX1D_RTV Texture1D;
        D3D10_TEX1D_ARRAY_RTV Texture1DArray;
        D3D10_TEX2D_RTV Texture2D;
        D3D10_TEX2D_ARRAY_RTV Texture2DArray;
        D3D10_TEX2DMS_RTV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_RTV Texture2DMSArray;
        D3D10_TEX3D_RTV Texture3D;
    };
};

struct D3D10_TEX1D_DSV {
    UINT MipSlice;
};
struct D3D10_TEX1D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2D_DSV {
    UINT MipSlice;
};
struct D3D10_TEX2D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2DMS_DSV {
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_DSV {
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D10_DEPTH_STENCIL_VIEW_DESC {
    // DXGI_FORMAT_UNKNOWN takes the format of the resource. A typeless resource has none to take,
    // so its view must name a depth format.
    DXGI_FORMAT Format;
    D3D10_DSV_DIMENSION ViewDimension;
    union {
        D3D10_TEX1D_DSV Texture1D;
        D3D10_TEX1D_ARRAY_DSV Texture1DArray;
        D3D10_TEX2D_DSV Texture2D;
        D3D10_TEX2D_ARRAY_DSV Texture2DArray;
        D3D10_TEX2DMS_DSV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_DSV Texture2DMSArray;
    };
};

struct D3D10_BUFFER_SRV {
    union {
        UINT FirstElement;
        UINT ElementOffset;
    };
    union {
        UINT NumElements;
        UINT ElementWidth;
    };
};
// In this and the other shader resource kinds with mips, MipLevels counts from MostDetailedMip,
// and -1 takes the rest: with 9 levels and MostDetailedMip 2, the view holds 7. The shader sees
// level 2 of the texture as its level 0.
struct D3D10_TEX1D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
struct D3D10_TEX1D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
struct D3D10_TEX2D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2DMS_SRV {
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_SRV {
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX3D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
// A cube view covers six faces by definition, so it has no slice fields. Choosing a first face or
// several cubes needs the 10.1 cube array member.
struct D3D10_TEXCUBE_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

// ---- State descriptions ----

struct D3D10_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    // Each target switches blending on or off, but all share the one set of factors and operations
    // below. Different equations per target need D3D10_BLEND_DESC1.
    BOOL BlendEnable[8];
    D3D10_BLEND SrcBlend;
    D3D10_BLEND DestBlend;
    D3D10_BLEND_OP BlendOp;
    D3D10_BLEND SrcBlendAlpha;
    D3D10_BLEND DestBlendAlpha;
    D3D10_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask[8];
};

// The stencil test comes first, then depth. A stencil failure applies StencilFailOp, a stencil
// pass with a depth failure StencilDepthFailOp, and passing both StencilPassOp. With depth testing
// off, the depth test counts as passed.
struct D3D10_DEPTH_STENCILOP_DESC {
    D3D10_STENCIL_OP StencilFailOp;
    D3D10_STENCIL_OP StencilDepthFailOp;
    D3D10_STENCIL_OP StencilPassOp;
    D3D10_COMPARISON_FUNC StencilFunc;
};

struct D3D10_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D10_DEPTH_WRITE_MASK DepthWriteMask;
    D3D10_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    // The read mask is applied to both the reference and the stored value before they are
    // compared: with 0x0f, 0x13 and 0x23 both become 3 and count as equal. The write mask limits
    // which stored bits change.
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D10_DEPTH_STENCILOP_DESC FrontFace;
    D3D10_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D10_RASTERIZER_DESC {
    D3D10_FILL_MODE FillMode;
    D3D10_CULL_MODE CullMode;
    // Decides which winding is the front, and so what CullMode removes. When it is TRUE,
    // D3D10_CULL_BACK drops clockwise triangles.
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    // Zero turns depth clipping off, which is not the default state, so a description filled by
    // hand must set this on purpose.
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

struct D3D10_SAMPLER_DESC {
    D3D10_FILTER Filter;
    D3D10_TEXTURE_ADDRESS_MODE AddressU;
    D3D10_TEXTURE_ADDRESS_MODE AddressV;
    D3D10_TEXTURE_ADDRESS_MODE AddressW;
    FLOAT MipLODBias;
    // Read only by the anisotropic filters, with a range of 1 to 16. ComparisonFunc likewise
    // matters only to the comparison filters, and BorderColor only to the BORDER address mode.
    UINT MaxAnisotropy;
    D3D10_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    // The computed level is clamped between MinLOD and MaxLOD. A MaxLOD of 0 pins sampling to the
    // most detailed level, while D3D10_FLOAT32_MAX leaves the chain open.
    FLOAT MaxLOD;
};

struct D3D10_QUERY_DESC {
    D3D10_QUERY Query;
    UINT MiscFlags;
};

// What GetData writes for the queries whose answer is more than a BOOL or a UINT64.
struct D3D10_QUERY_DATA_TIMESTAMP_DISJOINT {
    // Ticks per second for the timestamps taken inside this query: a difference of 50,000 at
    // 25,000,000 is 2 ms. If Disjoint is nonzero the clock was not steady, and those timestamps
    // must be thrown away.
    UINT64 Frequency;
    BOOL Disjoint;
};

struct D3D10_QUERY_DATA_PIPELINE_STATISTICS {
    UINT64 IAVertices;
    UINT64 IAPrimitives;
    UINT64 VSInvocations;
    UINT64 GSInvocations;
    UINT64 GSPrimitives;
    UINT64 CInvocations;
    UINT64 CPrimitives;
    UINT64 PSInvocations;
};

// More storage needed than primitives written means the output buffers overflowed, and the
// difference is the number of primitives lost.
struct D3D10_QUERY_DATA_SO_STATISTICS {
    UINT64 NumPrimitivesWritten;
    UINT64 PrimitivesStorageNeeded;
};

// The 10.0 shader resource view description: the 10.1 one without the cube array.
struct D3D10_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D10_SRV_DIMENSION ViewDimension;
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
    };
};

// Performance counters: the well-known ones, then the device's own from DEVICE_DEPENDENT_0 on.
enum D3D10_COUNTER {
    D3D10_COUNTER_GPU_IDLE = 0,
    D3D10_COUNTER_VERTEX_PROCESSING = 1,
    D3D10_COUNTER_GEOMETRY_PROCESSING = 2,
    D3D10_COUNTER_PIXEL_PROCESSING = 3,
    D3D10_COUNTER_OTHER_GPU_PROCESSING = 4,
    D3D10_COUNTER_HOST_ADAPTER_BANDWIDTH_UTILIZATION = 5,
    D3D10_COUNTER_LOCAL_VIDMEM_BANDWIDTH_UTILIZATION = 6,
    D3D10_COUNTER_VERTEX_THROUGHPUT_UTILIZATION = 7,
    D3D10_COUNTER_TRIANGLE_SETUP_THROUGHPUT_UTILIZATION = 8,
    D3D10_COUNTER_FILLRATE_THROUGHPUT_UTILIZATION = 9,
    D3D10_COUNTER_VS_MEMORY_LIMITED = 10,
    D3D10_COUNTER_VS_COMPUTATION_LIMITED = 11,
    D3D10_COUNTER_GS_MEMORY_LIMITED = 12,
    D3D10_COUNTER_GS_COMPUTATION_LIMITED = 13,
    D3D10_COUNTER_PS_MEMORY_LIMITED = 14,
    D3D10_COUNTER_PS_COMPUTATION_LIMITED = 15,
    D3D10_COUNTER_POST_TRANSFORM_CACHE_HIT_RATE = 16,
    D3D10_COUNTER_TEXTURE_CACHE_HIT_RATE = 17,
    D3D10_COUNTER_DEVICE_DEPENDENT_0 = 0x40000000,
};

enum D3D10_COUNTER_TYPE {
    D3D10_COUNTER_TYPE_FLOAT32 = 0,
    D3D10_COUNTER_TYPE_UINT16 = 1,
    D3D10_COUNTER_TYPE_UINT32 = 2,
    D3D10_COUNTER_TYPE_UINT64 = 3,
};

struct D3D10_COUNTER_DESC {
    D3D10_COUNTER Counter;
    UINT MiscFlags;
};

struct D3D10_COUNTER_INFO {
    // Zero when the device has no counters of its own. Otherwise it is the highest valid one, so
    // the count is this minus D3D10_COUNTER_DEVICE_DEPENDENT_0 plus 1.
    D3D10_COUNTER LastDeviceDependentCounter;
    UINT NumSimultaneousCounters;
    UINT8 NumDetectableParallelUnits;
};

// What CheckFormatSupport answers: the uses a format has on the device.
enum D3D10_FORMAT_SUPPORT {
    D3D10_FORMAT_SUPPORT_BUFFER = 0x1,
    D3D10_FORMAT_SUPPORT_IA_VERTEX_BUFFER = 0x2,
    D3D10_FORMAT_SUPPORT_IA_INDEX_BUFFER = 0x4,
    D3D10_FORMAT_SUPPORT_SO_BUFFER = 0x8,
    D3D10_FORMAT_SUPPORT_TEXTURE1D = 0x10,
    D3D10_FORMAT_SUPPORT_TEXTURE2D = 0x20,
    D3D10_FORMAT_SUPPORT_TEXTURE3D = 0x40,
    D3D10_FORMAT_SUPPORT_TEXTURECUBE = 0x80,
    D3D10_FORMAT_SUPPORT_SHADER_LOAD = 0x100,
    // Separate from SHADER_LOAD because a format may be readable texel by texel and yet not be
    // filterable, so test the bit for the access the shader makes.
    D3D10_FORMAT_SUPPORT_SHADER_SAMPLE = 0x200,
    D3D10_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON = 0x400,
    D3D10_FORMAT_SUPPORT_SHADER_SAMPLE_MONO_TEXT = 0x800,
    D3D10_FORMAT_SUPPORT_MIP = 0x1000,
    D3D10_FORMAT_SUPPORT_MIP_AUTOGEN = 0x2000,
    D3D10_FORMAT_SUPPORT_RENDER_TARGET = 0x4000,
    D3D10_FORMAT_SUPPORT_BLENDABLE = 0x8000,
    D3D10_FORMAT_SUPPORT_DEPTH_STENCIL = 0x10000,
    D3D10_FORMAT_SUPPORT_CPU_LOCKABLE = 0x20000,
    D3D10_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE = 0x40000,
    D3D10_FORMAT_SUPPORT_DISPLAY = 0x80000,
    D3D10_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT = 0x100000,
    D3D10_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET = 0x200000,
    D3D10_FORMAT_SUPPORT_MULTISAMPLE_LOAD = 0x400000,
    D3D10_FORMAT_SUPPORT_SHADER_GATHER = 0x800000,
};

// SetExceptionMode's one flag.
#define D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR 0x1

// ---- Interfaces ----

struct ID3D10Device;

// Every object a device makes: GetDevice answers that device with a reference for the caller; the
// private data is the program's own, kept by GUID (bytes, or an interface the object holds a
// reference to until the data is replaced or the object goes).
struct ID3D10DeviceChild : IUnknown {
    virtual void GetDevice(ID3D10Device **ppDevice) = 0;
    // With pData null, the call only reports the stored size through pDataSize, so a caller can
    // ask first, allocate, and ask again. On input pDataSize holds the room available.
    virtual HRESULT GetPrivateData(REFGUID guid, UINT *pDataSize, void *pData) = 0;
    virtual HRESULT SetPrivateData(REFGUID guid, UINT DataSize, const void *pData) = 0;
    virtual HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown *pData) = 0;
};

struct ID3D10Resource : ID3D10DeviceChild {
    // Tells a holder of the base interface which derived one the object has, and so which Map and
    // GetDesc apply.
    virtual void GetType(D3D10_RESOURCE_DIMENSION *rType) = 0;
    virtual void SetEvictionPriority(UINT EvictionPriority) = 0;
    virtual UINT GetEvictionPriority() = 0;
};

struct ID3D10Buffer : ID3D10Resource {
    // A buffer is a single subresource, so Map and Unmap take no index, unlike those of the
    // textures. The pointer is valid only until Unmap.
    virtual HRESULT Map(D3D10_MAP MapType, UINT MapFlags, void **ppData) = 0;
    virtual void Unmap() = 0;
    virtual void GetDesc(D3D10_BUFFER_DESC *pDesc) = 0;
};

struct ID3D10Texture1D : ID3D10Resource {
    virtual HRESULT Map(UINT Subresource, D3D10_MAP MapType, UINT MapFlags, void **ppData) = 0;
    virtual void Unmap(UINT Subresource) = 0;
    virtual void GetDesc(D3D10_TEXTURE1D_DESC *pDesc) = 0;
};

struct ID3D10Texture2D : ID3D10Resource {
    virtual HRESULT Map(UINT Subresource, D3D10_MAP MapType, UINT MapFlags, D3D10_MAPPED_TEXTURE2D *pMappedTex2D) = 0;
    virtual void Unmap(UINT Subresource) = 0;
    virtual void GetDesc(D3D10_TEXTURE2D_DESC *pDesc) = 0;
};

struct ID3D10Texture3D : ID3D10Resource {
    virtual HRESULT Map(UINT Subresource, D3D10_MAP MapType, UINT MapFlags, D3D10_MAPPED_TEXTURE3D *pMappedTex3D) = 0;
    virtual void Unmap(UINT Subresource) = 0;
    virtual void GetDesc(D3D10_TEXTURE3D_DESC *pDesc) = 0;
};

// A view holds a reference to its resource; GetResource adds another for the caller.
struct ID3D10View : ID3D10DeviceChild {
    virtual void GetResource(ID3D10Resource **ppResource) = 0;
};

struct ID3D10ShaderResourceView : ID3D10View {
    virtual void GetDesc(D3D10_SHADER_RESOURCE_VIEW_DESC *pDesc) = 0;
};

struct ID3D10RenderTargetView : ID3D10View {
    virtual void GetDesc(D3D10_RENDER_TARGET_VIEW_DESC *pDesc) = 0;
};

struct ID3D10DepthStencilView : ID3D10View {
    virtual void GetDesc(D3D10_DEPTH_STENCIL_VIEW_DESC *pDesc) = 0;
};

// The shader and layout interfaces add no methods, but as distinct types they let the compiler
// reject a pixel shader passed where a vertex shader is expected.
struct ID3D10VertexShader : ID3D10DeviceChild {};
struct ID3D10GeometryShader : ID3D10DeviceChild {};
struct ID3D10PixelShader : ID3D10DeviceChild {};
struct ID3D10InputLayout : ID3D10DeviceChild {};

struct ID3D10BlendState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_BLEND_DESC *pDesc) = 0;
};

struct ID3D10DepthStencilState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_DEPTH_STENCIL_DESC *pDesc) = 0;
};

struct ID3D10RasterizerState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_RASTERIZER_DESC *pDesc) = 0;
};

struct ID3D10SamplerState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_SAMPLER_DESC *pDesc) = 0;
};

struct ID3D10Asynchronous : ID3D10DeviceChild {
    // Begin and End bracket the measured commands, and GetData has a result only after End.
    // Beginning again discards the earlier result.
    virtual void Begin() = 0;
    virtual void End() = 0;
    // S_OK once the result is available (written to pData when DataSize allows), S_FALSE before.
    virtual HRESULT GetData(void *pData, UINT DataSize, UINT GetDataFlags) = 0;
    virtual UINT GetDataSize() = 0;
};

struct ID3D10Query : ID3D10Asynchronous {
    virtual void GetDesc(D3D10_QUERY_DESC *pDesc) = 0;
};

// An occlusion or stream-output overflow query whose answer can decide whether work is done.
struct ID3D10Predicate : ID3D10Query {};

struct ID3D10Counter : ID3D10Asynchronous {
    virtual void GetDesc(D3D10_COUNTER_DESC *pDesc) = 0;
};

// Declared in d3d10_1.h; the device's creation of shader resource views is a 10.1 operation.
struct ID3D10ShaderResourceView1;
// A forward declaration is enough for pointers in the method list, and d3d10_1.h could not be
// included here because it includes this header itself.
struct D3D10_SHADER_RESOURCE_VIEW_DESC1;

struct ID3D10Device : IUnknown {
    // The methods come from a shared list, expanded here as pure virtuals. Their order fixes the
    // vtable slots that compiled programs call through, so entries must not be reordered or
    // inserted.
    ZD_D3D10_DEVICE_METHODS(ZD_D3D10_DECLARE_PURE)
};

ZD_D3D10_INTERFACE_IDS(ZD_INTERFACE_ID)

inline UINT D3D10CalcSubresource(UINT MipSlice, UINT ArraySlice, UINT MipLevels) {
    // Subresources run through all mips of one slice before the next: mip 2 of slice 3 with 9
    // levels is 2 + 3 * 9 = 29. MipLevels must be the real count; the 0 that asks for a full chain
    // at creation would give every slice the same index.
    return MipSlice + ArraySlice * MipLevels;
}
