#pragma once
// CTitleRename: one rename of a quote title from ChangeTitle.txt, either for an
// exchange (group flag 0, group name "No Group") or for a title group (group
// flag 1, exchange code 99).
#include "Object.h"
#include "String.h"

// Exchange code of the renames of a title-group section.
const BYTE TITLE_GROUP_EXCHANGE = 99;
// Group name of the renames of an exchange section.
#define TITLE_NO_GROUP "No Group"

class CTitleRename : public CObject
{
    DECLARE_SERIAL(CTitleRename)
public:
    CTitleRename();
    CTitleRename(int nGroupFlag, BYTE byExchange, BYTE byTitleId, const CString& strTitle, const CString& strGroupName);
    virtual ~CTitleRename() override;

    int m_nGroupFlag;  // 1 for a title-group section
    BYTE m_byExchange; // 99 in a title-group section
    BYTE m_byTitleId;
    CString m_strTitle;     // the new title text
    CString m_strGroupName; // "No Group" in an exchange section
};
