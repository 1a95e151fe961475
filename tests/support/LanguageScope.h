#pragma once
// A language library of the program's folder loaded for a scope and made the
// current resource module; the previous module comes back and the library is
// freed at the end.
#include <windows.h>

#include "ResourceHandle.h"

#include <string>

namespace testsupport
{
class LanguageScope
{
public:
    explicit LanguageScope(const char* pszLibrary = "QuovexChinese.dll")
        : m_hLibrary(::LoadLibraryA((ProgramFolder() + pszLibrary).c_str())), m_hOld(AfxGetResourceHandle())
    {
        if (m_hLibrary != nullptr)
            AfxSetResourceHandle(m_hLibrary);
    }
    ~LanguageScope()
    {
        AfxSetResourceHandle(m_hOld);
        if (m_hLibrary != nullptr)
            ::FreeLibrary(m_hLibrary);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    bool Loaded() const { return m_hLibrary != nullptr; }
    HINSTANCE Handle() const { return m_hLibrary; }

    // The folder of the running program, with its closing backslash.
    static std::string ProgramFolder()
    {
        char szPath[MAX_PATH];
        DWORD nLen = ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
        std::string strPath(szPath, nLen);
        return strPath.substr(0, strPath.find_last_of("\\/") + 1);
    }

private:
    HINSTANCE m_hLibrary;
    HINSTANCE m_hOld;
};
} // namespace testsupport
