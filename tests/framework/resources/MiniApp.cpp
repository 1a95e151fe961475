// A whole program on the framework's entry point: it only defines its
// application object. Started by WinAppTest with an output file and some
// arguments; it writes its name and arguments there and exits with 3 once
// its message loop has gone idle and its main window is closed. With the
// argument "load=<name>" it also writes whether a library of that bare name loaded.
#include "WinApp.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <string>

namespace
{
class CMiniWnd : public CWnd
{
public:
    void PostNcDestroy() override { delete this; }
};

class CMiniApp : public CWinApp
{
public:
    CMiniApp() : CWinApp("迷你程序") {}

    BOOL InitInstance() override
    {
        // "<output file>" <arguments>
        std::string strLine = m_lpCmdLine != NULL ? m_lpCmdLine : "";
        if (strLine.size() < 2 || strLine[0] != '"')
            return FALSE;
        size_t nEnd = strLine.find('"', 1);
        if (nEnd == std::string::npos)
            return FALSE;
        m_strOutput = strLine.substr(1, nEnd - 1);
        m_strArguments = strLine.substr(nEnd + 1);
        while (!m_strArguments.empty() && m_strArguments[0] == ' ')
            m_strArguments.erase(0, 1);
        // "load=<name>": try a library by its bare name, as a program's code would.
        if (m_strArguments.compare(0, 5, "load=") == 0)
        {
            HMODULE hLib = ::LoadLibraryA(m_strArguments.substr(5).c_str());
            m_strLoad = hLib != NULL ? "loaded\n" : "not loaded\n";
            if (hLib != NULL)
                ::FreeLibrary(hLib);
        }

        CMiniWnd* pWnd = new CMiniWnd;
        if (!pWnd->CreateEx(0, NULL, "迷你窗口", WS_POPUP, 0, 0, 50, 50, NULL, NULL))
            return FALSE;
        m_pMainWnd = pWnd;
        return TRUE;
    }

    BOOL OnIdle(LONG lCount) override
    {
        if (lCount == 1 && !m_bClosing && m_pMainWnd != NULL)
        {
            m_bClosing = true;
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return CWinApp::OnIdle(lCount);
    }

    int ExitInstance() override
    {
        std::string strText = std::string(m_pszAppName) + "\n" + m_strArguments + "\n" + m_strLoad;
        HANDLE hFile = ::CreateFileW(AfxGbkToWide(m_strOutput.c_str()).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD dwWritten = 0;
            ::WriteFile(hFile, strText.data(), (DWORD)strText.size(), &dwWritten, NULL);
            ::CloseHandle(hFile);
        }
        CWinApp::ExitInstance();
        return m_bClosing && m_pMainWnd == NULL ? 3 : 1;
    }

private:
    std::string m_strOutput;
    std::string m_strArguments;
    std::string m_strLoad;
    bool m_bClosing = false;
};

CMiniApp theApp;
} // namespace
