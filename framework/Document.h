#pragma once
// CDocument: the data a program shows in its views, with its file name,
// title and modified flag, read and written through an archive (Serialize).
//
// Commands that no view handles reach the document (view -> document ->
// template), so a document's map takes the File commands it implements.
// SaveModified asks through the modal seam (AfxMessageBox) whether to save
// a modified document: Yes saves (a document without a file name asks for
// one), No discards, Cancel keeps the document open.
#include "FrameworkDefs.h"
#include "CmdTarget.h"
#include "PtrList.h"
#include "String.h"

class CView;
class CFrameWnd;
class CDocTemplate;
class CFile;
class CFileException;
class CException;

// Whether a mail system is registered, which the send-mail command's update
// handler asks. Tests set their own answer; NULL puts the system's check back.
typedef BOOL (*AFX_PFN_MAIL_REGISTERED)();
FWAPI void AfxSetMailRegisteredCheck(AFX_PFN_MAIL_REGISTERED pfnCheck);
FWAPI BOOL AfxIsMailRegistered();

class FWAPI CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    // Disconnects the views and leaves the template; DeleteContents is not called here.
    virtual ~CDocument();

    // ---- Attributes --------------------------------------------------------------------------
    const CString& GetTitle() const { return m_strTitle; }
    // Sets the title and updates the captions of the frames that show the document.
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Takes the full path of the name; the title becomes the file's name;
    // bAddToMRU puts the file at the top of the recent file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    // ---- Views -------------------------------------------------------------------------------
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    // Connects a view (the view's document becomes this one) and tells OnChangedViewList.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = NULL);
    int GetViewCount() const { return m_viewList.GetCount(); }

    // ---- Overridables ------------------------------------------------------------------------
    // Called when a view joins or leaves; the last view leaving closes an
    // auto-delete document.
    virtual void OnChangedViewList();
    // Empties the document's data (before a new or opened document, and at close).
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; FALSE (after a message) when it cannot.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes the file through Serialize into a temporary file of the same
    // folder and moves it over the old one, so a failed save never leaves a
    // half-written file; FALSE (after a message) when it cannot.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Destroys every frame that shows the document, then the contents (and
    // the document itself when auto-delete).
    virtual void OnCloseDocument();
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
    // TRUE when the frame may close: another frame still shows the document,
    // or SaveModified allows it.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Asks whether to save a modified document: TRUE to go on (saved or
    // discarded), FALSE to keep it open (Cancel, or the save failed).
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Saves under lpszPathName; NULL asks for a name first. bReplace: the
    // document takes the new name.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    // Saves under the current name (asks for one when there is none or the file is read-only).
    virtual BOOL DoFileSave();
    // Updates the captions of the frames that show the document.
    virtual void UpdateFrameCounts();

    // Commands go on to the document's template.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bAutoDelete; // deleted when its last view goes
    BOOL m_bEmbedded;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate;
    CPtrList m_viewList;
    BOOL m_bModified;

    // The standard File commands a document map may name.
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    // Mails the document (saved to a temporary file) through the system's mail support.
    afx_msg void OnFileSendMail();
    afx_msg void OnUpdateFileSendMail(CCmdUI* pCmdUI);

    friend class CDocTemplate;
    DECLARE_MESSAGE_MAP()
};
