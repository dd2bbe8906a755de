// The device's operations as one list, so the interface, the OpenGL device, the recording double
// and the counting device are all generated from it and an operation added here cannot be
// forgotten by any of them. Included by d3d10.h and d3d10_1.h after the types the parameters name.
//
// Each entry: X(return type, name, (parameters), (argument names)), one parameter per line.
// Entries are in the interface's order, the order its documentation lists them and its table of
// virtual functions holds them; only the operations the system calls are listed, so the sections
// below are runs of that order with the unused operations between them left out. Keep new entries
// at their place in that order.
#pragma once

// Binding state and drawing. The interface interleaves the stages (VS, PS, GS), the input
// assembler (IA), the draws, the output merger (OM) and the rasterizer (RS) as below.
#define ZD_D3D10_DEVICE_PIPELINE_METHODS(X)                                                                           \
    X(void, VSSetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer *const *ppConstantBuffers),          \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, PSSetShaderResources,                                                                                     \
      (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView *const *ppShaderResourceViews),                        \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, PSSetShader, (ID3D10PixelShader * pPixelShader), (pPixelShader))                                          \
    X(void, PSSetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState *const *ppSamplers),                 \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, VSSetShader, (ID3D10VertexShader * pVertexShader), (pVertexShader))                                       \
    X(void, DrawIndexed, (UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation),                          \
      (IndexCount, StartIndexLocation, BaseVertexLocation))                                                           \
    X(void, Draw, (UINT VertexCount, UINT StartVertexLocation), (VertexCount, StartVertexLocation))                   \
    X(void, PSSetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer *const *ppConstantBuffers),          \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, IASetInputLayout, (ID3D10InputLayout * pInputLayout), (pInputLayout))                                     \
    X(void, IASetVertexBuffers,                                                                                       \
      (UINT StartSlot, UINT NumBuffers, ID3D10Buffer *const *ppVertexBuffers, const UINT *pStrides,                   \
       const UINT *pOffsets),                                                                                         \
      (StartSlot, NumBuffers, ppVertexBuffers, pStrides, pOffsets))                                                   \
    X(void, IASetIndexBuffer, (ID3D10Buffer * pIndexBuffer, DXGI_FORMAT Format, UINT Offset),                         \
      (pIndexBuffer, Format, Offset))                                                                                 \
    X(void, DrawIndexedInstanced,                                                                                     \
      (UINT IndexCountPerInstance, UINT InstanceCount, UINT StartIndexLocation, INT BaseVertexLocation,               \
       UINT StartInstanceLocation),                                                                                   \
      (IndexCountPerInstance, InstanceCount, StartIndexLocation, BaseVertexLocation, StartInstanceLocation))          \
    X(void, DrawInstanced,                                                                                            \
      (UINT VertexCountPerInstance, UINT InstanceCount, UINT StartVertexLocation, UINT StartInstanceLocation),        \
      (VertexCountPerInstance, InstanceCount, StartVertexLocation, StartInstanceLocation))                            \
    X(void, GSSetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer *const *ppConstantBuffers),          \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, GSSetShader, (ID3D10GeometryShader * pShader), (pShader))                                                 \
    X(void, IASetPrimitiveTopology, (D3D10_PRIMITIVE_TOPOLOGY Topology), (Topology))                                  \
    X(void, VSSetShaderResources,                                                                                     \
      (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView *const *ppShaderResourceViews),                        \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, VSSetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState *const *ppSamplers),                 \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, SetPredication, (ID3D10Predicate * pPredicate, BOOL PredicateValue), (pPredicate, PredicateValue))        \
    X(void, GSSetShaderResources,                                                                                     \
      (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView *const *ppShaderResourceViews),                        \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, GSSetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState *const *ppSamplers),                 \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, OMSetRenderTargets,                                                                                       \
      (UINT NumViews, ID3D10RenderTargetView *const *ppRenderTargetViews, ID3D10DepthStencilView *pDepthStencilView), \
      (NumViews, ppRenderTargetViews, pDepthStencilView))                                                             \
    X(void, OMSetBlendState, (ID3D10BlendState * pBlendState, const FLOAT BlendFactor[4], UINT SampleMask),           \
      (pBlendState, BlendFactor, SampleMask))                                                                         \
    X(void, OMSetDepthStencilState, (ID3D10DepthStencilState * pDepthStencilState, UINT StencilRef),                  \
      (pDepthStencilState, StencilRef))                                                                               \
    X(void, SOSetTargets, (UINT NumBuffers, ID3D10Buffer *const *ppSOTargets, const UINT *pOffsets),                  \
      (NumBuffers, ppSOTargets, pOffsets))                                                                            \
    X(void, DrawAuto, (), ())                                                                                         \
    X(void, RSSetState, (ID3D10RasterizerState * pRasterizerState), (pRasterizerState))                               \
    X(void, RSSetViewports, (UINT NumViewports, const D3D10_VIEWPORT *pViewports), (NumViewports, pViewports))        \
    X(void, RSSetScissorRects, (UINT NumRects, const D3D10_RECT *pRects), (NumRects, pRects))

