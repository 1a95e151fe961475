#pragma once
// CMapStringToString: a map from texts to texts (compared byte by byte). Archived as the count,
// then key and value of each entry in the archive string form.
#include "Map.h"

class FWAPI CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR>
{
    DECLARE_SERIAL(CMapStringToString)
public:
    CMapStringToString(int nBlockSize = 10);
    virtual ~CMapStringToString() override;
};
