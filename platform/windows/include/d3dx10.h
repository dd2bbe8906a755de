// The one D3DX10 call the system makes, the HLSL compiler, for the Windows build: mingw-w64
// ships the import library (d3dx10_43) but no header for it. Declared from the documented API.
#pragma once

#include <d3d10_1.h>
#include <d3d10shader.h>

struct ID3DX10ThreadPump;

extern "C" HRESULT WINAPI D3DX10CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                                  const D3D10_SHADER_MACRO *pDefines, LPD3D10INCLUDE pInclude,
                                                  LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                                  ID3DX10ThreadPump *pPump, ID3D10Blob **ppShader,
                                                  ID3D10Blob **ppErrorMsgs, HRESULT *pHResult);
