#pragma once
// CMapStringToPtr: a map from texts (compared byte by byte) to untyped pointers; it does not
// own them and has no archive form.
#include "Map.h"

class FWAPI CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*>
{
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    CMapStringToPtr(int nBlockSize = 10);
    virtual ~CMapStringToPtr() override;

    // Pointers have no archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
