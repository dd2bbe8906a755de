// Where the registry's document lives. The Reg* functions (registry_api.cpp) are the same in the
// real layer and in the scripted one; each supplies these two functions for its own storage.
#pragma once

#include "registry_document.h"

namespace zd::win32 {

// Fills doc with the stored registry. ERROR_SUCCESS (an absent store reads as empty), or an error
// when the store exists but cannot be read: then nothing may be written over it either.
LSTATUS registryLoad(RegistryDocument &doc);
// Replaces the stored registry with doc; ERROR_SUCCESS or the error that kept it from being stored.
LSTATUS registryCommit(const RegistryDocument &doc);

// How many key handles are open (the scripted layer reports it to tests).
int registryOpenHandleCount();

} // namespace zd::win32
