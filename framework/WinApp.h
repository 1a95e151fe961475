#pragma once
// CWinApp: the application object. A program defines one global object of a
// CWinApp-derived class; the framework's WinMain (FrameworkMain library)
// initialises it and runs InitInstance, Run and ExitInstance.
#include "FrameworkDefs.h"
#include "WinThread.h"
#include "String.h"

class CCommandLineInfo;
class CDocTemplate;
class CDocument;

class FWAPI CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    // lpszAppName NULL: the name comes from the program's file name (or
    // AFX_IDS_APP_TITLE when the program has that string).
    explicit CWinApp(LPCTSTR lpszAppName = NULL);
    virtual ~CWinApp();

    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;

    // Allocated with malloc, GBK; a program may free and replace them (before
    // SetRegistryKey or the profile functions are used).
    LPCTSTR m_pszAppName; // title, message box caption
    LPCTSTR m_pszExeName; // file name without extension
    LPCTSTR m_pszHelpFilePath;
    LPCTSTR m_pszProfileName; // INI file, or the registry sub-key under the company key
    LPCTSTR m_pszRegistryKey; // company key: settings go to HKCU\Software\<key>\<profile>

    // Called by WinMain with the program's arguments: sets the instance, the
    // command line and the names.
    void SetInstanceData(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
    virtual BOOL InitApplication();
    virtual BOOL InitInstance() override;
    virtual int ExitInstance() override;
    virtual int Run() override;
    virtual BOOL OnIdle(LONG lCount) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // The message boxes of AfxMessageBox (through the modal seam).
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // The program's help file (m_pszHelpFilePath) through the launcher seam,
    // with the main window as owner.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // ---- Documents (the process's document manager, DocManager.h) --------------------------
    // The manager owns the template from now on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    // NULL when the file did not open (the user was told).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // The recent file list of nMaxMRU entries, read from the profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    // The program's arguments (m_lpCmdLine once WinMain has set it).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FALSE when the program should end now (CommandLineInfo.h).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // For the application's map: ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew),
    // ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen).
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();

    // ---- Settings --------------------------------------------------------------------------
    // Settings go to the registry from now on; the profile name becomes the application name.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // HKCU\Software\<registry key>\<profile name>, created when missing; NULL
    // without a registry key. The caller closes it.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);

    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = NULL);
    // lpszValue NULL removes the entry; lpszEntry NULL removes the section.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // *ppData is allocated with new BYTE[] (the caller deletes it); FALSE and
    // NULL when missing or damaged. In an INI file the bytes are kept as
    // letters 'A'+nibble, low nibble first.
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // ---- Icons and cursors -----------------------------------------------------------------
    // From the resource chain.
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const; // IDI_
    HICON LoadOEMIcon(UINT nIDIcon) const;
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const; // IDC_
    HCURSOR LoadOEMCursor(UINT nIDCursor) const;

    // The application's name for boxes: m_pszAppName, else "".
    LPCTSTR GetAppName() const { return m_pszAppName != NULL ? m_pszAppName : ""; }

private:
    void SetNamesFromModule();
    BOOL m_bIniFromDefault;
};

// The application object, NULL before it is constructed.
FWAPI CWinApp* AFXAPI AfxGetApp();
// The program's module (the application's m_hInstance, else the EXE's module).
FWAPI HINSTANCE AFXAPI AfxGetInstanceHandle();
FWAPI LPCTSTR AFXAPI AfxGetAppName();

// The body of the framework's WinMain: runs the application object.
FWAPI int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// String id of the application title in the program's string table.
#define AFX_IDS_APP_TITLE 0xE000
