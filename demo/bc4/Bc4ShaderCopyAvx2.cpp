// The processor copy of the shader encoder once more, compiled for AVX2 (see Bc4ShaderCopy.cpp).
#define ZD_BC4_COPY_NS avx2
#define ZD_BC4_COPY_AVX2
#include "demo/bc4/Bc4ShaderCopy.cpp"
