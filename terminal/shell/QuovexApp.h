#pragma once
// CQuovexApp: the terminal's application object. InitInstance takes the
// terminal from the process start to a shown main window, logged in or
// offline; ExitInstance takes everything down again. It owns the application
// mode, the language resource library and the log-in-again of the connect
// command.
#include "ClientInfo.h"
#include "String.h"
#include "WinApp.h"

class CImageList;

class CCoordinator;

// Names fixed by the program.
extern const char* const QUOVEX_MUTEX_NAME;    // "Quovex.exe2003Pelmar03191349"
extern const char* const QUOVEX_WINDOW_CLASS;  // "QuovexClassName"
extern const char* const QUOVEX_LOGIN_CAPTION; // the login window's caption
extern const char* const QUOVEX_REGISTRY_KEY;  // the framework's registry key

const int QUOVEX_LANGUAGE_SLOTS = 6;

class CQuovexApp : public CWinApp
{
public:
    CQuovexApp();
    virtual ~CQuovexApp();

    int m_bOfflineStart;
    CString m_strVersion;
    HINSTANCE m_hLangLibrary;
    int m_nLangIndex;
    const char* m_aszLangLibrary[QUOVEX_LANGUAGE_SLOTS];
    int m_nAppMode;
    CClientInfo m_ClientInfo;

    virtual BOOL InitInstance() override;
    virtual int ExitInstance() override;
    virtual BOOL OnIdle(LONG lCount) override;

    int GetAppMode() const { return m_nAppMode; }
    void SetAppMode(int nMode) { m_nAppMode = nMode; }
    CClientInfo* GetClientInfo() { return &m_ClientInfo; }
    // The program directory, "\CFG\", [login] UsrID20 of the system settings and "\data\quovex.ini".
    void GetUserIniPath(CString& strPath);
    CString GetVersionText();
    void GetLanguageLibraryName(char* pszBuffer);
    // Loads the new library before the old one goes: on failure the old one stays
    // and nothing is recorded. FALSE when nothing was switched.
    BOOL SwitchLanguage(int nIndex);
    void SaveLanguageIndex(int nIndex);
    // TRUE when no other instance holds the named mutex (the program passes its own name).
    BOOL CheckSingleInstance(LPCTSTR lpszMutexName = NULL);
    void ConnectAgain();

    // Steps of the start that tests drive one by one.
    // Step 3: TRUE when another start's login window was found (and brought up).
    static BOOL BringUpOtherLogin();
    // Step 9: the language from the settings; the library that was loaded, or NULL.
    HINSTANCE LoadLanguageLibrary();
    // The program folder's copy of language library n, and a library of the
    // program loaded by its full path.
    CString LanguageLibraryPath(int nIndex) const;
    static HINSTANCE LoadProgramLibrary(const CString& strPath);
    // Steps 18 and 19: the last page of the previous run and the page map.
    void OpenLastPage(CCoordinator* pFrame);
    // Step 20 and every log-in-again: the receive manager, made when none exists (FALSE
    // without a login library), given the current login's block, address and push
    // port; with bStart it starts receiving for the window.
    BOOL CreateReceiveManager(CWnd* pMainWnd, BOOL bStart);
    // The stop's writes (ExitInstance step 2.6); nothing without a per-user file.
    void WriteExitSettings();

    // The instance mutex (kept to the end of the process).
    HANDLE m_hInstanceMutex;

    // The small icons of the formula kinds (image n = kind n), made at the
    // start from the language library's icons; the formula manager's list
    // borrows them. NULL before CreateSmallIconList and after the exit.
    CImageList* GetSmallIconList() { return m_pSmallIconList; }
    BOOL CreateSmallIconList();
    void DeleteSmallIconList();
    CImageList* m_pSmallIconList;

    DECLARE_MESSAGE_MAP()
protected:
    afx_msg void OnAppAbout();
    BOOL m_bChartAddOnRead;
};

// Adds back the four per-field amounts the login block travels with (bytes 0-105).
void Gf_RestoreLoginBlock(char* pLoginInfo);

// The application object, NULL before it is made.
CQuovexApp* Gf_GetQuovexApp();

// Globals of the start.
extern BOOL g_bClassRegistered;
extern CString g_strChartAddOnIndex;

// The login video ([login] LoginAVI of the system settings, the file "New.dll").
#include "LoginAnimation.h"

// String resources of the start.
const UINT IDS_APP_SOCKETS_FAILED = 104;
const UINT IDS_APP_PREPARING = 363;
const UINT IDS_APP_CREATING_WINDOW = 364;
const UINT IDR_QUOVEX_MAINFRAME = 139;
