/*
 * Takes the terminal from process start to a running main window and back down again. InitInstance
 * runs numbered steps whose order matters: the settings path comes before whatever reads settings,
 * the language library before the icons, the login before the document and frame. The application
 * mode lives in m_nAppMode and is served to the data managers through a reader function, which is
 * taken out while the login works on its own copy. ConnectAgain later turns an offline run into an
 * online one and shares CreateReceiveManager with the start. ExitInstance releases what was built
 * and records a clean exit, which the next start's OpenLastPage looks for.
 */
#include "QuovexApp.h"
#include "ProfileFile.h"
#include "AboutDlg.h"
#include "AppMode.h"
#include "AsyncSocket.h"
#include "Clock.h"
#include "CommandLineInfo.h"
#include "ControlHelpers.h"
#include "Coordinator.h"
#include "DataManagers.h"
#include "DocTemplate.h"
#include "EmpetyDialog.h"
#include "EmptyPane.h"
#include "FormulaIds.h"
#include "GlobalObjects.h"
#include "GroupManager.h"
#include "ImageList.h"
#include "JxHollivar.h"
#include "NetRequestManager.h"
#include "LoginUserInfo.h"
#include "ModalAnswerer.h"
#include "ProgramDirectory.h"
#include "NeighbourServices.h"
#include "Portvale.h"
#include "QuovexDoc.h"
#include "ResourceChain.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "TextConvert.h"
#include "UserDir.h"
#include "VersionInfo.h"

#include <objbase.h>
#include <string.h>
#include <vfw.h>

const char* const QUOVEX_MUTEX_NAME = "Quovex.exe2003Pelmar03191349";
// Registration, the search for a running instance and unregistration use this one name, so they
// have to stay in step.
const char* const QUOVEX_WINDOW_CLASS = "QuovexClassName";
const char* const QUOVEX_LOGIN_CAPTION = "登录服务器";
const char* const QUOVEX_REGISTRY_KEY = "Local AppWizard-Generated Applications";

// Set once the window class is registered. ExitInstance uses it as the sign that the managers and
// the exit settings need handling; a start that stopped earlier skips them.
BOOL g_bClassRegistered = FALSE;
CString g_strChartAddOnIndex;

namespace
{
CQuovexApp* s_pQuovexApp = NULL;

// Reads the mode live from the application object, so a plain assignment to m_nAppMode is seen at
// the next query.
int ReadAppMode()
{
    return s_pQuovexApp != NULL ? s_pQuovexApp->GetAppMode() : APPMODE_NOT_LOGGED_IN;
}

void ShowProgressString(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    g_EmpetyDlg.SetProgressBarText(strText);
}
} // namespace

CQuovexApp* Gf_GetQuovexApp()
{
    return s_pQuovexApp;
}

