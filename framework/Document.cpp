/*
 * Holds a program's data behind its views and carries out the File commands on it. Views join
 * through AddView, and when the last one leaves an auto-delete document, OnChangedViewList leads
 * to OnCloseDocument, which deletes the object. The save commands run from DoFileSave or DoSave to
 * OnSaveDocument, which writes through GetFile, Serialize and ReleaseFile; opening uses the same
 * three in OnOpenDocument. The modified flag links these paths: loading and saving clear it on
 * success, and SaveModified reads it before a close. The last part mails a saved copy of the
 * document through Simple MAPI.
 */
#include "Document.h"
#include "Archive.h"
#include "CmdUI.h"
#include "DocManager.h"
#include "DocTemplate.h"
#include "Exception.h"
#include "File.h"
#include "FileException.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "View.h"
#include "WinApp.h"
#include <string>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace
{
// The file's name with its extension ("b.pag" of "C:\a\b.pag").
CString FileNameOf(LPCTSTR lpszPathName)
{
    // The last separator wins: in "C:\a\b.pag" it is at index 4, so Mid(5) gives "b.pag". With no
    // separator nSlash stays -1 and Mid(0) returns the whole name.
    CString strPath(lpszPathName);
    int nSlash = -1;
    // GBK trail bytes may equal '\\': walk characters, not bytes.
    for (int i = 0; i < strPath.GetLength();)
    {
        unsigned char ch = (unsigned char)strPath[i];
        // A lead byte and its trail byte are skipped as a pair. A lead byte at the very end has no
        // partner and is stepped over singly.
        if (ch >= 0x81 && ch <= 0xFE && i + 1 < strPath.GetLength())
        {
            i += 2;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':')
            nSlash = i;
        ++i;
    }
    return strPath.Mid(nSlash + 1);
}
} // namespace

CDocument::CDocument() : m_bAutoDelete(TRUE), m_bEmbedded(FALSE), m_pDocTemplate(NULL), m_bModified(FALSE) {}

// The views are cut off directly rather than through RemoveView, which would call
// OnChangedViewList and could start another close and delete while the object is being destroyed.
CDocument::~CDocument()
{
    // Views that outlive the document must not point at it.
    POSITION pos = GetFirstViewPosition();
    while (pos != NULL)
    {
        CView* pView = GetNextView(pos);
        if (pView != NULL && pView->m_pDocument == this)
            pView->m_pDocument = NULL;
    }
    m_viewList.RemoveAll();
    if (m_pDocTemplate != NULL)
        m_pDocTemplate->RemoveDocument(this);
}

// ---- Attributes ---------------------------------------------------------------------------

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle != NULL ? lpszTitle : "";
    // The frames take the caption again from here, so the new title must already be stored.
    UpdateFrameCounts();
}

// An empty or NULL name only clears the path; the title and the recent file list stay as they are.
// Otherwise the path is stored first, because the title and the recent file entry are both taken
// from it.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    if (lpszPathName == NULL || *lpszPathName == '\0')
    {
        m_strPathName.Empty();
        return;
    }
    std::wstring strFull = AfxGbkToWide(AfxFullPathName(lpszPathName));
    m_strPathName = AfxWideToGbk(strFull.c_str(), (int)strFull.size()).c_str();
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU)
        AfxGetDocManager()->AddToRecentFileList(m_strPathName);
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

// ---- Views --------------------------------------------------------------------------------

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

