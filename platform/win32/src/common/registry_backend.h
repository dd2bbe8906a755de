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

// Asked by RegCreateKeyExA before it creates or opens anything: ERROR_SUCCESS, or the error the
// store wants reported (the scripted layer uses it to fail key creation on request).
LSTATUS registryCreateCheck();

// For the scripted layer's record: open key handles, and successful RegSetValueExA calls.
int registryOpenHandleCount();
int registrySetCallCount();
// Closes every handle and forgets the loaded document, so the next open reads the store again.
void registryResetForTests();

}  // namespace zd::win32
