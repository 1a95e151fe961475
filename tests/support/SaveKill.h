#pragma once
// The kill-while-saving loop: starts one save-loop helper program per file,
// all at once (a Wine process takes seconds to start), waits for each one's
// first whole save, then kills them one after another at random moments, each
// by its process id, and hands every file to a check. Header-only.
#include "Mutation.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace savekill
{
// False when a helper could not be started or never saved; pfnCheck gets the
// index of each file after every helper was killed.
inline bool KillWhileSaving(const std::wstring& strHelper, const wchar_t* pszMode,
                            const std::vector<std::wstring>& files, uint32_t nSeed,
                            const std::function<void(size_t)>& pfnCheck)
{
    mutation::Random random(nSeed);
    std::vector<DWORD> ids;
    bool bStarted = true;
    for (const std::wstring& strFile : files)
    {
        ::DeleteFileW((strFile + L".ready").c_str());
        std::wstring strCommand = L"\"" + strHelper + L"\" " + pszMode + L" \"" + strFile + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        {
            bStarted = false;
            break;
        }
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        ids.push_back(pi.dwProcessId);
    }
    // Each one's first whole save.
    const DWORD dwStart = ::GetTickCount();
    for (size_t i = 0; bStarted && i < ids.size(); i++)
    {
        const std::wstring strReady = files[i] + L".ready";
        while (::GetFileAttributesW(strReady.c_str()) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() - dwStart < 30000)
            ::Sleep(1);
        bStarted = ::GetFileAttributesW(strReady.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Killed in a random order at random moments of their saving.
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    for (size_t i = order.size(); i > 1; i--)
        std::swap(order[i - 1], order[random.Below(uint32_t(i))]);
    for (size_t i : order)
    {
        ::Sleep(random.Below(20));
        HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ids[i]);
        if (hProcess == nullptr)
            continue;
        ::TerminateProcess(hProcess, 9);
        ::WaitForSingleObject(hProcess, 10000);
        ::CloseHandle(hProcess);
    }
    for (size_t i = 0; bStarted && i < files.size(); i++)
        pfnCheck(i);
    for (const std::wstring& strFile : files)
        ::DeleteFileW((strFile + L".ready").c_str());
    return bStarted;
}
}
