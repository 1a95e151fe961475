#pragma once
// CStringArray: an array of texts. Archived as the count, then each text in the archive
// string form.
#include "Array.h"

class FWAPI CStringArray : public CArray<CString, const CString&>
{
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray();
    virtual ~CStringArray() override;
};
