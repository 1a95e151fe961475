#pragma once
// CStringList: a list of texts. Archived as the count, then each text in the archive
// string form, head first.
#include "List.h"

class FWAPI CStringList : public CList<CString, const CString&>
{
    DECLARE_SERIAL(CStringList)
public:
    CStringList(int nBlockSize = 10);
    virtual ~CStringList() override;
};
