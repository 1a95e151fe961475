/*
 * Fills a rename's fields as given, leaving range checks to the caller; the default one is an
 * exchange rename with title id 0.
 */
#include "TitleRename.h"

IMPLEMENT_SERIAL(CTitleRename, CObject, 1)

CTitleRename::CTitleRename() : m_nGroupFlag(0), m_byExchange(0), m_byTitleId(0), m_strGroupName(TITLE_NO_GROUP) {}

CTitleRename::CTitleRename(int nGroupFlag, BYTE byExchange, BYTE byTitleId, const CString& strTitle,
                           const CString& strGroupName)
    : m_nGroupFlag(nGroupFlag), m_byExchange(byExchange), m_byTitleId(byTitleId), m_strTitle(strTitle),
      m_strGroupName(strGroupName)
{
}

CTitleRename::~CTitleRename() {}
