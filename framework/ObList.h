#pragma once
// CObList: a list of object pointers. Archived as the count, then each object with
// its class record (ar << pObject), head first; the list does not own the objects.
#include "List.h"

class FWAPI CObList : public CList<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    CObList(int nBlockSize = 10);
    virtual ~CObList() override;
};
