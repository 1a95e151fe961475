#pragma once
// CPtrList: a list of untyped pointers; it does not own them and has no archive form.
#include "List.h"

class FWAPI CPtrList : public CList<void*, void*>
{
    DECLARE_DYNAMIC(CPtrList)
public:
    CPtrList(int nBlockSize = 10);
    virtual ~CPtrList() override;

    // Pointers have no archive form: nothing is read or written.
    virtual void Serialize(CArchive& ar) override;
};
