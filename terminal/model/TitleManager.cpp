/*
 * Keeps two independent sets of data: a table of title records in one heap block, replaced as a
 * whole by SetTitles, and a list of renames parsed from a text file. Lookups by id go through
 * GetTitle, which turns the id into an index; the exchange and group name lookups search the
 * renames first and fall back to the table. The constructor loads the renames, but the table stays
 * empty until SetTitles runs, and until then GetTitle finds nothing. Pointers from GetTitle last
 * only until the next SetTitles, which frees the old block.
 */
#include "TitleManager.h"

#include "DataHeap.h"
#include "ModelMessage.h"
#include "ModelText.h"
#include "TitleRename.h"
#include "UserDir.h"

#include "Exception.h"
#include "StdioFile.h"

#include <math.h>
#include <string.h>

IMPLEMENT_SERIAL(CTitleManager, CObject, 1)

CTitleManager* GpTitleManager = NULL;

namespace
{
// Exchange code before the first section and in an ignored section.
const int NO_SECTION = 254;
// Exchange sections below this code are read.
const int SECTION_CODE_LIMIT = 100;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// A decimal number after leading blanks (an optional sign, then digits; what
// follows them is not read). FALSE when there are no digits.
BOOL ParseNumber(LPCTSTR lpsz, int& nValue)
{
    while (IsBlank(*lpsz))
        ++lpsz;
    bool bNegative = false;
    if (*lpsz == '+' || *lpsz == '-')
        bNegative = *lpsz++ == '-';
    // A sign without digits also ends here, with nValue left as it was.
    if (*lpsz < '0' || *lpsz > '9')
        return FALSE;
    long long n = 0;
    while (*lpsz >= '0' && *lpsz <= '9')
    {
        // Once n has nine digits, further ones are skipped but not added, so the result stays at
        // or below 999999999 and fits an int.
        if (n < 100000000)
            n = n * 10 + (*lpsz - '0');
        ++lpsz;
    }
    nValue = int(bNegative ? -n : n);
    return TRUE;
}

void CopyText(char* pszTarget, int nBufSize, LPCTSTR lpszSource, int nSourceSize)
{
    if (pszTarget == NULL || nBufSize <= 0)
        return;
    // One byte of the buffer is held back for the closing zero.
    Gf_CopyRecordText(pszTarget, nBufSize - 1, lpszSource, nSourceSize);
}
}

CTitleManager::CTitleManager()
    : m_nCount(0), m_pItems(NULL), m_nCursor(0), m_pRenameList(NULL), m_pHeap(Gf_GetDataHeap())
{
    // m_pRenameList must already be NULL here, because loading starts with FreeRenames, which
    // deletes whatever the pointer holds.
    LoadChangeTitle();
}

CTitleManager::~CTitleManager()
{
    FreeRenames();
    // The data heap must outlive this object, since the block goes back to it here.
    m_pHeap->Free(m_pItems);
}

// No records, or a count of 0 or less, empties the table and still returns TRUE.
BOOL CTitleManager::SetTitles(const CTitleItem* pItems, int nCount)
{
    CTitleItem* pBlock = NULL;
    if (pItems != NULL && nCount > 0)
    {
        pBlock = static_cast<CTitleItem*>(m_pHeap->Alloc(sizeof(CTitleItem) * size_t(nCount)));
        if (pBlock == NULL)
        {
            Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
            return FALSE;
        }
        memcpy(pBlock, pItems, sizeof(CTitleItem) * size_t(nCount));
    }
    else
    {
        nCount = 0;
    }
    // The old block is freed only after the new one is allocated and filled, so a failed
    // allocation leaves the table usable and pItems may even point into the old block.
    m_pHeap->Free(m_pItems);
    m_pItems = pBlock;
    m_nCount = nCount;
    m_nCursor = 0;
    return TRUE;
}

int CTitleManager::GetNextTitle(CTitleItem* pItem, BOOL bRestart)
{
    if (bRestart)
        m_nCursor = 0;
    if (m_nCursor < 0 || m_nCursor >= m_nCount)
        return 0;
    // Without a target the record is skipped, but the cursor still moves on.
    if (pItem != NULL)
        *pItem = m_pItems[m_nCursor];
    ++m_nCursor;
    return 1;
}

CTitleItem* CTitleManager::GetTitle(BYTE byTitleId) const
{
    if (byTitleId == 0 || byTitleId > m_nCount)
        return NULL;
    // The id is taken as a position, not compared with m_byTitleId: id 1 is m_pItems[0]. SetTitles
    // must therefore receive the records in id order without gaps.
    return &m_pItems[byTitleId - 1];
}

int CTitleManager::GetTitleName(BYTE byTitleId, char* pszName, int nBufSize) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    if (pItem == NULL)
    {
        CopyText(pszName, nBufSize, "", 0);
        return 0;
    }
    CopyText(pszName, nBufSize, pItem->m_szName, int(sizeof(pItem->m_szName)));
    return 1;
}

BYTE CTitleManager::GetTitleType(BYTE byTitleId) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    return pItem != NULL ? pItem->m_byPriceFlag : BYTE(0);
}

