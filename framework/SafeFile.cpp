/*
 * Replaces a file by way of a work file beside it. A caller writes to the name from
 * Gf_WorkFilePath, then hands it to Gf_ReplaceWithWorkFile; Gf_CopyFileOver does both steps for a
 * copy.
 */
#include "SafeFile.h"

#include "TextConvert.h"

CString Gf_WorkFilePath(LPCTSTR lpszTarget)
{
    // The work file of "a.dat" is "a.dat.tmp" in the same folder.
    CString strPath(lpszTarget);
    strPath += ".tmp";
    return strPath;
}

BOOL Gf_ReplaceWithWorkFile(LPCTSTR lpszWorkFile, LPCTSTR lpszTarget)
{
    std::wstring strWork = AfxGbkToWide(lpszWorkFile);
    std::wstring strTarget = AfxGbkToWide(lpszTarget);
    // No MOVEFILE_COPY_ALLOWED: the move fails across volumes, so the work file must lie on the
    // target's volume.
    if (::MoveFileExW(strWork.c_str(), strTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileW(strWork.c_str());
    return FALSE;
}

BOOL Gf_CopyFileOver(LPCTSTR lpszSource, LPCTSTR lpszTarget)
{
    CString strWork = Gf_WorkFilePath(lpszTarget);
    std::wstring strSource = AfxGbkToWide(lpszSource);
    std::wstring strWorkWide = AfxGbkToWide(strWork);
    if (!::CopyFileW(strSource.c_str(), strWorkWide.c_str(), FALSE))
    {
        ::DeleteFileW(strWorkWide.c_str());
        return FALSE;
    }
    // The copy keeps the source's attributes; a read-only work file could not
    // be replaced later.
    ::SetFileAttributesW(strWorkWide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return Gf_ReplaceWithWorkFile(strWork, lpszTarget);
}

BOOL Gf_FileExists(LPCTSTR lpszPath)
{
    DWORD dwAttributes = ::GetFileAttributesW(AfxGbkToWide(lpszPath).c_str());
    // A folder of that name does not count.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL Gf_RemoveFile(LPCTSTR lpszPath)
{
    std::wstring strPath = AfxGbkToWide(lpszPath);
    if (::DeleteFileW(strPath.c_str()))
        return TRUE;
    // A file that was missing already counts as removed.
    return ::GetFileAttributesW(strPath.c_str()) == INVALID_FILE_ATTRIBUTES;
}
