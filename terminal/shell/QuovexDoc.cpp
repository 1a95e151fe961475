/*
 * Keeps the document's map of page files and its display flags for the life of the document. The
 * constructor reads three flags from the Login section; SetLinkWnd and SetPageMode change a member
 * and write it to the settings at once. AddPageEntry allocates the map entries, the lookups read
 * the name or the path half of them, and the destructor frees them and deletes the snapshot and
 * temporary page files.
 */
#include "QuovexDoc.h"
#include "Archive.h"
#include "Coordinator.h"
#include "ShellSettings.h"
#include "UserDir.h"

#include <string.h>

IMPLEMENT_SERIAL(CPageNameStruct, CObject, 1)

CPageNameStruct::CPageNameStruct()
{
    memset(m_szName, 0, sizeof(m_szName));
    memset(m_szName2, 0, sizeof(m_szName2));
}

CPageNameStruct::CPageNameStruct(LPCTSTR lpszName, LPCTSTR lpszName2) : CPageNameStruct()
{
    if (lpszName != NULL)
        lstrcpynA(m_szName, lpszName, sizeof(m_szName));
    if (lpszName2 != NULL)
        lstrcpynA(m_szName2, lpszName2, sizeof(m_szName2));
}

void CPageNameStruct::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Both arrays are written whole, 130 bytes with no length before them, so changing an
        // array size makes records stored earlier unreadable.
        ar.Write(m_szName, sizeof(m_szName));
        ar.Write(m_szName2, sizeof(m_szName2));
    }
    else
    {
        ar.Read(m_szName, sizeof(m_szName));
        ar.Read(m_szName2, sizeof(m_szName2));
        // Stored bytes need not contain a zero. Forcing the last one leaves at most 64 characters
        // of each name.
        m_szName[sizeof(m_szName) - 1] = '\0';
        m_szName2[sizeof(m_szName2) - 1] = '\0';
    }
}

IMPLEMENT_DYNCREATE(CQuovexDoc, CDocument)

namespace
{
// A one-character setting as a number (empty gives 0).
BYTE ReadFlag(LPCTSTR lpszKey)
{
    // The length limit of 1 cuts a value such as "12" to "1"; text that is no digit becomes 0.
    CString str = Gf_ReadUserString("Login", lpszKey, "", 1);
    return (BYTE)atoi(str);
}
} // namespace

CQuovexDoc::CQuovexDoc()
    : m_bNewPage(0), m_bLinkWnd(0), m_bPageMode(0), m_nTempCount(0), m_bHasPageFile(0), m_nFileDlgMode(0),
      m_bKeepPageFile(0), m_bScreenMode(0)
{
    m_bScreenMode = ReadFlag("ScreenMode");
    m_bLinkWnd = ReadFlag("LinkWnd");
    m_bPageMode = ReadFlag("PageMode");
    m_mapPages.InitHashTable(100);
}

CQuovexDoc::~CQuovexDoc()
{
    POSITION pos = m_mapPages.GetStartPosition();
    while (pos != NULL)
    {
        CString strKey;
        void* pEntry = NULL;
        m_mapPages.GetNextAssoc(pos, strKey, pEntry);
        // The map holds bare pointers, so each buffer from AddPageEntry must be freed here, as the
        // char array it was allocated as.
        delete[] static_cast<char*>(pEntry);
    }
    m_mapPages.RemoveAll();
    if (g_szUserDir[0] != '\0')
    {
        for (int i = 0; i < 2; i++)
            ::DeleteFileA(SnapshotFilePath("TPG", i));
        for (int i = 0; i < m_nTempCount; i++)
            ::DeleteFileA(SnapshotFilePath("TEMP", i));
    }
    m_nTempCount = 0;
}

BOOL CQuovexDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

void CQuovexDoc::SetLinkWnd(BOOL bLink)
{
    m_bLinkWnd = bLink ? 1 : 0;
    Gf_WriteUserString("Login", "LinkWnd", bLink ? "1" : "0");
}

void CQuovexDoc::SetPageMode(BOOL bPageMode)
{
    m_bPageMode = bPageMode ? 1 : 0;
    Gf_WriteUserString("Login", "PageMode", bPageMode ? "1" : "0");
}

void CQuovexDoc::GetPageNames(CStringArray& arNames)
{
    POSITION pos = m_mapPages.GetStartPosition();
    while (pos != NULL)
    {
        CString strKey;
        void* pEntry = NULL;
        m_mapPages.GetNextAssoc(pos, strKey, pEntry);
        // The conversion stops at the first zero byte, so only the name half of the entry is
        // added.
        arNames.Add(CString(static_cast<const char*>(pEntry)));
    }
}

BOOL CQuovexDoc::AddPageEntry(LPCTSTR lpszPageFile)
{
    if (lpszPageFile == NULL || lpszPageFile[0] == '\0')
        return FALSE;
    CString strPath(lpszPageFile);
    int nSlash = strPath.ReverseFind('\\');
    // "C:\a\x.pag" gets the key "x.pag", so a file of the same name in another folder is refused.
    CString strName = (nSlash >= 0) ? strPath.Mid(nSlash + 1) : strPath;
    void* pEntry = NULL;
    // Refusing a known key also keeps SetAt from overwriting the pointer to a buffer that still
    // has to be freed.
    if (m_mapPages.Lookup(strName, pEntry) || m_mapPages.GetCount() >= PAGE_MAP_MAX_ENTRIES)
        return FALSE;
    char* pNew = new char[PAGE_MAP_ENTRY_SIZE];
    memset(pNew, 0, PAGE_MAP_ENTRY_SIZE);
    lstrcpynA(pNew, strName, PAGE_MAP_TEXT_SIZE);
    lstrcpynA(pNew + PAGE_MAP_TEXT_SIZE, strPath, PAGE_MAP_TEXT_SIZE);
    m_mapPages.SetAt(strName, pNew);
    return TRUE;
}

CString CQuovexDoc::GetPageEntryPath(LPCTSTR lpszFileName)
{
    void* pEntry = NULL;
    if (lpszFileName == NULL || !m_mapPages.Lookup(lpszFileName, pEntry))
        return CString();
    return CString(static_cast<const char*>(pEntry) + PAGE_MAP_TEXT_SIZE);
}