// Copies, updates, clears and resolves of resources and views.
#define ZD_D3D10_DEVICE_TRANSFER_METHODS(X)                                                                    \
    X(void, CopySubresourceRegion,                                                                             \
      (ID3D10Resource * pDstResource, UINT DstSubresource, UINT DstX, UINT DstY, UINT DstZ,                    \
       ID3D10Resource * pSrcResource, UINT SrcSubresource, const D3D10_BOX *pSrcBox),                          \
      (pDstResource, DstSubresource, DstX, DstY, DstZ, pSrcResource, SrcSubresource, pSrcBox))                 \
    X(void, CopyResource, (ID3D10Resource * pDstResource, ID3D10Resource * pSrcResource),                      \
      (pDstResource, pSrcResource))                                                                            \
    X(void, UpdateSubresource,                                                                                 \
      (ID3D10Resource * pDstResource, UINT DstSubresource, const D3D10_BOX *pDstBox, const void *pSrcData,     \
       UINT SrcRowPitch, UINT SrcDepthPitch),                                                                  \
      (pDstResource, DstSubresource, pDstBox, pSrcData, SrcRowPitch, SrcDepthPitch))                           \
    X(void, ClearRenderTargetView, (ID3D10RenderTargetView * pRenderTargetView, const FLOAT ColorRGBA[4]),     \
      (pRenderTargetView, ColorRGBA))                                                                          \
    X(void, ClearDepthStencilView,                                                                             \
      (ID3D10DepthStencilView * pDepthStencilView, UINT ClearFlags, FLOAT Depth, UINT8 Stencil),               \
      (pDepthStencilView, ClearFlags, Depth, Stencil))                                                         \
    X(void, GenerateMips, (ID3D10ShaderResourceView * pShaderResourceView), (pShaderResourceView))             \
    X(void, ResolveSubresource,                                                                                \
      (ID3D10Resource * pDstResource, UINT DstSubresource, ID3D10Resource * pSrcResource, UINT SrcSubresource, \
       DXGI_FORMAT Format),                                                                                    \
      (pDstResource, DstSubresource, pSrcResource, SrcSubresource, Format))

