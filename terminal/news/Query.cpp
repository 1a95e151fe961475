/*
 * Keeps the user's news queries in the process-wide array g_NewsQueries and carries them to and
 * from query.dat. The array holds bare pointers to queries made with new, so code that drops one
 * must delete it as well. LoadNewsQueries empties the array before it reads, SaveNewsQueries
 * writes it as it stands, and the other functions work on it by index. A query is four fixed-size
 * text fields, so its stored form has a known least size, by which the reader judges the count
 * before it creates anything.
 */
#include "Query.h"

#include "NewsDirectory.h"
#include "NewsIds.h"
#include "NewsText.h"
#include "StoredObject.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "ModalAnswerer.h"

#include <string.h>

// Loading creates each query through the default constructor and then calls Serialize to fill it.
IMPLEMENT_SERIAL(CQuery, CObject, 0)

CObArray g_NewsQueries;

namespace
{
// The language library's texts of the query file.
const UINT IDS_QUERY_FILE_DAMAGED = 18; // "%1": the path
const UINT IDS_QUERY_FILE_WRITE_FAILED = 19;

// The least bytes a stored query takes: the class reference and the fields.
const DWORD STORED_QUERY_MIN_SIZE = 2 + CQuery::RECORD_SIZE;

// Clears the whole field first, so the bytes behind a short text are zeros in memory and in the
// file. A null text gives an empty field. lpszText must not point into pField, since it is
// measured after the clearing.
void CopyField(char* pField, int nSize, LPCTSTR lpszText)
{
    const char* pText = lpszText != NULL ? lpszText : "";
    memset(pField, 0, nSize);
    Gf_CopyNewsText(pText, (int)strlen(pText), pField, nSize);
}

void ReadField(CArchive& ar, char* pField, int nSize)
{
    if (ar.Read(pField, nSize) != (UINT)nSize)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // The stored bytes need not contain a zero; this one lets the field be used as a string. A
    // name of 20 non-zero bytes comes back as 19 characters.
    pField[nSize - 1] = '\0';
}
}

CQuery::CQuery()
{
    memset(m_szName, 0, sizeof(m_szName));
    memset(m_szExpression, 0, sizeof(m_szExpression));
    memset(m_szKeyword, 0, sizeof(m_szKeyword));
    memset(m_szCode, 0, sizeof(m_szCode));
}

CQuery::CQuery(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    Set(lpszName, lpszExpression, lpszKeyword, lpszCode);
}

void CQuery::Set(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    CopyField(m_szName, sizeof(m_szName), lpszName);
    CopyField(m_szExpression, sizeof(m_szExpression), lpszExpression);
    CopyField(m_szKeyword, sizeof(m_szKeyword), lpszKeyword);
    CopyField(m_szCode, sizeof(m_szCode), lpszCode);
}

void CQuery::Serialize(CArchive& ar)
{
    // Both branches must name the same fields in the same order, as the file holds no field marks.
    // The fields start at offsets 0, 20, 100 and 180 of the 190 bytes.
    if (ar.IsStoring())
    {
        ar.Write(m_szName, sizeof(m_szName));
        ar.Write(m_szExpression, sizeof(m_szExpression));
        ar.Write(m_szKeyword, sizeof(m_szKeyword));
        ar.Write(m_szCode, sizeof(m_szCode));
    }
    else
    {
        ReadField(ar, m_szName, sizeof(m_szName));
        ReadField(ar, m_szExpression, sizeof(m_szExpression));
        ReadField(ar, m_szKeyword, sizeof(m_szKeyword));
        ReadField(ar, m_szCode, sizeof(m_szCode));
    }
}

CString Gf_GetNewsQueryFilePath()
{
    char szDirectory[NEWS_DIRECTORY_SIZE];
    GetNewsDirectory(szDirectory);
    CString strPath = szDirectory;
    strPath += "\\Config\\query.dat";
    return strPath;
}

