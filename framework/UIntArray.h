#pragma once
// CUIntArray: an array of unsigned ints; it has no archive form.
#include "Array.h"

class FWAPI CUIntArray : public CArray<UINT, UINT>
{
    DECLARE_DYNAMIC(CUIntArray)
public:
    CUIntArray();
    virtual ~CUIntArray() override;

    // No archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
