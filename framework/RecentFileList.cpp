#include "RecentFileList.h"
#include "CmdUI.h"
#include "File.h"
#include "Menu.h"
#include "TextConvert.h"
#include "WinApp.h"
#include <string>
#include <vector>

namespace
{
// Byte positions of the path separators, walking GBK characters (a trail byte may equal '\\').
std::vector<int> SeparatorPositions(const CString& strPath)
{
    std::vector<int> positions;
    int nLen = strPath.GetLength();
    for (int i = 0; i < nLen;)
    {
        unsigned char ch = (unsigned char)strPath[i];
        if (ch >= 0x81 && ch <= 0xFE && i + 1 < nLen)
        {
            i += 2;
            continue;
        }
        if (ch == '\\' || ch == '/')
            positions.push_back(i);
        ++i;
    }
    return positions;
}

BOOL SamePath(const CString& str1, const CString& str2)
{
    return ::lstrcmpiW(AfxGbkToWide(str1).c_str(), AfxGbkToWide(str2).c_str()) == 0;
}
} // namespace

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_arrNames(NULL), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nStart(nStart),
      m_nSize(nSize > 0 ? nSize : 1), m_nMaxDisplayLength(nMaxDispLen)
{
    m_arrNames = new CString[m_nSize];
}

CRecentFileList::~CRecentFileList()
{
    delete[] m_arrNames;
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (lpszPathName == NULL || *lpszPathName == '\0')
        return;
    CString strPath = AfxFullPathName(lpszPathName);
    // The entry of the same file, else the last one, makes room.
    int nFound = m_nSize - 1;
    for (int i = 0; i < m_nSize - 1; i++)
    {
        if (SamePath(m_arrNames[i], strPath))
        {
            nFound = i;
            break;
        }
    }
    for (int i = nFound; i > 0; i--)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = strPath;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; i++)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

CString PASCAL CRecentFileList::AbbreviateName(LPCTSTR lpszPath, int cchMax, BOOL bAtLeastName)
{
    CString strPath(lpszPath);
    int nLen = strPath.GetLength();
    if (cchMax >= nLen)
        return strPath;

    std::vector<int> separators = SeparatorPositions(strPath);
    CString strName = separators.empty() ? strPath : strPath.Mid(separators.back() + 1);
    if (cchMax < strName.GetLength())
        return bAtLeastName ? strName : CString();

    // The volume: "C:" or "\\server\share"; a relative path has none.
    int nVolume = 0;
    size_t nFirstKept = 0; // index of the separator that opens the first folder dropped
    if (nLen >= 2 && strPath[0] == '\\' && strPath[1] == '\\')
    {
        // Separators 0 and 1 are the leading pair, 2 ends the server, 3 ends the share.
        if (separators.size() < 4)
            return strName;
        nVolume = separators[3];
        nFirstKept = 3;
    }
    else if (nLen >= 2 && strPath[1] == ':')
    {
        // Separator 0 is the root after the drive.
        nVolume = 2;
    }
    // Drop folders from the front until "<volume>\...<rest>" fits; at least one folder goes.
    for (size_t i = nFirstKept + 1; i < separators.size(); i++)
    {
        CString strCandidate = strPath.Left(nVolume) + "\\..." + strPath.Mid(separators[i]);
        if (strCandidate.GetLength() <= cchMax)
            return strCandidate;
    }
    return strName;
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty())
        return FALSE;
    const CString& strPath = m_arrNames[nIndex];
    std::vector<int> separators = SeparatorPositions(strPath);
    int nDirLen = separators.empty() ? 0 : separators.back() + 1;
    // A file of the current folder shows by its name.
    if (lpszCurDir != NULL && nCurDir > 0 && nCurDir == nDirLen &&
        SamePath(strPath.Left(nDirLen), CString(lpszCurDir, nCurDir)))
    {
        strName = strPath.Mid(nDirLen);
        return TRUE;
    }
    strName = AbbreviateName(strPath, m_nMaxDisplayLength, bAtLeastName);
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (m_strOriginal.IsEmpty() && pMenu != NULL)
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);

    if (m_arrNames[0].IsEmpty())
    {
        // No recent file: the entries shown before go, the original item comes back greyed.
        if (pMenu != NULL)
        {
            for (int i = 1; i < m_nSize; i++)
                pMenu->DeleteMenu(pCmdUI->m_nID + (UINT)i, MF_BYCOMMAND);
            pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
        }
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (pMenu == NULL)
        return;

    for (int i = 0; i < m_nSize; i++)
        pMenu->DeleteMenu(pCmdUI->m_nID + (UINT)i, MF_BYCOMMAND);

    wchar_t szCurDir[MAX_PATH + 2] = {};
    DWORD nWide = ::GetCurrentDirectoryW(MAX_PATH, szCurDir);
    std::string strCurDir = AfxWideToGbk(szCurDir, (int)nWide);
    if (strCurDir.empty() || (strCurDir.back() != '\\' && strCurDir.back() != '/'))
        strCurDir += '\\';

    for (int i = 0; i < m_nSize; i++)
    {
        CString strName;
        if (!GetDisplayName(strName, i, strCurDir.c_str(), (int)strCurDir.size()))
            break;
        // '&' would underline the next character: double it (walking GBK characters).
        CString strShown;
        for (int j = 0; j < strName.GetLength(); j++)
        {
            unsigned char ch = (unsigned char)strName[j];
            if (ch >= 0x81 && ch <= 0xFE && j + 1 < strName.GetLength())
            {
                strShown += strName[j];
                strShown += strName[++j];
                continue;
            }
            if (ch == '&')
                strShown += '&';
            strShown += (char)ch;
        }
        CString strItem;
        strItem.Format("&%d %s", (int)((i + 1 + m_nStart) % 10), (LPCTSTR)strShown);
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, strItem);
    }
    // The loop of the caller goes on after the last item added.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return;
    for (int i = 0; i < m_nSize; i++)
    {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = pApp->GetProfileString(m_strSectionName, strEntry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return;
    for (int i = 0; i < m_nSize; i++)
    {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        // Unused entries leave the profile.
        pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[i].IsEmpty() ? NULL : (LPCTSTR)m_arrNames[i]);
    }
}