BYTE CTitleManager::CanSortTitle(BYTE byTitleId) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    return pItem != NULL ? pItem->m_bySortable : BYTE(0);
}

BYTE CTitleManager::GetTitleSpare1(BYTE byTitleId) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    return pItem != NULL ? pItem->m_bySpare1 : BYTE(0);
}

BYTE CTitleManager::GetTitleSpare2(BYTE byTitleId) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    return pItem != NULL ? pItem->m_bySpare2 : BYTE(0);
}

int CTitleManager::GetTitleWidth(BYTE byTitleId, int* pnWidth) const
{
    const CTitleItem* pItem = GetTitle(byTitleId);
    if (pItem == NULL)
        return 0;
    // A width that is no number, or beyond reason, counts as 0.
    float fWidth = pItem->m_fWidth;
    // The range is tested before the cast because converting a float that an int cannot hold is
    // undefined; NaN fails both comparisons. A width of 8.7 gives 8.
    int nWidth = (fWidth > -1.0e6f && fWidth < 1.0e6f) ? int(fWidth) : 0;
    if (pnWidth != NULL)
        *pnWidth = nWidth;
    return 1;
}

BOOL CTitleManager::IsTextTitle(BYTE byTitleId)
{
    return byTitleId == TITLE_NAME || byTitleId == TITLE_CODE || byTitleId == TITLE_USERCODE ||
           byTitleId == TITLE_EXCHANGENAME || byTitleId == TITLE_NOTE;
}

int CTitleManager::FindTitleId(LPCTSTR lpszName, BYTE* pbyTitleId) const
{
    int nId = 0;
    if (lpszName != NULL)
    {
        size_t nLength = strlen(lpszName);
        for (int i = 0; i < m_nCount; ++i)
        {
            const CTitleItem& item = m_pItems[i];
            // strnlen stops at the field's end, so a name that fills the whole field without a
            // zero still compares correctly. Equal lengths first make memcmp an exact match, not a
            // prefix match.
            if (strnlen(item.m_szName, sizeof(item.m_szName)) == nLength &&
                memcmp(item.m_szName, lpszName, nLength) == 0)
            {
                nId = item.m_byTitleId;
                break;
            }
        }
    }
    if (pbyTitleId != NULL)
        *pbyTitleId = BYTE(nId);
    return nId;
}

// Searches in file order, so when a title is renamed twice in the same section the earlier line
// wins. lpszGroupName is used only with bGroup TRUE, and byExchange only with FALSE.
const CTitleRename* CTitleManager::FindRename(BOOL bGroup, BYTE byExchange, LPCTSTR lpszGroupName, BYTE byTitleId) const
{
    if (m_pRenameList == NULL)
        return NULL;
    POSITION pos = m_pRenameList->GetHeadPosition();
    while (pos != NULL)
    {
        const CTitleRename* pRename = static_cast<const CTitleRename*>(m_pRenameList->GetNext(pos));
        // The flag is compared as well as the id because a {99} section has the same exchange code
        // as title groups; the flag alone keeps the two apart.
        if (pRename->m_byTitleId != byTitleId || (pRename->m_nGroupFlag != 0) != (bGroup != FALSE))
            continue;
        if (bGroup ? pRename->m_strGroupName.CompareNoCase(lpszGroupName) == 0 : pRename->m_byExchange == byExchange)
            return pRename;
    }
    return NULL;
}

int CTitleManager::GetExchangeTitleName(BYTE byExchange, BYTE byTitleId, char* pszName, int nBufSize) const
{
    const CTitleRename* pRename = FindRename(FALSE, byExchange, NULL, byTitleId);
    if (pRename == NULL)
        return GetTitleName(byTitleId, pszName, nBufSize);
    // The rename is used without consulting the table, so it is found even for an id the table
    // lacks. A line such as "5:;" yields an empty title and still returns 1.
    CopyText(pszName, nBufSize, pRename->m_strTitle, pRename->m_strTitle.GetLength());
    return 1;
}

int CTitleManager::GetGroupTitleName(LPCTSTR lpszGroupName, BYTE byTitleId, char* pszName, int nBufSize) const
{
    const CTitleRename* pRename =
        lpszGroupName != NULL ? FindRename(TRUE, TITLE_GROUP_EXCHANGE, lpszGroupName, byTitleId) : NULL;
    if (pRename == NULL)
        return GetTitleName(byTitleId, pszName, nBufSize);
    CopyText(pszName, nBufSize, pRename->m_strTitle, pRename->m_strTitle.GetLength());
    return 1;
}

BOOL CTitleManager::HasExchangeTitles(BYTE byExchange) const
{
    for (INT_PTR i = 0; i < m_arExchangeCodes.GetSize(); ++i)
    {
        // Codes are recorded when the section header is read, so a section without a single valid
        // rename also counts.
        if (m_arExchangeCodes[i] == byExchange)
            return TRUE;
    }
    return FALSE;
}