void Gf_ReadNewsQueries(CFile& file)
{
    // Taken before the archive exists, because its buffer reads ahead and moves the file's
    // position.
    const DWORD dwLength = file.GetLength() - file.GetPosition();
    CArchive ar(&file, CArchive::load, 4096);
    const DWORD dwCount = ar.ReadCount();
    // A count from 0xFFFF up is stored as a 0xFFFF word and a double word, 6 bytes. With 386 bytes
    // left and a 2-byte count, 384 / 192 allows at most 2 queries. The length is tested first so
    // that the subtraction cannot wrap.
    const DWORD dwCountBytes = dwCount < 0xFFFF ? 2 : 6;
    // A count the file cannot hold is damage, found before anything is made.
    if (dwLength < dwCountBytes || dwCount > (dwLength - dwCountBytes) / STORED_QUERY_MIN_SIZE)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD i = 0; i < dwCount; i++)
    {
        // The list owns its queries: a reference to one read before is damage.
        CObject* pObject = ar.ReadNewObject(RUNTIME_CLASS(CQuery));
        if (pObject == NULL)
            AfxThrowArchiveException(CArchiveException::badIndex);
        g_NewsQueries.Add(pObject);
    }
    ar.Close();
}

void LoadNewsQueries()
{
    FreeNewsQueries();
    const CString strPath = Gf_GetNewsQueryFilePath();
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        CString strFormat;
        strFormat.LoadString(IDS_NEWS_FILE_NOT_OPENED);
        CString strMessage;
        strMessage.Format(strFormat, "Query.dat");
        AfxMessageBox(strMessage);
        return;
    }
    try
    {
        Gf_ReadNewsQueries(file);
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        // Abort closes the file without throwing, so the handler goes on to its message.
        file.Abort();
        CString strMessage;
        AfxFormatString1(strMessage, IDS_QUERY_FILE_DAMAGED, strPath);
        AfxMessageBox(strMessage);
    }
}

void SaveNewsQueries()
{
    // A file that cannot be made or replaced keeps its content, silently; the
    // queries in memory stay as they are.
    if (Gf_StoreObject(g_NewsQueries, Gf_GetNewsQueryFilePath()) == STORE_NOT_WRITTEN)
        AfxMessageBox(IDS_QUERY_FILE_WRITE_FAILED);
}

int FreeNewsQueries()
{
    const int nCount = (int)g_NewsQueries.GetSize();
    for (int i = 0; i < nCount; i++)
        delete g_NewsQueries[i];
    g_NewsQueries.RemoveAll();
    return nCount;
}

CQuery* Gf_GetNewsQuery(int nIndex)
{
    if (nIndex < 0 || nIndex >= (int)g_NewsQueries.GetSize())
        return NULL;
    return static_cast<CQuery*>(g_NewsQueries[nIndex]);
}

int GetNewsQueryName(int nIndex, CString& strName)
{
    CQuery* pQuery = Gf_GetNewsQuery(nIndex);
    if (pQuery == NULL)
        return 0;
    strName = pQuery->m_szName;
    return 1;
}

int SetNewsQuery(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode, int nIndex)
{
    if (nIndex == -1)
        return (int)g_NewsQueries.Add(new CQuery(lpszName, lpszExpression, lpszKeyword, lpszCode));
    CQuery* pQuery = Gf_GetNewsQuery(nIndex);
    if (pQuery == NULL)
        return -1;
    pQuery->Set(lpszName, lpszExpression, lpszKeyword, lpszCode);
    return nIndex;
}

void RemoveNewsQuery(int nIndex)
{
    CQuery* pQuery = Gf_GetNewsQuery(nIndex);
    if (pQuery == NULL)
        return;
    // RemoveAt drops just the pointer, so the object is deleted before its slot goes.
    delete pQuery;
    g_NewsQueries.RemoveAt(nIndex);
}

void Gf_SaveAndFreeNewsQueries()
{
    // Saving must come first: after FreeNewsQueries an empty list would be written.
    SaveNewsQueries();
    FreeNewsQueries();
}
