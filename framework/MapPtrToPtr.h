#pragma once
// CMapPtrToPtr: a map from pointers to pointers; it owns neither and has no archive form.
#include "Map.h"

class FWAPI CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    CMapPtrToPtr(int nBlockSize = 10);
    virtual ~CMapPtrToPtr() override;

    // Pointers have no archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
