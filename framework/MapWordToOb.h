#pragma once
// CMapWordToOb: a map from 16-bit keys to object pointers. Archived as the count, then per
// entry the key (u16) and the object with its class record; the map does not
// own the objects.
#include "Map.h"

class FWAPI CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*>
{
    DECLARE_SERIAL(CMapWordToOb)
public:
    CMapWordToOb(int nBlockSize = 10);
    virtual ~CMapWordToOb() override;
};
