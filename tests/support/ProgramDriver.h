#pragma once
// Driving a program of the build (Cantrel.exe, ...) from a test under Wine:
// start it in a folder with a command line, wait for it to end while this
// thread's messages are handled (the program may send to the test's
// windows), and answer every message box it shows, recording its caption
// and text, so a run never hangs on a box.
#include <windows.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace programdriver
{
struct Box
{
    std::wstring strCaption;
    std::wstring strText;
};

struct Run
{
    bool bStarted = false;
    DWORD dwStartError = 0; // the system's error when the program could not be started
    bool bEnded = false;    // ended within the time
    DWORD dwExitCode = 0;
    std::vector<Box> boxes; // every box the program showed, in order
};

// Text of a window of any process.
inline std::wstring WindowText(HWND hWnd)
{
    WCHAR sz[2048] = {};
    GetWindowTextW(hWnd, sz, (int)(sizeof(sz) / sizeof(sz[0])));
    return sz;
}

// The visible top-level dialog windows (class "#32770") of a process.
inline std::vector<HWND> DialogWindows(DWORD dwProcessId)
{
    struct Search
    {
        DWORD dwProcessId;
        std::vector<HWND> found;
    } search{dwProcessId, {}};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* p = reinterpret_cast<Search*>(lParam);
            DWORD dwPid = 0;
            GetWindowThreadProcessId(hWnd, &dwPid);
            WCHAR szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            if (dwPid == p->dwProcessId && IsWindowVisible(hWnd) && lstrcmpW(szClass, L"#32770") == 0)
                p->found.push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box: a dialog window with the static text control (id 0xFFFF)
// and no edit or list field (a program's own dialog may give its labels
// the same id).
inline bool IsMessageBox(HWND hWnd)
{
    if (GetDlgItem(hWnd, 0xFFFF) == nullptr)
        return false;
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        WCHAR szClass[32] = {};
        GetClassNameW(hChild, szClass, 32);
        if (lstrcmpiW(szClass, L"Edit") == 0 || lstrcmpiW(szClass, L"ComboBox") == 0)
            return false;
    }
    return true;
}

// A message box's text: its static text control (id 0xFFFF).
inline std::wstring MessageBoxText(HWND hBox)
{
    HWND hText = GetDlgItem(hBox, 0xFFFF);
    return hText != nullptr ? WindowText(hText) : std::wstring();
}

// Starts the program (full path) with the arguments after its name, in the
// folder, and drives it until it ends or dwTimeoutMs has passed. Boxes are
// answered with their default button; a program still running at the end is
// ended. onIdle runs between waits (may return false to stop waiting).
// answerBox, when given, names the button a box is answered with (0: the
// default button; -1: not now, the box stays and is asked about again). pdwProcessId, when given, receives the started process's
// id before onIdle first runs (to tell its windows from other programs').
inline Run RunProgram(const std::wstring& strProgram, const std::wstring& strArguments, const std::wstring& strFolder,
                      DWORD dwTimeoutMs, const std::function<bool()>& onIdle = nullptr,
                      const std::function<int(const Box&)>& answerBox = nullptr, DWORD* pdwProcessId = nullptr)
{
    Run run;
    std::wstring strCommandLine = L"\"" + strProgram + L"\"";
    if (!strArguments.empty())
        strCommandLine += L" " + strArguments;
    std::vector<WCHAR> buffer(strCommandLine.begin(), strCommandLine.end());
    buffer.push_back(0);
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // Under load a start now and then fails at once (the program's folder just
    // copied, the previous run's process just gone): a few more tries.
    for (int nTry = 0;; nTry++)
    {
        if (CreateProcessW(strProgram.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, strFolder.c_str(),
                           &si, &pi))
            break;
        run.dwStartError = GetLastError();
        if (nTry == 4)
        {
            fprintf(stderr, "the program did not start: error %lu\n", run.dwStartError);
            return run;
        }
        Sleep(200);
    }
    if (run.dwStartError != 0)
        fprintf(stderr, "note: the program started at a later try (error %lu before)\n", run.dwStartError);
    run.bStarted = true;
    if (pdwProcessId != nullptr)
        *pdwProcessId = pi.dwProcessId;
    CloseHandle(pi.hThread);
    std::vector<HWND> answered;
    const DWORD dwStart = GetTickCount();
    for (;;)
    {
        const DWORD dwWait = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0)
        {
            run.bEnded = true;
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (HWND hBox : DialogWindows(pi.dwProcessId))
        {
            bool bSeen = false;
            for (HWND h : answered)
                bSeen = bSeen || h == hBox;
            if (bSeen || !IsMessageBox(hBox))
                continue;
            answered.push_back(hBox);
            run.boxes.push_back(Box{WindowText(hBox), MessageBoxText(hBox)});
            const int nAnswer = answerBox ? answerBox(run.boxes.back()) : 0;
            if (nAnswer < 0)
            {
                answered.pop_back();
                run.boxes.pop_back();
                continue;
            }
            if (nAnswer != 0)
            {
                PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(nAnswer, BN_CLICKED), 0);
                continue;
            }
            // Enter on the box: its default button.
            PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        if (onIdle && !onIdle())
            break;
        if (GetTickCount() - dwStart > dwTimeoutMs)
            break;
    }
    if (!run.bEnded)
    {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &run.dwExitCode);
    CloseHandle(pi.hProcess);
    return run;
}
}
