/*
 * Turns the program's command line into a CCommandLineInfo and then carries out the command it
 * holds. ParseArgumentVector splits the line and feeds each argument to the virtual ParseParam,
 * which sorts flags from names and lets ParseLast settle the command after the last one.
 * AfxProcessShellCommand then opens, prints or unregisters, and returns whether the program should
 * go on. While it runs, g_pCurrentCommand points to the caller's object, so code reached from it
 * can ask for the command. g_bUnregistering outlives the call and stays set until
 * AfxSetUnregistering changes it.
 */
#include "CommandLineInfo.h"
#include "DocManager.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "WinThread.h"
#include "Wnd.h"
#include <shellapi.h>
#include <string>
#include <vector>

namespace
{
// Borrowed from the caller of AfxProcessShellCommand, never owned.
CCommandLineInfo* g_pCurrentCommand = NULL;
BOOL g_bUnregistering = FALSE;

// nFirst is the index of the first argument to parse. When there are none, ParseParam is not
// called at all, so the object keeps its constructor values and the command stays FileNew.
void ParseArgumentVector(CCommandLineInfo& rCmdInfo, LPCWSTR lpszCommandLine, int nFirst)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(lpszCommandLine, &nArgs);
    if (ppArgs == NULL)
        return;
    for (int i = nFirst; i < nArgs; i++)
    {
        // ParseParam gets a pointer into this string, which lives for one turn of the loop; an
        // override that keeps the text must copy it.
        std::string strParam = AfxWideToGbk(ppArgs[i]);
        LPCTSTR lpszParam = strParam.c_str();
        BOOL bFlag = FALSE;
        if (lpszParam[0] == '-' || lpszParam[0] == '/')
        {
            bFlag = TRUE;
            // Only one sign is taken off: "/p" is passed as "p", but "--p" as "-p", which matches
            // no flag.
            ++lpszParam;
        }
        rCmdInfo.ParseParam(lpszParam, bFlag, i + 1 == nArgs);
    }
    ::LocalFree(ppArgs);
}

// The program's settings: its registry key when it has one.
BOOL RemoveProgramSettings()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return FALSE;
    if (pApp->m_pszRegistryKey == NULL || pApp->m_pszProfileName == NULL)
        return TRUE; // an INI file is the user's to remove
    // With the registry key "Vendor" and the profile name "App" this gives Software\Vendor\App;
    // only that key and what lies below it are deleted.
    std::wstring strKey =
        L"Software\\" + AfxGbkToWide(pApp->m_pszRegistryKey) + L"\\" + AfxGbkToWide(pApp->m_pszProfileName);
    LONG lResult = ::RegDeleteTreeW(HKEY_CURRENT_USER, strKey.c_str());
    // A key that is already gone counts as removed, so unregistering twice still succeeds.
    return lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND;
}
} // namespace

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() {}

void CCommandLineInfo::ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast)
{
    if (lpszParam == NULL)
        lpszParam = "";
    if (bFlag)
        ParseParamFlag(lpszParam);
    else
        ParseParamNotFlag(lpszParam);
    // Runs after the parameter is stored, so that a file name given last is already seen.
    ParseLast(bLast);
}

