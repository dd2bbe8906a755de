// The reference-counted base of every COM-style interface in the layer. GUIDs are left out: the
// system never queries for interfaces, it only adds and drops references.
#pragma once

#include "winerror.h"

struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
