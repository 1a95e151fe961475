#pragma once
// What the mutation loops of the tests and the fuzz benchmarks share besides
// the mutator: a report of the round that was running when a fault ends the
// program, the seed of a run, and a current folder for the loop's files.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzsupport
{
// While it lives, an access violation prints the text of the running round
// (to standard error) before the program goes down, so that the round can be
// run again by its seed.
class CFaultReport
{
public:
    CFaultReport() { m_hHandler = AddVectoredExceptionHandler(1, &CFaultReport::Handler); }
    ~CFaultReport()
    {
        if (m_hHandler != nullptr)
            RemoveVectoredExceptionHandler(m_hHandler);
    }
    CFaultReport(const CFaultReport&) = delete;
    CFaultReport& operator=(const CFaultReport&) = delete;

    static void Set(const char* pszText)
    {
        strncpy(Text(), pszText, 255);
        Text()[255] = '\0';
    }

private:
    static char* Text()
    {
        static char s_szText[256];
        return s_szText;
    }
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* pInfo)
    {
        if (pInfo->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        {
            fprintf(stderr, "access violation during %s\n", Text());
            fflush(stderr);
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    PVOID m_hHandler = nullptr;
};

// The first seed of a run: QUOVEX_FUZZ_SEED when set, else the given one.
// The rounds of a mutation loop program: its first argument, else
// QUOVEX_FUZZ_ROUNDS, else nDefault.
inline uint32_t RoundCount(int argc, char** argv, uint32_t nDefault)
{
    const char* psz = argc > 1 ? argv[1] : getenv("QUOVEX_FUZZ_ROUNDS");
    return psz != nullptr && *psz != '\0' ? static_cast<uint32_t>(strtoul(psz, nullptr, 10)) : nDefault;
}

inline uint32_t FirstSeed(uint32_t nDefault)
{
    const char* psz = getenv("QUOVEX_FUZZ_SEED");
    return psz != nullptr && *psz != '\0' ? static_cast<uint32_t>(strtoul(psz, nullptr, 0)) : nDefault;
}

// Makes a folder the current one for its lifetime.
class CCurrentFolder
{
public:
    explicit CCurrentFolder(const std::wstring& strFolder)
    {
        wchar_t szOld[MAX_PATH];
        const DWORD n = GetCurrentDirectoryW(MAX_PATH, szOld);
        m_strOld.assign(szOld, n < MAX_PATH ? n : 0);
        m_bChanged = SetCurrentDirectoryW(strFolder.c_str()) != FALSE;
    }
    ~CCurrentFolder()
    {
        if (m_bChanged && !m_strOld.empty())
            SetCurrentDirectoryW(m_strOld.c_str());
    }
    bool IsChanged() const { return m_bChanged; }

private:
    std::wstring m_strOld;
    bool m_bChanged = false;
};
}
