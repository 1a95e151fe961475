#pragma once
// CDocManager: the program's document templates, the recent file list and
// the application-level File commands. There is one per process
// (AfxGetDocManager); a frame routes the commands nothing else handled to it,
// after the application object.
//
// Commands handled here: ID_FILE_NEW (a new document of the only template,
// or of the first one), ID_FILE_OPEN (asks for a file name), the recent file
// entries ID_FILE_MRU_FILE1..16 (a file that no longer opens leaves the
// list) with their menu update, and ID_APP_EXIT (closes the main window).
//
// File names are asked through the system's file dialogs unless a prompter
// is installed (AfxSetFileNamePrompter), which tests do.
#include "FrameworkDefs.h"
#include "CmdTarget.h"
#include "PtrList.h"
#include "String.h"

class CDocument;
class CDocTemplate;
class CRecentFileList;
class CCmdUI;

// Answers a file name prompt instead of the file dialog: TRUE with rFileName
// set to accept, FALSE to cancel.
typedef BOOL (*AFX_PFNPROMPTFILENAME)(CString& rFileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                      CDocTemplate* pTemplate, void* pContext);

class FWAPI CDocManager : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    // Deletes the templates it owns (m_bAutoDelete) and the recent file list.
    virtual ~CDocManager();

    // ---- Templates -------------------------------------------------------------------------
    // The manager owns the template from now on (when its m_bAutoDelete is set).
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    // Takes a template out without deleting it; FALSE when it was not there.
    BOOL RemoveDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& rPos) const;
    int GetDocTemplateCount() const { return m_templateList.GetCount(); }

    // ---- Documents -------------------------------------------------------------------------
    // Opens the file with the template that suits it best (an open document
    // of that file is activated instead); NULL when it failed (the user was told).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual int GetOpenDocumentCount();

    // Asks for a file name (title string nIDSTitle, OFN_ flags); FALSE when cancelled.
    virtual BOOL DoPromptFileName(CString& rFileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);

    // ---- Recent files ----------------------------------------------------------------------
    // Makes the recent file list ("Recent File List", "File%d", nMaxMRU
    // entries; none for 0) and reads it from the application's profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Writes the recent file list back to the profile.
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    CRecentFileList* m_pRecentFileList;

    // ---- Commands --------------------------------------------------------------------------
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();

protected:
    CPtrList m_templateList;

    DECLARE_MESSAGE_MAP()
};

// The process's document manager (made on first use).
FWAPI CDocManager* AFXAPI AfxGetDocManager();
// Installs the file name prompter (NULL: the system's dialogs); the previous one comes back.
FWAPI AFX_PFNPROMPTFILENAME AFXAPI AfxSetFileNamePrompter(AFX_PFNPROMPTFILENAME pfnPrompter, void* pContext = NULL);
