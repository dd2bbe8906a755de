// What the Direct3D device, the shader reflection and the HLSL compiler share: the blob that holds
// compiled code or error text, shader macros and the include handler's interface.
#pragma once

#include <unknwn.h>
#include <windef.h>
#include <winerror.h>

#include "zd_interface_ids.h"

struct ID3D10Blob : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};
ZD_D3DCOMMON_INTERFACE_IDS(ZD_INTERFACE_ID)
typedef ID3D10Blob *LPD3D10BLOB;
typedef ID3D10Blob ID3DBlob;

struct D3D10_SHADER_MACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
typedef D3D10_SHADER_MACRO *LPD3D10_SHADER_MACRO;

enum D3D10_INCLUDE_TYPE {
    D3D10_INCLUDE_LOCAL = 0,
    D3D10_INCLUDE_SYSTEM = 1,
};

// Not reference counted: the caller owns the handler for the length of the compile.
struct ID3D10Include {
    virtual HRESULT Open(D3D10_INCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID *ppData,
                         UINT *pBytes) = 0;
    virtual HRESULT Close(LPCVOID pData) = 0;

protected:
    virtual ~ID3D10Include() = default;
};
typedef ID3D10Include *LPD3D10INCLUDE;
