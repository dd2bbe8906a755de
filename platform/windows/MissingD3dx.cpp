// A machine without d3dx10_43.dll (it is not part of Windows; the DirectX end-user runtime installs
// it) would refuse to start a program that imports it, with a message that does not say what is
// missing. The programs import it delay-loaded instead, and this hook of the delay-load helper
// turns the failure into the program's own error path: the user is told which file is missing and
// where it comes from, and the compiler call answers E_FAIL, so the program ends as it does after
// any failed shader load.
#include <windows.h>

#include <delayimp.h>

#include <d3dx10.h>

#include <cstring>

void showError(const char *text);

namespace {

const char kCompilerDll[] = "d3dx10_43.dll";

bool isCompilerDll(const char *name) { return name && lstrcmpiA(name, kCompilerDll) == 0; }

HRESULT WINAPI compilerMissing(LPCSTR, SIZE_T, LPCSTR, const D3D10_SHADER_MACRO *, LPD3D10INCLUDE, LPCSTR, LPCSTR, UINT,
                               UINT, ID3DX10ThreadPump *, ID3D10Blob **ppShader, ID3D10Blob **ppErrorMsgs,
                               HRESULT *pHResult) {
    if (ppShader) *ppShader = nullptr;
    if (ppErrorMsgs) *ppErrorMsgs = nullptr;
    if (pHResult) *pHResult = E_FAIL;
    return E_FAIL;
}

FARPROC WINAPI delayLoadFailed(unsigned notification, PDelayLoadInfo info) {
    if (!info || !isCompilerDll(info->szDll)) return nullptr;
    if (notification == dliFailLoadLib) {
        showError(
            "d3dx10_43.dll is missing.\n\nIt is not part of Windows: it comes with the DirectX End-User Runtime "
            "(June 2010). Install that runtime, then start the program again.");
        // Any loaded module lets the helper go on to ask for the entry point, which fails below.
        return reinterpret_cast<FARPROC>(GetModuleHandleA(nullptr));
    }
    if (notification == dliFailGetProc && info->dlp.fImportByName &&
        std::strcmp(info->dlp.szProcName, "D3DX10CompileFromMemory") == 0) {
        // void (*)() is the type any function pointer may pass through on its way to FARPROC.
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&compilerMissing));
    }
    return nullptr;
}

}  // namespace

// The helper calls this hook when a delay-loaded DLL or entry point cannot be found (declared by
// delayimp.h with C linkage).
PfnDliHook __pfnDliFailureHook2 = delayLoadFailed;