// Returns the view at rPosition and moves rPosition to the next one, NULL after the last. A NULL
// position gives NULL instead of reaching the list.
CView* CDocument::GetNextView(POSITION& rPosition) const
{
    if (rPosition == NULL)
        return NULL;
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

// Adding a view that is already listed does nothing, so the list holds no duplicates and
// OnChangedViewList is not called again.
void CDocument::AddView(CView* pView)
{
    if (pView == NULL || m_viewList.Find(pView) != NULL)
        return;
    // A view belongs to one document at a time.
    if (pView->m_pDocument != NULL && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// A view that is not in the list is ignored. The call to OnChangedViewList comes last because it
// may delete this document; callers must not use an auto-delete document after removing its last
// view.
void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (pos == NULL)
        return;
    m_viewList.RemoveAt(pos);
    if (pView->m_pDocument == this)
        pView->m_pDocument = NULL;
    OnChangedViewList();
}

// pSender is normally the view that made the change and has already drawn it; NULL updates every
// view.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != NULL)
    {
        CView* pView = GetNextView(pos);
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

// ---- Overridables -------------------------------------------------------------------------

void CDocument::OnChangedViewList()
{
    if (m_bAutoDelete && m_viewList.IsEmpty())
    {
        // OnCloseDocument ends in delete this for an auto-delete document, so no member may be
        // touched after it.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // Each frame shows the title once, however many of its views show the document.
    CPtrList frames;
    POSITION pos = GetFirstViewPosition();
    while (pos != NULL)
    {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView != NULL ? pView->GetParentFrame() : NULL;
        // Frames without a window are left out. Two views in one frame add that frame once, so its
        // caption is set once.
        if (pFrame != NULL && pFrame->m_hWnd != NULL && frames.Find(pFrame) == NULL)
            frames.AddTail(pFrame);
    }
    pos = frames.GetHeadPosition();
    while (pos != NULL)
        static_cast<CFrameWnd*>(frames.GetNext(pos))->OnUpdateFrameTitle(TRUE);
}

void CDocument::DeleteContents() {}

// The title is not changed here; only the contents, the path and the modified flag are reset.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The caller owns the returned file and hands it back through ReleaseFile. On NULL there is
// nothing to release, and the cause is in pError.
CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    CFile* pFile = new CFile;
    if (!pFile->Open(lpszFileName, nOpenFlags, pError))
    {
        delete pFile;
        return NULL;
    }
    return pFile;
}

// Closes or aborts the file and then deletes it, so the pointer is dead afterwards. If Close
// throws, the delete is not reached and the caller's catch block can still release the file with
// bAbort.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (pFile == NULL)
        return;
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    // The file is opened before DeleteContents, so a file that cannot be opened leaves the present
    // contents and flag untouched.
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (pFile == NULL)
    {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }

    DeleteContents();
    // Dirty while it is being read: a failure part-way leaves a document to ask about.
    SetModifiedFlag();
    try
    {
        // With bNoFlushOnDelete the archive's destructor does not flush when an exception unwinds
        // it; the normal path calls Close itself, where an error can still be caught.
        CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
        loadArchive.m_pDocument = this;
        // An empty file is accepted as an empty document: Serialize would otherwise run into the
        // end of the file at its first read.
        if (pFile->GetLength() != 0)
            Serialize(loadArchive);
        loadArchive.Close();
        ReleaseFile(pFile, FALSE);
    }
    catch (CException* e)
    {
        ReleaseFile(pFile, TRUE);
        // Serialize may have filled in part of the data before it failed, so the contents are
        // emptied again.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Works in three steps: create a temporary file, serialize into it, move it over the target. The
// old file is not touched until the move, and each failure after the temporary file exists deletes
// it again.
BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    std::wstring strTarget = AfxGbkToWide(AfxFullPathName(lpszPathName));
    std::wstring strFolder = strTarget;
    // The slash is kept: "C:\a\b.pag" gives the folder "C:\a\". Staying in the target's folder
    // also keeps the final move on one volume, which it needs because MOVEFILE_COPY_ALLOWED is not
    // given.
    size_t nSlash = strFolder.find_last_of(L"\\/");
    strFolder = nSlash == std::wstring::npos ? std::wstring(L".") : strFolder.substr(0, nSlash + 1);

    // The data goes to a temporary file beside the target first.
    wchar_t szTemp[MAX_PATH + 16] = {};
    // GetTempFileNameW takes a folder of at most MAX_PATH - 14 characters. Passing 0 as the number
    // makes it pick a unique name and create the file, so it exists before GetFile opens it.
    if (strFolder.size() >= MAX_PATH - 14 || !::GetTempFileNameW(strFolder.c_str(), L"sav", 0, szTemp))
    {
        CFileException fe(CFileException::OsErrorToException((LONG)::GetLastError()), (LONG)::GetLastError(),
                          lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }
    CString strTemp = AfxWideToGbk(szTemp).c_str();

    CFileException fe;
    CFile* pFile = GetFile(strTemp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
    if (pFile == NULL)
    {
        ::DeleteFileW(szTemp);
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }

    try
    {
        CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
        saveArchive.m_pDocument = this;
        BeginWaitCursor();
        Serialize(saveArchive);
        saveArchive.Close();
        // The file is closed inside the try block, so an error on closing counts as a failed save.
        // It must also be closed before the move, since it was opened with shareExclusive.
        ReleaseFile(pFile, FALSE);
        EndWaitCursor();
    }
    catch (CException* e)
    {
        ReleaseFile(pFile, TRUE);
        ::DeleteFileW(szTemp);
        EndWaitCursor();
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }

    if (!::MoveFileExW(szTemp, strTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        // Read before DeleteFileW, which may overwrite the thread's last error.
        LONG lError = (LONG)::GetLastError();
        ::DeleteFileW(szTemp);
        CFileException fe2(CFileException::OsErrorToException(lError), lError, lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe2, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    // Reached only once the target has been replaced, so a failed save leaves the document
    // modified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Builds one message from the prompt for nIDPDefault, or the general open or save text if that is
// empty, followed by the exception's own cause. When there is no cause, the path is added instead,
// unless the prompt already contains it.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    // The user has been told already.
    if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;
    CString strPrompt = AfxFormatFrameworkString1(nIDPDefault, lpszPathName);
    if (strPrompt.IsEmpty())
        strPrompt = AfxLoadFrameworkString(bSaving ? AFX_IDP_FAILED_TO_SAVE_DOC : AFX_IDP_FAILED_TO_OPEN_DOC);
    char szCause[512] = {};
    if (e != NULL && e->GetErrorMessage(szCause, sizeof(szCause)) && szCause[0] != '\0')
    {
        strPrompt += "\n";
        strPrompt += szCause;
    }
    else if (lpszPathName != NULL && *lpszPathName != '\0' && strPrompt.Find(lpszPathName) < 0)
    {
        strPrompt += "\n";
        strPrompt += lpszPathName;
    }
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nIDPDefault);
}

// Each pass takes the view at the head and destroys its frame, or the view itself when it has no
// frame. One frame may take several views with it, so the head is read afresh each time instead of
// walking by position.
void CDocument::OnCloseDocument()
{
    // Closing the last frame must not delete the document under our feet.
    BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty())
    {
        // The count before the destruction shows whether the view left by itself. Without the
        // removal by hand below, a view that stays in the list would keep the loop running for
        // ever.
        int nBefore = m_viewList.GetCount();
        CView* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame != NULL)
        {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        }
        else
        {
            pView->DestroyWindow();
        }
        // A view that did not leave (no window any more): drop it by hand.
        if (m_viewList.GetCount() == nBefore && !m_viewList.IsEmpty() &&
            m_viewList.GetHead() == static_cast<void*>(pView))
            RemoveView(pView);
    }
    // The flag is restored only now, after the views are gone. An auto-delete document is
    // destroyed below, so callers must not use it after this call.
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg)
{
    // Another frame still showing the document keeps it alive.
    POSITION pos = GetFirstViewPosition();
    while (pos != NULL)
    {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame != NULL && pFrame != pFrameArg)
            return TRUE;
    }
    // No other frame shows the document, so closing this one would end it and the user has to be
    // asked.
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The prompt names the full path, else the title, else the untitled text.
    CString strName = m_strPathName;
    if (strName.IsEmpty())
    {
        strName = m_strTitle;
        if (strName.IsEmpty())
            strName = AfxLoadFrameworkString(AFX_IDS_UNTITLED);
    }
    CString strPrompt = AfxFormatFrameworkString1(AFX_IDP_ASK_TO_SAVE, strName);
    switch (AfxMessageBox(strPrompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE))
    {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A failed or cancelled save returns FALSE, which stops the close just as Cancel does.
        return DoFileSave();
    case IDNO:
    // An answer other than Yes or Cancel discards the changes; the modified flag itself stays set.
    default:
        return TRUE;
    }
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::DoFileSave()
{
    DWORD dwAttrib =
        m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(AfxGbkToWide(m_strPathName).c_str());
    // No name yet, a file that is gone or a read-only file: ask for a name
    // (the old one is offered).
    if (dwAttrib == INVALID_FILE_ATTRIBUTES || (dwAttrib & FILE_ATTRIBUTE_READONLY))
        return DoSave(NULL);
    return DoSave(m_strPathName);
}

// An empty or NULL name brings up the file dialog, which starts with the current path. A document
// without a path offers a name made from its title, but only when bReplace is set. FALSE means the
// dialog was not confirmed or the save failed.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString strNewName = lpszPathName;
    if (strNewName.IsEmpty())
    {
        strNewName = m_strPathName;
        if (bReplace && strNewName.IsEmpty())
        {
            // For example, the title "Plan:May" is cut to "Plan", and with the filter extension
            // ".pag" the dialog offers "Plan.pag".
            strNewName = m_strTitle;
            // A title is no file name: cut it at the first character a name cannot hold.
            int nBad = strNewName.FindOneOf(" #%;/\\:*?\"<>|");
            if (nBad >= 0)
                strNewName = strNewName.Left(nBad);
            CString strExt;
            if (m_pDocTemplate != NULL && m_pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt) &&
                !strExt.IsEmpty())
            {
                // Only the first extension of a list is used, without its star: "*.pag;*.txt"
                // becomes "*.pag" and then ".pag".
                int nSep = strExt.Find(';');
                if (nSep >= 0)
                    strExt = strExt.Left(nSep);
                if (strExt.Left(1) == "*")
                    strExt = strExt.Mid(1);
                strNewName += strExt;
            }
        }
        if (!AfxGetDocManager()->DoPromptFileName(strNewName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                                  OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(strNewName))
        return FALSE;
    // The new name is taken only after a successful save, so a failure leaves the document with
    // its old path and title. With bReplace FALSE the file is just a copy.
    if (bReplace)
        SetPathName(strNewName);
    return TRUE;
}

// The document's own message map is tried first; the template gets only what that leaves
// unhandled.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate != NULL && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Commands -----------------------------------------------------------------------------

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // This may delete the document, so it has to stay the last statement.
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(NULL);
}

namespace
{
// Simple MAPI, declared here: the system headers of the cross compiler may lack it.
struct MapiRecipDesc
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPSTR lpszName;
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
struct MapiFileDesc
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
};
struct MapiMessage
{
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    ULONG flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};
typedef ULONG(WINAPI* PFN_MAPISENDMAIL)(ULONG_PTR, ULONG_PTR, MapiMessage*, ULONG, ULONG);
const ULONG kMapiLogonUi = 0x00000001;
const ULONG kMapiDialog = 0x00000008;
// A result of MAPISendMail, not a flag; it shares the value 1 with kMapiLogonUi but is compared
// only with the returned code.
const ULONG kMapiUserAbort = 1;

// A mail system is registered when win.ini's [Mail] MAPI is 1 or a default
// mail client is named under HKEY_LOCAL_MACHINE\Software\Clients\Mail, and
// the simple mail library is there.
BOOL IsMailAvailable()
{
    wchar_t szPath[MAX_PATH];
    if (::SearchPathW(NULL, L"MAPI32.DLL", NULL, MAX_PATH, szPath, NULL) == 0)
        return FALSE;
    if (::GetProfileIntW(L"Mail", L"MAPI", 0) == 1)
        return TRUE;
    wchar_t szClient[MAX_PATH] = L"";
    // The registry call takes the buffer size in bytes, not characters. A longer client name makes
    // the query fail and counts as no mail client.
    DWORD cbClient = sizeof(szClient);
    HKEY hKey = NULL;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Clients\\Mail", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    DWORD dwType = 0;
    LONG lResult = ::RegQueryValueExW(hKey, NULL, NULL, &dwType, (BYTE*)szClient, &cbClient);
    ::RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS && dwType == REG_SZ && szClient[0] != L'\0';
}

AFX_PFN_MAIL_REGISTERED s_pfnMailRegistered = NULL;
} // namespace

// The pointer is shared by the whole process and is used on each later call of
// AfxIsMailRegistered.
void AfxSetMailRegisteredCheck(AFX_PFN_MAIL_REGISTERED pfnCheck)
{
    s_pfnMailRegistered = pfnCheck;
}

BOOL AfxIsMailRegistered()
{
    return s_pfnMailRegistered != NULL ? s_pfnMailRegistered() : IsMailAvailable();
}

// CDocument's own message map has no entries for this and OnFileSendMail; a document class that
// offers mailing names them in its map.
void CDocument::OnUpdateFileSendMail(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(AfxIsMailRegistered());
}

void CDocument::OnFileSendMail()
{
    HMODULE hMapi = ::LoadLibraryW(L"MAPI32.DLL");
    PFN_MAPISENDMAIL pfnSendMail =
        hMapi != NULL ? reinterpret_cast<PFN_MAPISENDMAIL>(::GetProcAddress(hMapi, "MAPISendMail")) : NULL;
    if (pfnSendMail == NULL)
    {
        if (hMapi != NULL)
            ::FreeLibrary(hMapi);
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_MAPI_LOAD), MB_ICONEXCLAMATION, AFX_IDP_FAILED_MAPI_LOAD);
        return;
    }

    // The document goes out as a copy saved into the temporary folder under its title.
    wchar_t szTempFolder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTempFolder);
    CString strTitle = m_strTitle.IsEmpty() ? AfxLoadFrameworkString(AFX_IDS_UNTITLED) : m_strTitle;
    CString strTempPath = CString(AfxWideToGbk(szTempFolder).c_str()) + strTitle;
    // OnSaveDocument clears the modified flag on success, yet writing the mail copy does not save
    // the user's own file. The old state is therefore put back on both paths.
    BOOL bModified = IsModified();
    if (!OnSaveDocument(strTempPath))
    {
        SetModifiedFlag(bModified);
        ::FreeLibrary(hMapi);
        return;
    }
    SetModifiedFlag(bModified);

    MapiFileDesc fileDesc = {};
    // A position of -1 tells MAPI that the attachment has no place in the message text.
    fileDesc.nPosition = (ULONG)-1;
    // The structures only point into strTempPath and strTitle, so both strings must stay alive and
    // unchanged until the send call returns.
    fileDesc.lpszPathName = const_cast<LPSTR>((LPCTSTR)strTempPath);
    fileDesc.lpszFileName = const_cast<LPSTR>((LPCTSTR)strTitle);
    MapiMessage message = {};
    message.nFileCount = 1;
    message.lpFiles = &fileDesc;
    CWnd* pMainWnd = AfxGetMainWnd();
    // The copy is deleted and the library released only after this call returns, because it reads
    // the file and runs code in the library.
    ULONG nError = pfnSendMail(0, (ULONG_PTR)pMainWnd->GetSafeHwnd(), &message, kMapiLogonUi | kMapiDialog, 0);
    ::DeleteFileW(AfxGbkToWide(strTempPath).c_str());
    ::FreeLibrary(hMapi);
    // A user who closes the mail dialog has cancelled, which needs no error message.
    if (nError != 0 && nError != kMapiUserAbort)
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_MAPI_SEND), MB_ICONEXCLAMATION, AFX_IDP_FAILED_MAPI_SEND);
}
