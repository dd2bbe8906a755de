// Built when the OpenGL layer is not part of the tree: the benchmark measures the recording
// device only.
#include <d3d10_1.h>

ID3D10Device1 *createRealDevice() { return nullptr; }