// Whole strings are compared, so "pt" and "p" cannot be confused. An unknown flag is ignored
// without an error.
void CCommandLineInfo::ParseParamFlag(LPCTSTR lpszParam)
{
    if (lstrcmpA(lpszParam, "pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (lstrcmpA(lpszParam, "p") == 0)
        m_nShellCommand = FilePrint;
    else if (lstrcmpiA(lpszParam, "Unregister") == 0 || lstrcmpiA(lpszParam, "Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (lstrcmpA(lpszParam, "dde") == 0)
        m_nShellCommand = FileDDE;
    else if (lstrcmpiA(lpszParam, "Embedding") == 0)
    {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    }
    else if (lstrcmpiA(lpszParam, "Automation") == 0)
    {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

// Names fill the fields by position. "/pt a.txt P D Q" gives file a.txt, printer P, driver D and
// port Q. Without /pt seen before them, names after the first are dropped.
void CCommandLineInfo::ParseParamNotFlag(LPCTSTR lpszParam)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = lpszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = lpszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = lpszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = lpszParam;
}

// Only FileNew is turned into FileOpen: "a.txt" opens the file, while "/p a.txt" keeps FilePrint.
void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast)
        return;
    // A file name alone means: open it.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void AFXAPI AfxParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Argument 0 is the program.
    ParseArgumentVector(rCmdInfo, ::GetCommandLineW(), 1);
}

void AFXAPI AfxParseCommandLine(CCommandLineInfo& rCmdInfo, LPCTSTR lpszArguments)
{
    if (lpszArguments == NULL || *lpszArguments == '\0')
        return;
    // A stand-in program name, so the arguments split as they would after one.
    std::wstring strLine = L"program " + AfxGbkToWide(lpszArguments);
    ParseArgumentVector(rCmdInfo, strLine.c_str(), 1);
}

CCommandLineInfo* AFXAPI AfxGetShellCommandInfo()
{
    return g_pCurrentCommand;
}

BOOL AFXAPI AfxIsUnregistering()
{
    return g_bUnregistering;
}

void AFXAPI AfxSetUnregistering(BOOL bUnregistering)
{
    g_bUnregistering = bUnregistering;
}

BOOL AFXAPI AfxProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    BOOL bResult = TRUE;
    CWinApp* pApp = AfxGetApp();
    CDocManager* pManager = AfxGetDocManager();
    // Kept and put back at the end, so a nested call leaves the outer command current again.
    CCommandLineInfo* pPrevious = g_pCurrentCommand;
    g_pCurrentCommand = &rCmdInfo;

    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        // The application's own File New first.
        if (pApp == NULL || !pApp->OnCmdMsg(ID_FILE_NEW, 0, NULL, NULL))
            pManager->OnFileNew();
        // A File New that left no main window counts as a failure, since the program would have
        // nothing to show.
        if (AfxGetMainWnd() == NULL)
            bResult = FALSE;
        break;

    case CCommandLineInfo::FileOpen:
        if (pManager->OpenDocumentFile(rCmdInfo.m_strFileName) == NULL)
            bResult = FALSE;
        break;

    case CCommandLineInfo::FilePrintTo:
    case CCommandLineInfo::FilePrint:
    {
        // Set before the document is opened, so the hidden state is in place for windows made
        // while opening.
        if (pApp != NULL)
            pApp->m_nCmdShow = SW_HIDE;
        if (pManager->OpenDocumentFile(rCmdInfo.m_strFileName) == NULL)
        {
            bResult = FALSE;
            break;
        }
        CWnd* pMainWnd = AfxGetMainWnd();
        // SendMessage returns only after the print command was handled, so its handler can still
        // reach this command, and the printer names in it, through AfxGetShellCommandInfo.
        if (pMainWnd != NULL && pMainWnd->GetSafeHwnd() != NULL)
            pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        // Printing is all the program does this time.
        bResult = FALSE;
        break;
    }

    case CCommandLineInfo::FileDDE:
        // Nothing comes over DDE here.
        break;

    case CCommandLineInfo::AppUnregister:
    {
        BOOL bRemoved = RemoveProgramSettings();
        // An embedded run shows no message box, as another program started it.
        if (!rCmdInfo.m_bRunEmbedded)
        {
            UINT nIDPrompt = bRemoved ? AFX_IDP_UNREG_DONE : AFX_IDP_UNREG_FAILURE;
            AfxMessageBox(AfxLoadFrameworkString(nIDPrompt), MB_OK, nIDPrompt);
        }
        // Set whether or not the removal succeeded.
        g_bUnregistering = TRUE;
        bResult = FALSE;
        break;
    }

    case CCommandLineInfo::FileNothing:
    default:
        break;
    }

    g_pCurrentCommand = pPrevious;
    return bResult;
}