// What is bound, read back. Each object returned carries a reference the caller releases; slots
// with nothing bound come back null.
#define ZD_D3D10_DEVICE_GETTER_METHODS(X)                                                                             \
    X(void, VSGetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer * *ppConstantBuffers),               \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, PSGetShaderResources, (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView * *ppShaderResourceViews), \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, PSGetShader, (ID3D10PixelShader * *ppPixelShader), (ppPixelShader))                                       \
    X(void, PSGetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState * *ppSamplers),                      \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, VSGetShader, (ID3D10VertexShader * *ppVertexShader), (ppVertexShader))                                    \
    X(void, PSGetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer * *ppConstantBuffers),               \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, IAGetInputLayout, (ID3D10InputLayout * *ppInputLayout), (ppInputLayout))                                  \
    X(void, IAGetVertexBuffers,                                                                                       \
      (UINT StartSlot, UINT NumBuffers, ID3D10Buffer * *ppVertexBuffers, UINT * pStrides, UINT * pOffsets),           \
      (StartSlot, NumBuffers, ppVertexBuffers, pStrides, pOffsets))                                                   \
    X(void, IAGetIndexBuffer, (ID3D10Buffer * *pIndexBuffer, DXGI_FORMAT * Format, UINT * Offset),                    \
      (pIndexBuffer, Format, Offset))                                                                                 \
    X(void, GSGetConstantBuffers, (UINT StartSlot, UINT NumBuffers, ID3D10Buffer * *ppConstantBuffers),               \
      (StartSlot, NumBuffers, ppConstantBuffers))                                                                     \
    X(void, GSGetShader, (ID3D10GeometryShader * *ppGeometryShader), (ppGeometryShader))                              \
    X(void, IAGetPrimitiveTopology, (D3D10_PRIMITIVE_TOPOLOGY * pTopology), (pTopology))                              \
    X(void, VSGetShaderResources, (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView * *ppShaderResourceViews), \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, VSGetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState * *ppSamplers),                      \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, GetPredication, (ID3D10Predicate * *ppPredicate, BOOL * pPredicateValue), (ppPredicate, pPredicateValue)) \
    X(void, GSGetShaderResources, (UINT StartSlot, UINT NumViews, ID3D10ShaderResourceView * *ppShaderResourceViews), \
      (StartSlot, NumViews, ppShaderResourceViews))                                                                   \
    X(void, GSGetSamplers, (UINT StartSlot, UINT NumSamplers, ID3D10SamplerState * *ppSamplers),                      \
      (StartSlot, NumSamplers, ppSamplers))                                                                           \
    X(void, OMGetRenderTargets,                                                                                       \
      (UINT NumViews, ID3D10RenderTargetView * *ppRenderTargetViews, ID3D10DepthStencilView * *ppDepthStencilView),   \
      (NumViews, ppRenderTargetViews, ppDepthStencilView))                                                            \
    X(void, OMGetBlendState, (ID3D10BlendState * *ppBlendState, FLOAT BlendFactor[4], UINT * pSampleMask),            \
      (ppBlendState, BlendFactor, pSampleMask))                                                                       \
    X(void, OMGetDepthStencilState, (ID3D10DepthStencilState * *ppDepthStencilState, UINT * pStencilRef),             \
      (ppDepthStencilState, pStencilRef))                                                                             \
    X(void, SOGetTargets, (UINT NumBuffers, ID3D10Buffer * *ppSOTargets, UINT * pOffsets),                            \
      (NumBuffers, ppSOTargets, pOffsets))                                                                            \
    X(void, RSGetState, (ID3D10RasterizerState * *ppRasterizerState), (ppRasterizerState))                            \
    X(void, RSGetViewports, (UINT * NumViewports, D3D10_VIEWPORT * pViewports), (NumViewports, pViewports))           \
    X(void, RSGetScissorRects, (UINT * NumRects, D3D10_RECT * pRects), (NumRects, pRects))

// The device's own state: removal, exceptions, data the program attaches to it, unbinding
// everything, submitting the queued work.
#define ZD_D3D10_DEVICE_STATE_METHODS(X)                                                                  \
    X(HRESULT, GetDeviceRemovedReason, (), ())                                                            \
    X(HRESULT, SetExceptionMode, (UINT RaiseFlags), (RaiseFlags))                                         \
    X(UINT, GetExceptionMode, (), ())                                                                     \
    X(HRESULT, GetPrivateData, (REFGUID guid, UINT * pDataSize, void *pData), (guid, pDataSize, pData))   \
    X(HRESULT, SetPrivateData, (REFGUID guid, UINT DataSize, const void *pData), (guid, DataSize, pData)) \
    X(HRESULT, SetPrivateDataInterface, (REFGUID guid, const IUnknown *pData), (guid, pData))             \
    X(void, ClearState, (), ())                                                                           \
    X(void, Flush, (), ())

