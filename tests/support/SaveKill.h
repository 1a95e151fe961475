#pragma once
// The kill-while-saving loop: starts the save-loop helper program on a file,
// waits for its first whole save, lets it save for a random while and kills it
// by its process id, then hands the file to a check. Header-only.
#include "Mutation.h"

#include <windows.h>

#include <functional>
#include <string>

namespace savekill
{
// Runs nKills rounds; pfnCheck gets the round number after each kill and
// returns false to stop early. False when the helper could not be started.
inline bool KillWhileSaving(const std::wstring& strHelper, const wchar_t* pszMode, const std::wstring& strFile,
                            int nKills, uint32_t nSeed, const std::function<bool(int)>& pfnCheck)
{
    const std::wstring strReady = strFile + L".ready";
    mutation::Random random(nSeed);
    for (int nKill = 0; nKill < nKills; nKill++)
    {
        ::DeleteFileW(strReady.c_str());
        std::wstring strCommand = L"\"" + strHelper + L"\" " + pszMode + L" \"" + strFile + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        // Its first whole save, then a random while of saving.
        const DWORD dwStart = ::GetTickCount();
        while (::GetFileAttributesW(strReady.c_str()) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() - dwStart < 20000)
            ::Sleep(1);
        ::Sleep(random.Below(30));
        HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pi.dwProcessId);
        if (hProcess == nullptr)
            return false;
        ::TerminateProcess(hProcess, 9);
        ::WaitForSingleObject(hProcess, 10000);
        ::CloseHandle(hProcess);
        if (!pfnCheck(nKill))
            break;
    }
    ::DeleteFileW(strReady.c_str());
    return true;
}
}
