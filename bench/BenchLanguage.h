#pragma once
// The terminal's language library beside the benchmark program (dialog
// templates, strings, bitmaps) loaded and made the resource handle.
#include <windows.h>

#include <string>

namespace bench
{
// NULL when the library is not there.
inline HINSTANCE LoadLanguageLibrary(const wchar_t* pszName = L"QuovexChinese.dll")
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD nLen = ::GetModuleFileNameW(NULL, szPath, MAX_PATH);
    std::wstring strPath(szPath, nLen);
    strPath = strPath.substr(0, strPath.find_last_of(L"\\/") + 1) + pszName;
    return ::LoadLibraryW(strPath.c_str());
}
} // namespace bench
