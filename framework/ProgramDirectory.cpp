#include "ProgramDirectory.h"

#include "TextConvert.h"

#include <mutex>
#include <string>

namespace
{
std::mutex g_mutex;
CString* g_pOverride = NULL; // never freed: DLLs may ask during their detach

CString StripClosingBackslash(const CString& strPath)
{
    CString strResult(strPath);
    // A lone root ("C:\") keeps its backslash.
    while (strResult.GetLength() > 3 && strResult[strResult.GetLength() - 1] == '\\')
        strResult = strResult.Left(strResult.GetLength() - 1);
    return strResult;
}
} // namespace

CString AFXAPI AfxGetProgramDirectory()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_pOverride != NULL && !g_pOverride->IsEmpty())
            return *g_pOverride;
    }
    // Long enough for any path the system gives back.
    std::wstring strPath(32768, L'\0');
    DWORD nLength = ::GetModuleFileNameW(NULL, &strPath[0], (DWORD)strPath.size());
    if (nLength == 0 || nLength >= strPath.size())
        return CString();
    strPath.resize(nLength);
    size_t nSlash = strPath.find_last_of(L"\\/");
    if (nSlash == std::wstring::npos)
        return CString();
    strPath.resize(nSlash);
    std::string strGbk = AfxWideToGbk(strPath.c_str(), (int)strPath.size());
    return CString(strGbk.c_str(), (int)strGbk.size());
}

CString AFXAPI AfxSetProgramDirectory(LPCTSTR lpszDirectory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pOverride == NULL)
        g_pOverride = new CString;
    CString strPrevious = *g_pOverride;
    *g_pOverride = lpszDirectory != NULL ? StripClosingBackslash(CString(lpszDirectory)) : CString();
    return strPrevious;
}

BOOL AFXAPI AfxSetSafeLibrarySearch()
{
    // The application folder, System32 and folders added with AddDllDirectory.
    const DWORD LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;
    typedef BOOL(WINAPI * PFN_SET_DEFAULT_DLL_DIRECTORIES)(DWORD);
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    PFN_SET_DEFAULT_DLL_DIRECTORIES pfnSetDefault =
        hKernel != NULL ? reinterpret_cast<PFN_SET_DEFAULT_DLL_DIRECTORIES>(
                              reinterpret_cast<void*>(::GetProcAddress(hKernel, "SetDefaultDllDirectories")))
                        : NULL;
    const BOOL bDefault = pfnSetDefault != NULL && pfnSetDefault(LIBRARY_SEARCH_DEFAULT_DIRS);
    // Where that is missing, the standard order without the current directory.
    const BOOL bNoCurrent = ::SetDllDirectoryW(L"");
    return bDefault || bNoCurrent;
}
