// D3DX10CompileFromMemory over compileHlsl: the compiled-shader record serialised into the code
// blob, or the compiler's messages as zero-terminated text in the error blob (its warnings, when
// the compile succeeds). #include goes
// through the caller's handler (SourceLines.cpp).
#include <d3dx10.h>

#include "HlslCompiler.h"
#include "SourceLines.h"
#include "zd_d3d10_blob.h"

using namespace zd::d3d10;

namespace {

HRESULT finish(HRESULT hr, HRESULT *pHResult) {
    if (pHResult) *pHResult = hr;
    return hr;
}

}  // namespace

HRESULT D3DX10CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                const D3D10_SHADER_MACRO *pDefines, LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                LPCSTR pProfile, UINT Flags1, UINT /*Flags2*/, ID3DX10ThreadPump * /*pPump*/,
                                ID3D10Blob **ppShader, ID3D10Blob **ppErrorMsgs, HRESULT *pHResult) {
    if (ppShader) *ppShader = nullptr;
    if (ppErrorMsgs) *ppErrorMsgs = nullptr;

    // Compilation is always synchronous. Without an include handler an #include fails to compile
    // with the preprocessor's message.
    HlslSource source;
    std::string expanded;
    if (pInclude && pSrcData) {
        expanded = expandIncludes(std::string_view(pSrcData, SrcDataLen), pFileName, pInclude);
        pSrcData = expanded.data();
        SrcDataLen = expanded.size();
    }
    source.text = pSrcData;
    source.length = SrcDataLen;
    source.fileName = pFileName;
    source.entryPoint = pFunctionName;
    source.profile = pProfile;
    // Strictness changes nothing here: the front end accepts no legacy syntax in the first place.
    source.rowMajor = (Flags1 & D3D10_SHADER_PACK_MATRIX_ROW_MAJOR) != 0;
    for (const D3D10_SHADER_MACRO *m = pDefines; m && m->Name; ++m)
        source.defines.emplace_back(m->Name, m->Definition ? m->Definition : "");

    CompiledShader shader;
    std::string errors;
    if (!compileHlsl(source, shader, errors)) {
        if (ppErrorMsgs) createBlob(errors.c_str(), errors.size() + 1, ppErrorMsgs);
        return finish(E_FAIL, pHResult);
    }
    // Warnings come in the error blob of a compile that succeeds.
    if (ppErrorMsgs && !errors.empty()) createBlob(errors.c_str(), errors.size() + 1, ppErrorMsgs);
    if (!ppShader) return finish(S_OK, pHResult);
    const std::vector<uint8_t> bytes = serializeCompiledShader(shader);
    return finish(createBlob(bytes.data(), bytes.size(), ppShader), pHResult);
}
