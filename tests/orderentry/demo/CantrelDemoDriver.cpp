// Drives the demo run of Cantrel.exe without a person: starts it in the
// current folder, types the account and password into its login dialog and
// confirms, answers every message box (printing it), and after the given
// time closes the client (ending it if it does not close).
//   CantrelDemoDriver.exe <Cantrel.exe> <seconds> <account> <password>
#include "ProgramDriver.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace
{
// The console of the run script reads UTF-8; the runtime's wide printing
// drops characters it cannot map (the boxes' Chinese texts came out empty).
std::string Utf8(const std::wstring& str)
{
    std::string strOut;
    const int nLength = WideCharToMultiByte(CP_UTF8, 0, str.c_str(), (int)str.size(), nullptr, 0, nullptr, nullptr);
    if (nLength > 0)
    {
        strOut.resize((size_t)nLength);
        WideCharToMultiByte(CP_UTF8, 0, str.c_str(), (int)str.size(), &strOut[0], nLength, nullptr, nullptr);
    }
    return strOut;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
    {
        fwprintf(stderr, L"usage: CantrelDemoDriver <Cantrel.exe> <seconds> <account> <password>\n");
        return 2;
    }
    const std::wstring strProgram = argv[1];
    const DWORD dwRunMs = (DWORD)_wtoi(argv[2]) * 1000;
    const std::wstring strAccount = argv[3];
    const std::wstring strPassword = argv[4];
    WCHAR szFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, szFolder);

    const DWORD dwStart = GetTickCount();
    bool bClosing = false;
    int nLogins = 0;
    HWND hLastLogin = nullptr;
    DWORD dwProcessId = 0;
    auto onIdle = [&]() -> bool
    {
        if (dwProcessId == 0)
        {
            // The newest process of the program: found through its windows below.
        }
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL
            {
                DWORD* pId = reinterpret_cast<DWORD*>(lParam);
                if (*pId != 0)
                    return FALSE;
                if (GetDlgItem(hWnd, 1021) != nullptr && GetDlgItem(hWnd, 1022) != nullptr &&
                    programdriver::WindowText(hWnd) == L"登录" && IsWindowVisible(hWnd))
                    GetWindowThreadProcessId(hWnd, pId);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&dwProcessId));
        if (dwProcessId != 0 && !bClosing)
        {
            for (HWND hDialog : programdriver::DialogWindows(dwProcessId))
            {
                if (hDialog == hLastLogin || programdriver::WindowText(hDialog) != L"登录" ||
                    GetDlgItem(hDialog, 1022) == nullptr)
                    continue;
                // A new login dialog: type and confirm (the OK button takes the focus when clicked).
                hLastLogin = hDialog;
                nLogins++;
                wprintf(L"demo driver: login dialog %d: account %ls\n", nLogins, strAccount.c_str());
                fflush(stdout);
                if (nLogins > 3)
                {
                    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    continue;
                }
                SendMessageW(GetDlgItem(hDialog, 1021), WM_SETTEXT, 0, (LPARAM)strAccount.c_str());
                SendMessageW(GetDlgItem(hDialog, 1022), WM_SETTEXT, 0, (LPARAM)strPassword.c_str());
                PostMessageW(GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
            }
        }
        if (!bClosing && GetTickCount() - dwStart > dwRunMs && dwProcessId != 0)
        {
            bClosing = true;
            wprintf(L"demo driver: closing the client after %u s\n", (unsigned)(dwRunMs / 1000));
            fflush(stdout);
            EnumWindows(
                [](HWND hWnd, LPARAM lParam) -> BOOL
                {
                    DWORD dwPid = 0;
                    GetWindowThreadProcessId(hWnd, &dwPid);
                    if (dwPid == (DWORD)lParam && IsWindowVisible(hWnd))
                        PostMessageW(hWnd, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                (LPARAM)dwProcessId);
        }
        return true;
    };
    const programdriver::Run run =
        programdriver::RunProgram(strProgram, L"", szFolder, dwRunMs + 15000, onIdle,
                                  [&bClosing](const programdriver::Box& box)
                                  {
                                      // The closing's question: Yes, so the client saves and logs out.
                                      return bClosing && box.strText == L"确定要关闭吗?" ? IDYES : 0;
                                  });
    for (const programdriver::Box& box : run.boxes)
    {
        fflush(stdout);
        printf("demo driver: box \"%s\": %s\n", Utf8(box.strCaption).c_str(), Utf8(box.strText).c_str());
        fflush(stdout);
    }
    wprintf(L"demo driver: started %d, ended by itself %d, exit code %lu, login dialogs %d\n", run.bStarted ? 1 : 0,
            run.bEnded ? 1 : 0, (unsigned long)run.dwExitCode, nLogins);
    return run.bStarted ? 0 : 1;
}
