#pragma once
// CPtrArray: an array of untyped pointers; it does not own them and has no archive form.
#include "Array.h"

class FWAPI CPtrArray : public CArray<void*, void*>
{
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray();
    virtual ~CPtrArray() override;

    // Pointers have no archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
