// The news texts: fetched from the server when a title is opened and kept in
// the news directory's Content folder, a file per news item (its key in base
// 20, ".ctt"): the text's bytes complemented, then one zero byte.
#include "NewsManager.h"

#include "NetRequestManager.h"
#include "NewsDirectory.h"
#include "PasswordStore.h"

#include <string.h>

#include <string>
#include <vector>

namespace
{
// The kept text of one news item, "<news directory>\Content\<key in base 20>.ctt":
// the text's bytes complemented, then one zero byte.
struct NewsContentFile
{
    static constexpr const char* PATH_FORMAT = "%s\\Content\\%s.ctt";
    // The largest file a text of 65000 bytes gives.
    static constexpr DWORD MAX_SIZE = NEWS_MAX_CONTENT + 1;
};
// Texts up to this length are not kept.
const int NEWS_MIN_KEPT_TEXT = 10;

CString Base20(DWORD dwKey)
{
    const char* const pszDigits = "0123456789abcdefghij";
    char szName[16];
    int n = 0;
    do
    {
        szName[n++] = pszDigits[dwKey % 20];
        dwKey /= 20;
    } while (dwKey != 0);
    CString strName;
    while (n > 0)
        strName += szName[--n];
    return strName;
}

// The folder and its parents made one after the other (an existing one is no error).
void MakeFolders(const CString& strPath)
{
    for (int i = 3; i <= strPath.GetLength(); i++)
    {
        if (i == strPath.GetLength() || strPath[i] == '\\')
            ::CreateDirectoryA(strPath.Left(i), NULL);
    }
}
} // namespace

CString CNewsManager::ContentFilePath(DWORD dwKey)
{
    char szDirectory[NEWS_DIRECTORY_SIZE];
    GetNewsDirectory(szDirectory);
    CString strPath;
    strPath.Format(NewsContentFile::PATH_FORMAT, szDirectory, (LPCTSTR)Base20(dwKey));
    return strPath;
}

int CNewsManager::GetNewsContent(const NewsTitleRecord* pTitle, CString& strText, CWnd* pWnd)
{
    if (pTitle == NULL)
        return 0;
    NewsTitleRecord title;
    memcpy(&title, pTitle, sizeof(title));
    const DWORD dwKey = (DWORD)title.newsKey;
    if (ReadContentFile(dwKey, strText))
        return 1;
    if ((DWORD)title.daydate < (DWORD)m_nOldestDay)
        return 0;
    std::vector<BYTE> buffer(NEWS_MAX_CONTENT + 1);
    int nResult;
    {
        BYTE* pRequest = static_cast<BYTE*>(NetMemAlloc(6, 1));
        if (pRequest == NULL)
            return -2;
        pRequest[0] = 'f';
        pRequest[1] = 2;
        memcpy(pRequest + 2, &dwKey, 4);
        nResult = SendNewsRequest(pWnd, pRequest, 6, buffer.data(), NEWS_MAX_CONTENT, 2, 1);
        NetMemFree(pRequest);
    }
    if (nResult >= 1)
    {
        buffer[nResult] = 0;
        strText = reinterpret_cast<const char*>(buffer.data());
        if (strText.GetLength() > NEWS_MIN_KEPT_TEXT)
            WriteContentFile(dwKey, strText);
    }
    return nResult;
}

BOOL CNewsManager::ReadContentFile(DWORD dwKey, CString& strText)
{
    const CString strPath = ContentFilePath(dwKey);
    HANDLE hFile = ::CreateFileA(strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    // A file that cannot be read, is too long or does not end in its zero
    // counts as absent: the text is fetched again and the file written anew.
    BOOL bRead = FALSE;
    std::vector<char> bytes;
    LARGE_INTEGER size;
    if (::GetFileSizeEx(hFile, &size) && size.QuadPart >= 1 && size.QuadPart <= NewsContentFile::MAX_SIZE)
    {
        bytes.resize((size_t)size.QuadPart);
        DWORD dwRead = 0;
        bRead = ::ReadFile(hFile, bytes.data(), (DWORD)bytes.size(), &dwRead, NULL) && dwRead == bytes.size() &&
                bytes.back() == 0;
    }
    ::CloseHandle(hFile);
    if (!bRead)
        return FALSE;
    char* pOut = bytes.data();
    Gf_DeCodePwd(pOut, bytes.data(), (unsigned int)bytes.size());
    bytes.back() = 0;
    strText = bytes.data();
    return TRUE;
}

int CNewsManager::WriteContentFile(DWORD dwKey, const CString& strText)
{
    const CString strPath = ContentFilePath(dwKey);
    const int nLength = strText.GetLength();
    std::vector<char> bytes(nLength + 1, 0);
    memcpy(bytes.data(), (LPCTSTR)strText, nLength);
    char* pOut = bytes.data();
    Gf_EnCodePwd(pOut, bytes.data(), (unsigned int)nLength);
    // Written beside the file and moved over it: never half a file.
    const CString strWork = strPath + ".tmp";
    HANDLE hFile = ::CreateFileA(strWork, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_PATH_NOT_FOUND || dwError == ERROR_FILE_NOT_FOUND)
        {
            // The text is kept at its next fetch.
            char szDirectory[NEWS_DIRECTORY_SIZE];
            GetNewsDirectory(szDirectory);
            MakeFolders(CString(szDirectory) + "\\Content");
        }
        return 0;
    }
    DWORD dwWritten = 0;
    const BOOL bWritten =
        ::WriteFile(hFile, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL) && dwWritten == bytes.size();
    ::CloseHandle(hFile);
    if (!bWritten || !::MoveFileExA(strWork, strPath, MOVEFILE_REPLACE_EXISTING))
        ::DeleteFileA(strWork);
    return 0;
}
