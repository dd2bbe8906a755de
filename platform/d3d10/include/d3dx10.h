// The HLSL compiler entry point. It returns compiled code in one blob or the compiler's messages
// ("file:line: message") in the other, and the same result through pHResult when given.
#pragma once

#include "d3d10_1.h"
#include "d3d10shader.h"

struct ID3DX10ThreadPump;

HRESULT D3DX10CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                const D3D10_SHADER_MACRO *pDefines, LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                LPCSTR pProfile, UINT Flags1, UINT Flags2, ID3DX10ThreadPump *pPump,
                                ID3D10Blob **ppShader, ID3D10Blob **ppErrorMsgs, HRESULT *pHResult);
