// The demo run without a person at the screen: starts Quovex.exe in its
// folder, answers its message boxes, waits until the main window has shown
// moving prices for a while, writes a picture of it and closes it.
//   QuovexDemoDriver <Quovex.exe> <seconds> <picture.bmp>
#include "ProgramDriver.h"
#include "QuovexRun.h"

#include <stdio.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
    {
        fwprintf(stderr, L"usage: QuovexDemoDriver <Quovex.exe> <seconds> <picture.bmp>\n");
        return 2;
    }
    const std::wstring strProgram = argv[1];
    const DWORD dwShowMs = (DWORD)_wtoi(argv[2]) * 1000;
    const std::wstring strPicture = argv[3];
    const std::wstring strFolder = strProgram.substr(0, strProgram.find_last_of(L"\\/"));

    HWND hMain = nullptr;
    DWORD dwProcessId = 0, dwShown = 0;
    bool bClosed = false, bPictured = false;
    auto onIdle = [&]() -> bool
    {
        if (hMain == nullptr)
        {
            hMain = quovexrun::FindMainWindow(dwProcessId);
            dwShown = GetTickCount();
            return true;
        }
        if (!bClosed && GetTickCount() - dwShown >= dwShowMs)
        {
            bPictured = quovexrun::WriteWindowBitmap(hMain, strPicture);
            PostMessageW(hMain, WM_CLOSE, 0, 0);
            bClosed = true;
        }
        return true;
    };
    const programdriver::Run run =
        programdriver::RunProgram(strProgram, L"", strFolder, dwShowMs + 120000, onIdle, nullptr, &dwProcessId);
    // The box texts are Chinese: written as UTF-8 bytes, which the console passes on unchanged.
    for (const auto& box : run.boxes)
    {
        const int nBytes = WideCharToMultiByte(CP_UTF8, 0, box.strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string strUtf8(nBytes > 0 ? nBytes : 1, '\0');
        if (nBytes > 0)
            WideCharToMultiByte(CP_UTF8, 0, box.strText.c_str(), -1, &strUtf8[0], nBytes, nullptr, nullptr);
        fprintf(stderr, "QuovexDemoDriver: a message box: %s\n", strUtf8.c_str());
    }
    if (!run.bStarted)
    {
        fwprintf(stderr, L"QuovexDemoDriver: %ls did not start\n", strProgram.c_str());
        return 1;
    }
    if (hMain == nullptr)
        fwprintf(stderr, L"QuovexDemoDriver: no main window appeared\n");
    if (bPictured)
        wprintf(L"QuovexDemoDriver: picture %ls\n", strPicture.c_str());
    return run.bEnded ? (int)run.dwExitCode : 1;
}
