#pragma once
// CObArray: an array of object pointers. Archived as the count, then each object with
// its class record (ar << pObject); the array does not own the objects.
#include "Array.h"

class FWAPI CObArray : public CArray<CObject*, CObject*>
{
    DECLARE_SERIAL(CObArray)
public:
    CObArray();
    virtual ~CObArray() override;
};
