#pragma once
// CMapWordToPtr: a map from 16-bit keys to untyped pointers; it does not own them and has
// no archive form.
#include "Map.h"

class FWAPI CMapWordToPtr : public CMap<WORD, WORD, void*, void*>
{
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    CMapWordToPtr(int nBlockSize = 10);
    virtual ~CMapWordToPtr() override;

    // Pointers have no archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