BOOL CTitleManager::HasGroupTitles(LPCTSTR lpszGroupName) const
{
    if (lpszGroupName == NULL)
        return FALSE;
    for (INT_PTR i = 0; i < m_arGroupNames.GetSize(); ++i)
    {
        if (m_arGroupNames[i].CompareNoCase(lpszGroupName) == 0)
            return TRUE;
    }
    return FALSE;
}

void CTitleManager::FreeRenames()
{
    if (m_pRenameList != NULL)
    {
        POSITION pos = m_pRenameList->GetHeadPosition();
        // The list holds plain pointers and does not delete its entries. GetNext moves pos on
        // before the entry it returned is deleted.
        while (pos != NULL)
            delete m_pRenameList->GetNext(pos);
        delete m_pRenameList;
        m_pRenameList = NULL;
    }
    m_arExchangeCodes.RemoveAll();
    m_arGroupNames.RemoveAll();
}

BOOL CTitleManager::LoadChangeTitle()
{
    FreeRenames();
    // Without a user directory there is no file to read (never one of the
    // current directory).
    if (g_szUserDir[0] == '\0')
        return FALSE;
    return LoadChangeTitle(Gf_GetUserFilePath("Data\\System\\ChangeTitle.txt"));
}

BOOL CTitleManager::LoadChangeTitle(LPCTSTR lpszFileName)
{
    // The old renames go first, so every failure below leaves the manager with none rather than
    // with those of an earlier file.
    FreeRenames();
    if (lpszFileName == NULL)
        return FALSE;
    CStdioFile file;
    if (!file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
        return FALSE;

    // Everything is collected in locals and handed to the members only after the whole file has
    // been read, so a read error halfway never leaves partial renames.
    CObList* pList = new CObList;
    CByteArray arCodes;
    CStringArray arGroups;
    int nExchange = NO_SECTION;
    int nGroupFlag = 0;
    CString strGroup;
    try
    {
        CString strLine;
        while (file.ReadString(strLine))
        {
            // Brackets are searched character by character: a double-byte
            // character may end with the byte of '[' or '{'.
            int nBrace = strLine.Find('{');
            int nBracket = nBrace < 0 ? strLine.Find('[') : -1;
            if (nBrace >= 0)
            {
                int nClose = strLine.Find('}', nBrace + 1);
                // An unclosed '{' is skipped and the previous section stays in force, whereas an
                // unclosed '[' below ends the section.
                if (nClose < 0)
                    continue;
                int nCode = 0;
                nGroupFlag = 0;
                // A code that is no number or lies outside 0 to 255 closes the section. {120} is
                // kept as 120, but it is not recorded, and its lines fail the limit test below.
                if (ParseNumber(strLine.Mid(nBrace + 1, nClose - nBrace - 1), nCode) && nCode >= 0 && nCode <= 255)
                    nExchange = nCode;
                else
                    nExchange = NO_SECTION;
                if (nExchange < SECTION_CODE_LIMIT)
                    arCodes.Add(BYTE(nExchange));
            }
            else if (nBracket >= 0)
            {
                nGroupFlag = 1;
                int nClose = strLine.Find(']', nBracket + 1);
                CString strName = nClose >= 0 ? strLine.Mid(nBracket + 1, nClose - nBracket - 1) : CString();
                if (strName.IsEmpty())
                {
                    // A group without a name: its renames belong to no group.
                    nExchange = NO_SECTION;
                    strGroup.Empty();
                    continue;
                }
                // 99 lies below SECTION_CODE_LIMIT, which is what lets the lines of a group
                // section reach the rename branch.
                nExchange = TITLE_GROUP_EXCHANGE;
                strGroup = strName;
                arGroups.Add(strName);
            }
            else if (nExchange < SECTION_CODE_LIMIT)
            {
                // The text ends at the first ';' and the rest of the line is ignored:
                // "12:Last;note" gives id 12 and the title "Last". Only the first ':' separates,
                // so later ones belong to the title.
                int nEnd = strLine.Find(';');
                if (nEnd < 0)
                    continue;
                CString strRename = strLine.Left(nEnd);
                int nColon = strRename.Find(':');
                if (nColon < 0)
                    continue;
                int nTitleId = 0;
                if (!ParseNumber(strRename.Left(nColon), nTitleId) || nTitleId < 1 || nTitleId > MAX_TITLE_ID)
                    continue;
                pList->AddTail(new CTitleRename(nGroupFlag, BYTE(nExchange), BYTE(nTitleId), strRename.Mid(nColon + 1),
                                                nGroupFlag ? strGroup : CString(TITLE_NO_GROUP)));
            }
        }
        file.Close();
    }
    catch (CException* e)
    {
        // A CException caught by pointer must be released with Delete. The list is still local at
        // this point, so its entries are deleted here and not by FreeRenames.
        e->Delete();
        // An unreadable file counts as none.
        POSITION pos = pList->GetHeadPosition();
        while (pos != NULL)
            delete pList->GetNext(pos);
        delete pList;
        return FALSE;
    }

    // From here the manager owns the list and FreeRenames deletes it.
    m_pRenameList = pList;
    m_arExchangeCodes.Copy(arCodes);
    m_arGroupNames.Copy(arGroups);
    return TRUE;
}