// Creation of resources, views, shaders, input layouts, state objects and queries.
#define ZD_D3D10_DEVICE_CREATE_METHODS(X)                                                                              \
    X(HRESULT, CreateBuffer,                                                                                           \
      (const D3D10_BUFFER_DESC *pDesc, const D3D10_SUBRESOURCE_DATA *pInitialData, ID3D10Buffer **ppBuffer),           \
      (pDesc, pInitialData, ppBuffer))                                                                                 \
    X(HRESULT, CreateTexture1D,                                                                                        \
      (const D3D10_TEXTURE1D_DESC *pDesc, const D3D10_SUBRESOURCE_DATA *pInitialData, ID3D10Texture1D **ppTexture1D),  \
      (pDesc, pInitialData, ppTexture1D))                                                                              \
    X(HRESULT, CreateTexture2D,                                                                                        \
      (const D3D10_TEXTURE2D_DESC *pDesc, const D3D10_SUBRESOURCE_DATA *pInitialData, ID3D10Texture2D **ppTexture2D),  \
      (pDesc, pInitialData, ppTexture2D))                                                                              \
    X(HRESULT, CreateTexture3D,                                                                                        \
      (const D3D10_TEXTURE3D_DESC *pDesc, const D3D10_SUBRESOURCE_DATA *pInitialData, ID3D10Texture3D **ppTexture3D),  \
      (pDesc, pInitialData, ppTexture3D))                                                                              \
    X(HRESULT, CreateShaderResourceView,                                                                               \
      (ID3D10Resource * pResource, const D3D10_SHADER_RESOURCE_VIEW_DESC *pDesc, ID3D10ShaderResourceView **ppSRView), \
      (pResource, pDesc, ppSRView))                                                                                    \
    X(HRESULT, CreateRenderTargetView,                                                                                 \
      (ID3D10Resource * pResource, const D3D10_RENDER_TARGET_VIEW_DESC *pDesc, ID3D10RenderTargetView **ppRTView),     \
      (pResource, pDesc, ppRTView))                                                                                    \
    X(HRESULT, CreateDepthStencilView,                                                                                 \
      (ID3D10Resource * pResource, const D3D10_DEPTH_STENCIL_VIEW_DESC *pDesc,                                         \
       ID3D10DepthStencilView **ppDepthStencilView),                                                                   \
      (pResource, pDesc, ppDepthStencilView))                                                                          \
    X(HRESULT, CreateInputLayout,                                                                                      \
      (const D3D10_INPUT_ELEMENT_DESC *pInputElementDescs, UINT NumElements,                                           \
       const void *pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength, ID3D10InputLayout **ppInputLayout),       \
      (pInputElementDescs, NumElements, pShaderBytecodeWithInputSignature, BytecodeLength, ppInputLayout))             \
    X(HRESULT, CreateVertexShader,                                                                                     \
      (const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10VertexShader **ppVertexShader),                       \
      (pShaderBytecode, BytecodeLength, ppVertexShader))                                                               \
    X(HRESULT, CreateGeometryShader,                                                                                   \
      (const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10GeometryShader **ppGeometryShader),                   \
      (pShaderBytecode, BytecodeLength, ppGeometryShader))                                                             \
    X(HRESULT, CreateGeometryShaderWithStreamOutput,                                                                   \
      (const void *pShaderBytecode, SIZE_T BytecodeLength, const D3D10_SO_DECLARATION_ENTRY *pSODeclaration,           \
       UINT NumEntries, UINT OutputStreamStride, ID3D10GeometryShader **ppGeometryShader),                             \
      (pShaderBytecode, BytecodeLength, pSODeclaration, NumEntries, OutputStreamStride, ppGeometryShader))             \
    X(HRESULT, CreatePixelShader,                                                                                      \
      (const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10PixelShader **ppPixelShader),                         \
      (pShaderBytecode, BytecodeLength, ppPixelShader))                                                                \
    X(HRESULT, CreateBlendState, (const D3D10_BLEND_DESC *pBlendStateDesc, ID3D10BlendState **ppBlendState),           \
      (pBlendStateDesc, ppBlendState))                                                                                 \
    X(HRESULT, CreateDepthStencilState,                                                                                \
      (const D3D10_DEPTH_STENCIL_DESC *pDepthStencilDesc, ID3D10DepthStencilState **ppDepthStencilState),              \
      (pDepthStencilDesc, ppDepthStencilState))                                                                        \
    X(HRESULT, CreateRasterizerState,                                                                                  \
      (const D3D10_RASTERIZER_DESC *pRasterizerDesc, ID3D10RasterizerState **ppRasterizerState),                       \
      (pRasterizerDesc, ppRasterizerState))                                                                            \
    X(HRESULT, CreateSamplerState, (const D3D10_SAMPLER_DESC *pSamplerDesc, ID3D10SamplerState **ppSamplerState),      \
      (pSamplerDesc, ppSamplerState))                                                                                  \
    X(HRESULT, CreateQuery, (const D3D10_QUERY_DESC *pQueryDesc, ID3D10Query **ppQuery), (pQueryDesc, ppQuery))        \
    X(HRESULT, CreatePredicate, (const D3D10_QUERY_DESC *pPredicateDesc, ID3D10Predicate **ppPredicate),               \
      (pPredicateDesc, ppPredicate))                                                                                   \
    X(HRESULT, CreateCounter, (const D3D10_COUNTER_DESC *pCounterDesc, ID3D10Counter **ppCounter),                     \
      (pCounterDesc, ppCounter))

