#pragma once
// What the benchmarks of the terminal's main frame share: the simulator's hex
// answers, the program's folder, the frame made as the program makes it (the
// language library's resources, an empty page) and the push link from the
// information simulator to it.
#include "Coordinator.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "JxHollivar.h"
#include "MessagePump.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "BenchSimControl.h"
#include "GlobalObjects.h"
#include "SimLaunch.h"
#include "UserDirScope.h"
#include "WinApp.h"

#include <string.h>

#include <string>
#include <vector>

namespace bench
{
inline std::vector<BYTE> FromHex(const std::string& str)
{
    std::vector<BYTE> bytes;
    auto digit = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
    for (size_t i = 0; i + 1 < str.size(); i += 2)
        bytes.push_back(BYTE(digit(str[i]) * 16 + digit(str[i + 1])));
    return bytes;
}

// The folder of the running program, with its backslash.
inline std::string ModuleDir()
{
    char szPath[MAX_PATH] = {0};
    ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strDir(szPath);
    return strDir.substr(0, strDir.find_last_of('\\') + 1);
}

// The program's settings files in the user folder, the information simulator
// started (its idle time-out nIdleSeconds) and its control channel opened:
// the simulator's port, 0 with the reason in strError when not.
inline int StartInfoSim(const testsupport::UserDirScope& user, int nIdleSeconds, CSimControl& control,
                        std::string& strError)
{
    lstrcpynA(g_szUserIniFile, (user.Path() + "\\Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
    lstrcpynA(g_szSysIniFile, (user.Path() + "\\Sys.ini").c_str(), sizeof(g_szSysIniFile));
    const std::wstring strPortFile = user.Wide() + L"\\port.txt";
    const int nPort = simlaunch::StartSimulator(
        "InfoSim", strPortFile,
        "--quiet --rate 0 --breadth 0 --idle-timeout " + std::to_string(nIdleSeconds) + " --log /dev/null", false,
        strError);
    if (nPort == 0)
        return 0;
    if (!control.Open(nPort))
    {
        strError = "no control connection";
        return 0;
    }
    return nPort;
}

// The language library as the resource module: its handle, NULL when missing.
inline HMODULE LoadLanguageLibrary()
{
    HMODULE hLanguage = ::LoadLibraryA((ModuleDir() + "QuovexChinese.dll").c_str());
    if (hLanguage != NULL)
        AfxSetResourceHandle(hLanguage);
    return hLanguage;
}

// Makes the main frame (pFrame, a CCoordinator of the benchmark's own class)
// over the document with an empty page, as the program does: FALSE when not.
inline BOOL MakeMainFrame(CCoordinator* pFrame, CQuovexDoc* pDoc)
{
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = QUOVEX_WINDOW_CLASS;
    ::RegisterClassA(&wc);
    pDoc->m_bAutoDelete = FALSE;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
    context.m_pCurrentDoc = pDoc;
    if (!pFrame->LoadFrame(IDR_QUOVEX_MAINFRAME, WS_OVERLAPPEDWINDOW, NULL, &context))
        return FALSE;
    pFrame->InitialUpdateFrame(pDoc, TRUE);
    return TRUE;
}

// GpHollivar connected to the simulator's push port (nPort + 1) for the
// frame, as the user "bench": FALSE when no link within 10 s.
inline BOOL ConnectPushLink(CWnd* pFrame, int nPort)
{
    GpHollivar = new CJxHollivar;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char block[180];
    FillPushLoginBlock(block);
    GpHollivar->SetNetPara(address, unsigned(nPort + 1), block, 60000, 1, 500);
    GpHollivar->InitReceive(pFrame->GetSafeHwnd());
    GpHollivar->StartNetReceive();
    return testsupport::PumpUntil([&] { return GpHollivar->m_nConnectState == 1; }, 10000);
}
} // namespace bench
