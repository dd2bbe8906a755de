// The file behind HKEY_CURRENT_USER, as far as other parts of the layer need to know of it.
#pragma once

namespace zd::win32 {

// Resolves a relative ZANDORIA_REGISTRY_FILE against the folder the process is in now. Called
// before anything changes the working folder, so the file read at start-up is the one written.
void registryPinPath();

}  // namespace zd::win32