// What the device supports, how it was made, and the text filter size it keeps for the programs
// that ask.
#define ZD_D3D10_DEVICE_CHECK_METHODS(X)                                                                              \
    X(HRESULT, CheckFormatSupport, (DXGI_FORMAT Format, UINT * pFormatSupport), (Format, pFormatSupport))             \
    X(HRESULT, CheckMultisampleQualityLevels, (DXGI_FORMAT Format, UINT SampleCount, UINT * pNumQualityLevels),       \
      (Format, SampleCount, pNumQualityLevels))                                                                       \
    X(void, CheckCounterInfo, (D3D10_COUNTER_INFO * pCounterInfo), (pCounterInfo))                                    \
    X(HRESULT, CheckCounter,                                                                                          \
      (const D3D10_COUNTER_DESC *pDesc, D3D10_COUNTER_TYPE *pType, UINT *pActiveCounters, LPSTR szName,               \
       UINT *pNameLength, LPSTR szUnits, UINT *pUnitsLength, LPSTR szDescription, UINT *pDescriptionLength),          \
      (pDesc, pType, pActiveCounters, szName, pNameLength, szUnits, pUnitsLength, szDescription, pDescriptionLength)) \
    X(UINT, GetCreationFlags, (), ())                                                                                 \
    X(HRESULT, OpenSharedResource, (HANDLE hResource, REFIID ReturnedInterface, void **ppResource),                   \
      (hResource, ReturnedInterface, ppResource))                                                                     \
    X(void, SetTextFilterSize, (UINT Width, UINT Height), (Width, Height))                                            \
    X(void, GetTextFilterSize, (UINT * pWidth, UINT * pHeight), (pWidth, pHeight))

// ID3D10Device's operations, section after section.
#define ZD_D3D10_DEVICE_METHODS(X)      \
    ZD_D3D10_DEVICE_PIPELINE_METHODS(X) \
    ZD_D3D10_DEVICE_TRANSFER_METHODS(X) \
    ZD_D3D10_DEVICE_GETTER_METHODS(X)   \
    ZD_D3D10_DEVICE_STATE_METHODS(X)    \
    ZD_D3D10_DEVICE_CREATE_METHODS(X)   \
    ZD_D3D10_DEVICE_CHECK_METHODS(X)

// The operations ID3D10Device1 adds, after all of ID3D10Device's.
#define ZD_D3D10_DEVICE1_METHODS(X)                                                                             \
    X(HRESULT, CreateShaderResourceView1,                                                                       \
      (ID3D10Resource * pResource, const D3D10_SHADER_RESOURCE_VIEW_DESC1 *pDesc,                               \
       ID3D10ShaderResourceView1 **ppSRView),                                                                   \
      (pResource, pDesc, ppSRView))                                                                             \
    X(HRESULT, CreateBlendState1, (const D3D10_BLEND_DESC1 *pBlendStateDesc, ID3D10BlendState1 **ppBlendState), \
      (pBlendStateDesc, ppBlendState))                                                                          \
    X(D3D10_FEATURE_LEVEL1, GetFeatureLevel, (), ())

// Helpers that make declarations and definitions from the list.
#define ZD_D3D10_DECLARE_PURE(ret, name, params, args) virtual ret name params = 0;
// Passed as X to one of the lists inside a class body, this declares each listed operation and
// leaves its definition to be written separately. X(UINT, GetExceptionMode, (), ()) becomes UINT
// GetExceptionMode() override; since params brings its own parentheses, which also keep the commas
// of a longer parameter list within one macro argument. args goes unused but must stay, because
// each entry passes four arguments. The semicolon belongs here, as the lists put nothing between
// entries. override makes the compiler reject a class whose base has no virtual function of that
// signature, so the interface must be generated from the same entries.
#define ZD_D3D10_DECLARE_OVERRIDE(ret, name, params, args) ret name params override;
// A device that wraps another: each operation calls the wrapper's member `forward(call)` with a
// callable that makes the operation on the ID3D10Device1 it is handed and returns its result, so
// the wrapper decides what happens around every call and which device takes it.
#define ZD_D3D10_DEFINE_FORWARD(ret, name, params, args)                         \
    ret name params override {                                                   \
        return forward([&](ID3D10Device1 *to) -> ret { return to->name args; }); \
    }