// clang-format off
BEGIN_MESSAGE_MAP(CQuovexApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()
// clang-format on

CQuovexApp::CQuovexApp()
    : m_bOfflineStart(1), m_hLangLibrary(NULL), m_nLangIndex(0), m_nAppMode(APPMODE_NOT_LOGGED_IN),
      m_hInstanceMutex(NULL), m_pSmallIconList(NULL), m_bChartAddOnRead(FALSE)
{
    m_aszLangLibrary[0] = "QuovexChinese.dll";
    m_aszLangLibrary[1] = "QuovexTaiWan.dll";
    m_aszLangLibrary[2] = "QuovexEnglish.dll";
    // Slots 3 to 5 stay NULL. SwitchLanguage and GetLanguageLibraryName test for that, and
    // LoadLanguageLibrary accepts 0 to 2 only.
    for (int i = 3; i < QUOVEX_LANGUAGE_SLOTS; i++)
        m_aszLangLibrary[i] = NULL;
    s_pQuovexApp = this;
    // The data managers read the mode from here; the start's setters keep
    // theirs in step (Gf_SetAppMode is mirrored below).
    Gf_SetAppModeReader(ReadAppMode);
}

CQuovexApp::~CQuovexApp()
{
    DeleteSmallIconList();
    // Only the object currently registered takes the reader away; the reader goes first, then the
    // pointer it depends on.
    if (s_pQuovexApp == this)
    {
        Gf_SetAppModeReader(NULL);
        s_pQuovexApp = NULL;
    }
}

// ---- Small operations -----------------------------------------------------------------------

void CQuovexApp::GetUserIniPath(CString& strPath)
{
    // With no saved user id the path contains "\CFG\\data\quovex.ini". The callers in this class
    // test whether the file exists and fall back to the system settings file.
    CString strUser = Gf_ReadIniString(g_szSysIniFile, "login", "UsrID20", "");
    strPath = AfxGetProgramDirectory() + "\\CFG\\" + strUser + "\\data\\quovex.ini";
}

CString CQuovexApp::GetVersionText()
{
    m_strVersion = Gf_GetQuovexVersion().GetText();
    return m_strVersion;
}

// The buffer must hold the longest name and its terminator: "QuovexChinese.dll" needs 17 + 1 = 18
// bytes. With a bad index or an empty slot the buffer is left untouched, so the caller should set
// it beforehand.
void CQuovexApp::GetLanguageLibraryName(char* pszBuffer)
{
    if (pszBuffer == NULL || m_nLangIndex < 0 || m_nLangIndex >= QUOVEX_LANGUAGE_SLOTS ||
        m_aszLangLibrary[m_nLangIndex] == NULL)
        return;
    strcpy(pszBuffer, m_aszLangLibrary[m_nLangIndex]);
}

void CQuovexApp::SaveLanguageIndex(int nIndex)
{
    m_nLangIndex = nIndex;
    CString strUserIni;
    GetUserIniPath(strUserIni);
    CString strValue;
    strValue.Format("%d", nIndex);
    // The same test as in LoadLanguageLibrary picks the file, so that the next start looks for the
    // value where it was written.
    LPCTSTR lpszFile =
        (::GetFileAttributesA(strUserIni) != INVALID_FILE_ATTRIBUTES) ? (LPCTSTR)strUserIni : (LPCTSTR)g_szSysIniFile;
    Gf_WriteIniString(lpszFile, "login", "QuovexLang", strValue);
}

// Makes no range or NULL test of its own: nIndex must name a filled slot. SwitchLanguage checks
// this before the call, and LoadLanguageLibrary limits its index first.
CString CQuovexApp::LanguageLibraryPath(int nIndex) const
{
    // Always the program's own copy: a library of that name in the folder the
    // program was started from is never taken.
    return AfxGetProgramDirectory() + "\\" + m_aszLangLibrary[nIndex];
}

HINSTANCE CQuovexApp::LoadProgramLibrary(const CString& strPath)
{
    // By full path; its own dependencies from its folder and the system's, not the current directory.
    const std::wstring strWide = AfxGbkToWide(strPath);
    const DWORD LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100, LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;
    // LIBRARY_SEARCH_DLL_LOAD_DIR requires a fully qualified path, so strPath must not be a bare
    // file name.
    HINSTANCE hLib = ::LoadLibraryExW(strWide.c_str(), NULL, LIBRARY_SEARCH_DLL_LOAD_DIR | LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems without the search flags refuse them; the full path alone is still safe there.
    if (hLib == NULL && ::GetLastError() == ERROR_INVALID_PARAMETER)
        hLib = ::LoadLibraryExW(strWide.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    return hLib;
}

BOOL CQuovexApp::SwitchLanguage(int nIndex)
{
    // Without a library loaded at the start there is nothing to replace, and the switch is refused
    // even for a valid index.
    if (nIndex < 0 || nIndex >= QUOVEX_LANGUAGE_SLOTS || m_aszLangLibrary[nIndex] == NULL || m_hLangLibrary == NULL)
        return FALSE;
    const CString strPath = LanguageLibraryPath(nIndex);
    if (::GetFileAttributesA(strPath) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // The new library first: when it does not load, the old one stays in force.
    HINSTANCE hNew = LoadProgramLibrary(strPath);
    if (hNew == NULL)
        return FALSE;
    HINSTANCE hOld = m_hLangLibrary;
    m_hLangLibrary = hNew;
    // Resource lookups move to the new library before the old one is freed; the other order would
    // leave the resource handle pointing at an unloaded module.
    AfxSetResourceHandle(hNew);
    if (hOld != hNew)
        ::FreeLibrary(hOld);
    SaveLanguageIndex(nIndex);
    return TRUE;
}

BOOL CQuovexApp::CheckSingleInstance(LPCTSTR lpszMutexName)
{
    LPCTSTR lpszName = (lpszMutexName != NULL) ? lpszMutexName : QUOVEX_MUTEX_NAME;
    // CreateMutexA returns a valid handle even when the mutex already exists. Only the last error
    // tells the two cases apart, so no other call may come between it and the test.
    HANDLE hMutex = ::CreateMutexA(NULL, TRUE, lpszName);
    if (hMutex != NULL && ::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        ::CloseHandle(hMutex);
        AfxMessageBox("Pelmar财讯已经处于运行状态!");
        HWND hWnd = ::FindWindowA(QUOVEX_WINDOW_CLASS, NULL);
        if (hWnd != NULL)
        {
            // When the other instance has a dialog open, that popup should get the focus, since
            // its main window may be disabled. Without a popup the call returns hWnd itself.
            HWND hPopup = ::GetLastActivePopup(hWnd);
            if (::IsIconic(hWnd))
                ::ShowWindow(hWnd, SW_RESTORE);
            ::SetForegroundWindow(hPopup != NULL ? hPopup : hWnd);
        }
        return FALSE;
    }
    // The first handle is kept, which keeps the mutex alive. A later call with another unused name
    // also returns TRUE but closes its handle, so that name is not held. A failed creation does
    // not stop the start either.
    if (m_hInstanceMutex == NULL)
        m_hInstanceMutex = hMutex;
    else if (hMutex != NULL)
        ::CloseHandle(hMutex);
    return TRUE;
}

BOOL CQuovexApp::BringUpOtherLogin()
{
    // The start calls this before the mutex test, so a second start during a login raises the
    // login window instead of showing the already-running message. The caption is converted from
    // GBK and searched as wide text, which makes the match independent of the system code page.
    const std::wstring strCaption = AfxGbkToWide(QUOVEX_LOGIN_CAPTION);
    HWND hWnd = ::FindWindowW(NULL, strCaption.c_str());
    if (hWnd == NULL)
        return FALSE;
    ::ShowWindow(hWnd, SW_RESTORE);
    ::BringWindowToTop(hWnd);
    ::SetForegroundWindow(hWnd);
    return TRUE;
}

HINSTANCE CQuovexApp::LoadLanguageLibrary()
{
    CString strUserIni;
    GetUserIniPath(strUserIni);
    LPCTSTR lpszFile =
        (::GetFileAttributesA(strUserIni) != INVALID_FILE_ATTRIBUTES) ? (LPCTSTR)strUserIni : (LPCTSTR)g_szSysIniFile;
    m_nLangIndex = Gf_ReadIniInt(lpszFile, "login", "QuovexLang", 0);
    // A stored value such as 7 or -1 falls back to 0, the first library, because it is used as an
    // array index next.
    if (m_nLangIndex < 0 || m_nLangIndex > 2)
        m_nLangIndex = 0;
    HINSTANCE hLib = LoadProgramLibrary(LanguageLibraryPath(m_nLangIndex));
    // On failure m_hLangLibrary and the resource handle stay as they were. InitInstance ignores
    // the result and goes on, and SwitchLanguage keeps refusing while the handle is NULL.
    if (hLib != NULL)
    {
        m_hLangLibrary = hLib;
        AfxSetResourceHandle(hLib);
    }
    return hLib;
}

void Gf_RestoreLoginBlock(char* pLoginInfo)
{
    if (pLoginInfo == NULL)
        return;
    // The sum is cut to one byte, so it wraps: 250 plus an amount of 10 gives 4. Bytes from
    // LOGIN_WIRE_FORM_END on are not changed. A second pass over the same block would add the
    // amounts twice.
    for (size_t i = 0; i < LOGIN_WIRE_FORM_END; i++)
        pLoginInfo[i] = (char)(BYTE)((BYTE)pLoginInfo[i] + Gf_LoginWireAmount(i));
}

BOOL CQuovexApp::CreateReceiveManager(CWnd* pMainWnd, BOOL bStart)
{
    // A receive manager that exists without a login library passes this test and keeps the
    // parameters it was given earlier.
    if (GpHollivar == NULL && GpPortvale == NULL)
        return FALSE;
    if (GpHollivar == NULL)
        GpHollivar = new CJxHollivar;
    // At every login, not only the first: the session's current login block (the
    // user may have changed) and the push port of the server the requests go to
    // (a server that sends the login elsewhere moves both).
    if (GpPortvale != NULL)
    {
        // The amounts are added on a local copy, so m_LoginInfo keeps its wire form and the next
        // login can start from it again. The restored copy is wiped once it has been handed over.
        char szLogin[sizeof(LOGIN_USER_INFO)];
        memcpy(szLogin, &GpPortvale->m_LoginInfo, sizeof(szLogin));
        Gf_RestoreLoginBlock(szLogin);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr = GpPortvale->m_ServerAddr.sin_addr;
        // The login library's port is the default and a non-zero port from GpKelvora wins: 8001
        // and 8005 give 8005, while 8001 and 0 give 8001.
        unsigned int nPushPort = GpPortvale->m_nPort2;
        if (GpKelvora != NULL && GpKelvora->GetServerPort2() != 0)
            nPushPort = GpKelvora->GetServerPort2();
        GpHollivar->SetNetPara(address, nPushPort, szLogin, 60000, 1, 5000);
        ::SecureZeroMemory(szLogin, sizeof(szLogin));
    }
    if (!bStart)
        return TRUE;
    GpHollivar->InitReceive(pMainWnd != NULL ? pMainWnd->GetSafeHwnd() : NULL);
    return GpHollivar->StartNetReceive();
}

// ---- Start ----------------------------------------------------------------------------------

BOOL CQuovexApp::InitInstance()
{
    // 1. Beijing time for the whole process.
    TIME_ZONE_INFORMATION tzi = {};
    ::GetTimeZoneInformation(&tzi);
    const std::wstring strZone = AfxGbkToWide("中国标准时间");
    lstrcpynW(tzi.StandardName, strZone.c_str(), 32);
    lstrcpynW(tzi.DaylightName, strZone.c_str(), 32);
    // Bias is the number of minutes added to local time to get UTC: 20:00 in Beijing minus 480
    // minutes is 12:00 UTC.
    tzi.Bias = -480;
    tzi.StandardBias = 0;
    tzi.DaylightBias = 0;
    // No daylight saving: the machine's switch dates do not apply to Beijing.
    memset(&tzi.StandardDate, 0, sizeof(tzi.StandardDate));
    memset(&tzi.DaylightDate, 0, sizeof(tzi.DaylightDate));
    // A zero month in StandardDate and DaylightDate is how Windows marks a zone without daylight
    // saving.
    AfxSetTimeZone(tzi);
    // 2.
    ::OleInitialize(NULL);
    g_nOsVersion = Gf_GetOsVersion();
    // 3. A login of another start in progress.
    if (BringUpOtherLogin())
        return FALSE;
    // 4.
    if (!CheckSingleInstance(QUOVEX_MUTEX_NAME))
        return FALSE;
    // 5. The main window's class.
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_QUOVEX_MAINFRAME));
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    // A system colour used as a class brush is passed as its index plus one, because a zero brush
    // means no background.
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = QUOVEX_WINDOW_CLASS;
    if (!::RegisterClassA(&wc))
        return FALSE;
    // 6.
    g_bClassRegistered = TRUE;
    if (!AfxSocketInit())
    {
        CString strText;
        strText.LoadString(IDS_APP_SOCKETS_FAILED);
        AfxMessageBox(strText);
        return FALSE;
    }
    // 7. The system settings file.
    CString strSysIni = AfxGetProgramDirectory() + "\\Data\\Quovex.ini";
    // Has to be set before the animation, the language and the login steps, which depend on the
    // system settings.
    lstrcpynA(g_szSysIniFile, strSysIni, sizeof(g_szSysIniFile));
    // 8.
    Gf_PlayLoginAnimation();
    Gf_WaitLoginAnimation();
    // 9. The language, and the icons of the formula kinds from it.
    LoadLanguageLibrary();
    CreateSmallIconList();
    // 10. Login and the global managers.
    Gf_CloseLoginAnimation();
    // The login's setters work on the model's own mode while it runs.
    Gf_SetAppModeReader(NULL);
    // Seeds the model's mode from the application object. With the reader still installed,
    // Gf_GetAppMode would not show what the login sets.
    Gf_SetAppMode(m_nAppMode);
    Gf_SetOfflineStart(m_bOfflineStart);
    BOOL bGoOn = Gf_LoginAndCreateManagers(&m_ClientInfo);
    // Copied back before the reader returns; otherwise the managers would again see the mode from
    // before the login.
    m_nAppMode = Gf_GetAppMode();
    // The flag is only lowered here: a login that ended the offline start sets it to 0, and any
    // other outcome leaves it alone.
    if (Gf_IsOfflineStart() == FALSE)
        m_bOfflineStart = 0;
    Gf_SetAppModeReader(ReadAppMode);
    if (!bGoOn)
        return FALSE;
    // 11.
    ShowProgressString(IDS_APP_PREPARING);
    // 12.
    if (GpUserGoodsGroups == NULL)
        GpUserGoodsGroups = new CGroupManager(2);
    if (g_NeighbourServices.pfnCreateAnalysisStore != NULL)
        g_NeighbourServices.pfnCreateAnalysisStore();
    // 13.
    AfxEnableControlContainer();
    SetRegistryKey(QUOVEX_REGISTRY_KEY);
    LoadStdProfileSettings(4);
    // 14.
    AddDocTemplate(new CSingleDocTemplate(IDR_QUOVEX_MAINFRAME, RUNTIME_CLASS(CQuovexDoc), RUNTIME_CLASS(CCoordinator),
                                          RUNTIME_CLASS(CEmptyPane)));
    // 15.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    ShowProgressString(IDS_APP_CREATING_WINDOW);
    // The document template must be registered by now, since the first document and its frame are
    // made through it. m_pMainWnd is read straight afterwards.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    // The cast gives NULL both for a missing main window and for one of another class, so one test
    // covers the two.
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(m_pMainWnd);
    if (pFrame == NULL)
        return FALSE;
    GpMainFrame = pFrame;
    // 16.
    if (g_EmpetyDlg.GetSafeHwnd() != NULL)
        g_EmpetyDlg.DestroyWindow();
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // 17. The index quotes.
    if (m_nAppMode == APPMODE_ONLINE)
    {
        if (!pFrame->RefreshIndexQuotes())
            AfxMessageBox("无法取得大盘指数！");
    }
    else
    {
        // Offline a failed refresh is expected and not reported. The net-break message is posted,
        // so the frame handles it from the message loop and not in the middle of the start.
        pFrame->RefreshIndexQuotes();
        pFrame->PostMessage(WM_FRAME_NETBREAK, 0, 0);
    }
    // 18 and 19.
    OpenLastPage(pFrame);
    // 20.
    if (m_nAppMode == APPMODE_ONLINE)
        CreateReceiveManager(m_pMainWnd, TRUE);
    // 21.
    if (g_NeighbourServices.pfnCreateAlarmManager != NULL)
        g_NeighbourServices.pfnCreateAlarmManager(m_pMainWnd);
    // 22.
    CString strAddOn = Gf_ReadUserString("Login", "CKChartAddOnIndex", "", 30);
    m_bChartAddOnRead = TRUE;
    if (!strAddOn.IsEmpty())
        g_strChartAddOnIndex = strAddOn;
    // 23.
    GpMainFrame = pFrame;
    // 24.
    Gf_WriteUserString("Exit", "ExitOK", "0");
    return TRUE;
}

void CQuovexApp::OpenLastPage(CCoordinator* pFrame)
{
    if (pFrame == NULL)
        return;
    CString strPageFile;
    BOOL bRead = FALSE;
    // WriteExitSettings stores 1, and InitInstance stores 0 after this call. A run that ended
    // without its exit steps therefore leaves 0, and the next start does not reopen the page.
    if (Gf_ReadUserInt("Exit", "ExitOK", 0) == 1)
    {
        strPageFile = Gf_ReadUserString("Login", "PageFile", "", 260);
        bRead = TRUE;
        if (!strPageFile.IsEmpty() && ::GetFileAttributesA(strPageFile) != INVALID_FILE_ATTRIBUTES)
        {
            BOOL bOpened = FALSE;
            int nSlash = strPageFile.ReverseFind('\\');
            if (nSlash < 0)
                bOpened = pFrame->OpenPageFile(strPageFile) != 0;
            else
            {
                // A full path is reduced to a tab name: for "D:\Pages\Main.pag" nSlash is 8,
                // strName is "Main.pag", nPag is 4 and "Main" is opened. A name without ".pag"
                // opens nothing.
                CString strName = strPageFile.Mid(nSlash + 1);
                int nPag = strName.Find(".pag");
                if (nPag >= 0)
                    bOpened = pFrame->OpenPageTab(strName.Left(nPag));
            }
            CQuovexDoc* pDoc = pFrame->GetQuovexDoc();
            if (bOpened && pDoc != NULL)
            {
                pDoc->m_bHasPageFile = 1;
                pDoc->m_strPagePath = strPageFile;
                // For a bare file name nSlash is -1, so Mid(0) gives the whole name as the title.
                pDoc->SetTitle(strPageFile.Mid(nSlash + 1));
                pFrame->EnsureAllowedGoods((short)pFrame->GetActiveChartGoods());
            }
        }
    }
    if (bRead && !strPageFile.IsEmpty())
    {
        // The entry is added whenever a page name was recorded, even if its file is gone or did
        // not open.
        CQuovexDoc* pDoc = pFrame->GetQuovexDoc();
        if (pDoc != NULL)
            pDoc->AddPageEntry(strPageFile);
    }
}

// ---- Stop -----------------------------------------------------------------------------------

void CQuovexApp::WriteExitSettings()
{
    // Without a per-user file (a cancelled login) the keys would reach WIN.INI.
    if (g_szUserIniFile[0] == '\0')
        return;
    CProfileWriteScope scope(g_szUserIniFile);
    Gf_WriteUserString("Exit", "ExitOK", "1");
    // A start that failed before reading the index must not replace the saved value with the empty
    // initial string.
    if (m_bChartAddOnRead)
        Gf_WriteUserString("Login", "CKChartAddOnIndex", g_strChartAddOnIndex);
}

int CQuovexApp::ExitInstance()
{
    DeleteSmallIconList();
    if (m_hLangLibrary != NULL)
    {
        // The handle is reset before the library is freed, so that later resource lookups do not
        // go to an unloaded module.
        AfxSetResourceHandle(NULL);
        ::FreeLibrary(m_hLangLibrary);
        m_hLangLibrary = NULL;
    }
    if (g_bClassRegistered)
    {
        ::UnregisterClassA(QUOVEX_WINDOW_CLASS, AfxGetInstanceHandle());
        if (g_NeighbourServices.pfnShutdownAlarmManager != NULL)
            g_NeighbourServices.pfnShutdownAlarmManager(m_pMainWnd);
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = NULL;
        if (GpHollivar != NULL)
        {
            if (m_nAppMode == APPMODE_ONLINE)
            {
                GpHollivar->StopNetReceive();
                GpHollivar->FreeReceive();
            }
            delete GpHollivar;
            GpHollivar = NULL;
        }
        Gf_DestroyGlobalManagers();
        WriteExitSettings();
        if (g_NeighbourServices.pfnDeleteAnalysisStore != NULL)
            g_NeighbourServices.pfnDeleteAnalysisStore();
        // Together with the pointers set to NULL above, this makes a second call skip the block.
        g_bClassRegistered = FALSE;
    }
    return CWinApp::ExitInstance();
}

BOOL CQuovexApp::OnIdle(LONG lCount)
{
    if (lCount < 0)
        return FALSE;
    CWinApp::OnIdle(lCount);
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(m_pMainWnd);
    // Counts 0 to 10 return TRUE and ask for another idle call; at 11 the FALSE lets the message
    // loop wait. The caption is thus refreshed up to eleven times in one idle spell.
    if (lCount <= 10 && pFrame != NULL && pFrame->GetSafeHwnd() != NULL)
    {
        pFrame->UpdateCaption(pFrame->GetActiveViewType(), pFrame->GetActivePane());
        return TRUE;
    }
    return FALSE;
}

void CQuovexApp::OnAppAbout()
{
    CAboutBoxDlg dlg;
    dlg.DoModal();
}

// ---- Log in again ---------------------------------------------------------------------------

void CQuovexApp::ConnectAgain()
{
    if (m_nAppMode != APPMODE_OFFLINE)
        return;
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(m_pMainWnd);
    CString strSaved = Gf_GetUserFilePath("Data\\Syspage\\CurrentPage.pag");
    // Without a completed login the full login runs here. With one already done, only the mode
    // changes and the receive manager is set up again.
    if (!g_bLoginDone)
    {
        if (m_bOfflineStart && pFrame != NULL)
        {
            // The page is saved before the layout is reset, because it is reopened from this file
            // whether the login fails or succeeds.
            pFrame->SavePageFile(strSaved);
            pFrame->GetPage()->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        }
        if (GpPortvale == NULL)
            return;
        GpPortvale->SetConnectAgainMode(1);
        int nMode = m_nAppMode;
        char szUserIni[260];
        // The login works on a local copy of the path; the global one is replaced only after
        // success and only by a non-empty result.
        lstrcpynA(szUserIni, g_szUserIniFile, sizeof(szUserIni));
        if (!GpPortvale->LoginServer(nMode, g_szUserDir, szUserIni, 0))
        {
            if (m_bOfflineStart && pFrame != NULL)
                pFrame->OpenPageFile(strSaved);
            return;
        }
        if (szUserIni[0] != '\0')
            lstrcpynA(g_szUserIniFile, szUserIni, sizeof(g_szUserIniFile));
        if (m_bOfflineStart)
        {
            // An offline start has not been through a successful login, so the login's tables and
            // the news content file are brought in now.
            Gf_LoadLoginTables(&m_ClientInfo);
            Gf_InstallNewsContentFile();
        }
        m_nAppMode = APPMODE_ONLINE;
        g_bLoginDone = TRUE;
        if (g_EmpetyDlg.GetSafeHwnd() != NULL)
            g_EmpetyDlg.EndDialog(IDOK);
        if (m_bOfflineStart && pFrame != NULL)
            pFrame->OpenPageFile(strSaved);
    }
    else
        m_nAppMode = APPMODE_ONLINE;
    CreateReceiveManager(m_pMainWnd, TRUE);
    if (m_pMainWnd != NULL)
    {
        m_pMainWnd->PostMessage(WM_FRAME_HEARTBEAT, 0, 0);
        ::Sleep(1000);
        m_pMainWnd->PostMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    }
    // Cleared last, since the branches above still test it. A later reconnect then leaves the open
    // page alone.
    m_bOfflineStart = 0;
}

BOOL CQuovexApp::CreateSmallIconList()
{
    // Dropping the old list first allows repeated calls and means that a failed Create leaves the
    // member NULL.
    DeleteSmallIconList();
    const UINT nIcons[] = {IDI_FORMULA_KIND0, IDI_FORMULA_KIND1, IDI_FORMULA_KIND2, IDI_FORMULA_KIND3};
    CImageList* pList = new CImageList;
    if (!pList->Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4))
    {
        delete pList;
        return FALSE;
    }
    BOOL bAll = TRUE;
    for (UINT nIcon : nIcons)
    {
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nIcon), RT_GROUP_ICON);
        HICON hIcon = (HICON)::LoadImageW(hInst, MAKEINTRESOURCEW(nIcon), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
        // A missing icon keeps its place, so that image n stays kind n.
        if (hIcon == NULL)
        {
            bAll = FALSE;
            // The stock icon is shared and must not be destroyed, which is why the loop continues
            // past DestroyIcon.
            pList->Add(::LoadIcon(NULL, IDI_APPLICATION));
            continue;
        }
        // The image list stores its own copy of the picture, so the loaded icon can be destroyed
        // at once.
        pList->Add(hIcon);
        ::DestroyIcon(hIcon);
    }
    m_pSmallIconList = pList;
    // FALSE with a list present means that at least one icon was replaced; FALSE with a NULL list
    // means that none could be created.
    return bAll;
}

void CQuovexApp::DeleteSmallIconList()
{
    // Deleting NULL does nothing, so the exit and the destructor can both come here.
    delete m_pSmallIconList;
    m_pSmallIconList = NULL;
}
