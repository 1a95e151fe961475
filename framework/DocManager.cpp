/*
 * Keeps the list of document templates and turns the File commands into calls on them. Opening a
 * file asks each template how well it suits the path and hands the path to the best one, unless a
 * document of that file is open already. File names come from the system dialog or from an
 * installed prompter, held in two globals. The recent file list is optional: while its pointer is
 * NULL, the methods that use it do nothing or disable the menu entry.
 */
#include "DocManager.h"
#include "CmdUI.h"
#include "DocTemplate.h"
#include "Document.h"
#include "File.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "RecentFileList.h"
#include "TextConvert.h"
#include "View.h"
#include "WinThread.h"
#include <commdlg.h>
#include <string>
#include <vector>

namespace
{
// Set together by AfxSetFileNamePrompter; the context is handed back to the prompter on each call
// and is not looked at here.
AFX_PFNPROMPTFILENAME g_pfnPrompter = NULL;
void* g_pPrompterContext = NULL;

// One "name\0pattern\0" pair of a file dialog's filter.
void AppendFilter(std::wstring& strFilter, const CString& strName, const CString& strPattern)
{
    // Built by appending single characters, because the zeros are part of the text: a name "Pages"
    // with the pattern "*.pag" adds "Pages", a zero, "*.pag" and another zero.
    strFilter += AfxGbkToWide(strName);
    strFilter += L'\0';
    strFilter += AfxGbkToWide(strPattern);
    strFilter += L'\0';
}
} // namespace

IMPLEMENT_DYNAMIC(CDocManager, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocManager, CCmdTarget)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CDocManager* AFXAPI AfxGetDocManager()
{
    // Made once and kept to the end of the process: frames may route to it while the program ends.
    static CDocManager* pManager = new CDocManager;
    return pManager;
}

AFX_PFNPROMPTFILENAME AFXAPI AfxSetFileNamePrompter(AFX_PFNPROMPTFILENAME pfnPrompter, void* pContext)
{
    AFX_PFNPROMPTFILENAME pfnOld = g_pfnPrompter;
    g_pfnPrompter = pfnPrompter;
    g_pPrompterContext = pContext;
    // The old context is not returned, so a caller that wants to put the old prompter back has to
    // know its context too.
    return pfnOld;
}

CDocManager::CDocManager() : m_pRecentFileList(NULL) {}

CDocManager::~CDocManager()
{
    while (!m_templateList.IsEmpty())
    {
        // Taken off the list before it is deleted, so the list does not hold a dead pointer.
        // Templates without m_bAutoDelete stay with whoever made them.
        CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.RemoveHead());
        if (pTemplate->m_bAutoDelete)
            delete pTemplate;
    }
    // The list is not written here; SaveStdProfileSettings has to run earlier if its entries are
    // to be kept.
    delete m_pRecentFileList;
}

// ---- Templates ----------------------------------------------------------------------------

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A second entry for the same template would make the destructor delete it twice.
    if (pTemplate == NULL || m_templateList.Find(pTemplate) != NULL)
        return;
    // Does nothing when the constructor already found the strings; otherwise this is a second
    // chance to load them.
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

BOOL CDocManager::RemoveDocTemplate(CDocTemplate* pTemplate)
{
    POSITION pos = m_templateList.Find(pTemplate);
    if (pos == NULL)
        return FALSE;
    // From here on the caller has to delete the template, since the destructor no longer sees it.
    m_templateList.RemoveAt(pos);
    return TRUE;
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& rPos) const
{
    if (rPos == NULL)
        return NULL;
    // GetNext also moves rPos on, to NULL after the last template, which ends the callers' loops.
    return static_cast<CDocTemplate*>(m_templateList.GetNext(rPos));
}

// ---- Documents ----------------------------------------------------------------------------

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (lpszFileName == NULL || *lpszFileName == '\0')
        return NULL;
    // MatchDocType compares the path as text with those of open documents, so a relative name has
    // to be made full first.
    CString strPath = AfxFullPathName(lpszFileName);

    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocTemplate* pBestTemplate = NULL;
    CDocument* pOpenDocument = NULL;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pMatch = NULL;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(strPath, pMatch);
        // Strictly greater, so among equal matches the template added first wins: if two both
        // answer yesAttemptForeign, the second does not replace the first.
        if (match > bestMatch)
        {
            bestMatch = match;
            pBestTemplate = pTemplate;
            pOpenDocument = pMatch;
        }
        // Nothing can beat an open document, so the remaining templates are not asked.
        if (match == CDocTemplate::yesAlreadyOpen)
            break;
    }

    if (pOpenDocument != NULL)
    {
        // Already open: its frame comes to the front.
        POSITION posView = pOpenDocument->GetFirstViewPosition();
        CView* pView = pOpenDocument->GetNextView(posView);
        CFrameWnd* pFrame = pView != NULL ? pView->GetParentFrame() : NULL;
        if (pFrame != NULL)
            pFrame->ActivateFrame();
        // The open document is returned as it is; the file is not read again and unsaved changes
        // stay.
        return pOpenDocument;
    }
    // Reached when no template rated the path above noAttempt, as with an empty template list.
    if (pBestTemplate == NULL)
    {
        AfxMessageBox(AfxFormatFrameworkString1(AFX_IDP_FAILED_TO_OPEN_DOC, strPath), MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_OPEN_DOC);
        return NULL;
    }
    return pBestTemplate->OpenDocumentFile(strPath);
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        // Stops at the first template that refuses. Documents saved before that stay saved, so
        // FALSE does not mean that nothing was written.
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    // Nothing in this loop can stop the closing; SaveAllModified is the step that can be refused,
    // so it belongs before this call.
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount()
{
    int nCount = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != NULL)
        {
            if (pTemplate->GetNextDoc(posDoc) != NULL)
                ++nCount;
        }
    }
    return nCount;
}

BOOL CDocManager::DoPromptFileName(CString& rFileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
    // A prompter replaces the whole dialog, so no filter, default extension or owner is prepared
    // for it.
    if (g_pfnPrompter != NULL)
        return g_pfnPrompter(rFileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate, g_pPrompterContext);

    // Filter: the template's (or every template's) file type, then all files.
    std::wstring strFilter;
    CString strDefaultExt;
    auto addTemplate = [&](CDocTemplate* pDocTemplate)
    {
        // A template lacking either its filter name or its extension adds no entry, but its files
        // can still be chosen through the all-files entry.
        CString strName, strExt;
        if (!pDocTemplate->GetDocString(strName, CDocTemplate::filterName) ||
            !pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt))
            return;
        // Both spellings give the same pattern: ".pag" becomes "*.pag", and "*.pag" is kept.
        CString strPattern = strExt.Left(1) == "*" ? strExt : "*" + strExt;
        AppendFilter(strFilter, strName, strPattern);
        // The first template with a filter supplies the default extension; for "*.pag" that is
        // "pag", the form the system dialog expects.
        if (strDefaultExt.IsEmpty())
            strDefaultExt = strPattern.Mid(2); // without "*."
    };
    if (pTemplate != NULL)
        addTemplate(pTemplate);
    else
    {
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != NULL)
            addTemplate(GetNextDocTemplate(pos));
    }
    AppendFilter(strFilter, AfxLoadFrameworkString(AFX_IDS_ALLFILTER), "*.*");
    // The dialog finds the end of the filter by an empty string, so one more zero follows the zero
    // of the last pattern.
    strFilter += L'\0';

    std::vector<wchar_t> buffer(MAX_PATH * 2, L'\0');
    std::wstring strInitial = AfxGbkToWide(rFileName);
    // The strict comparison leaves room for the final zero. A name that does not fit is left out,
    // not cut short, and the dialog starts with an empty field.
    if (strInitial.size() < buffer.size())
        std::copy(strInitial.begin(), strInitial.end(), buffer.begin());
    std::wstring strTitle = AfxGbkToWide(AfxLoadFrameworkString(nIDSTitle));
    std::wstring strExt = AfxGbkToWide(strDefaultExt);

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    CWnd* pMainWnd = AfxGetMainWnd();
    ofn.hwndOwner = pMainWnd->GetSafeHwnd();
    ofn.lpstrFilter = strFilter.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = (DWORD)buffer.size();
    // NULL instead of an empty text lets the system show its own title.
    ofn.lpstrTitle = strTitle.empty() ? NULL : strTitle.c_str();
    ofn.lpstrDefExt = strExt.empty() ? NULL : strExt.c_str();
    ofn.Flags = lFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    BOOL bResult = bOpenFileDialog ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // After a cancel or a failed dialog rFileName keeps the caller's value.
    if (bResult)
        rFileName = AfxWideToGbk(buffer.data()).c_str();
    return bResult;
}

// ---- Recent files -------------------------------------------------------------------------

void CDocManager::LoadStdProfileSettings(UINT nMaxMRU)
{
    // Dropping the old list first allows repeated calls. With 0 the pointer stays NULL, which
    // turns the recent file feature off.
    delete m_pRecentFileList;
    m_pRecentFileList = NULL;
    if (nMaxMRU == 0)
        return;
    // Each entry needs its own command id, so the list cannot be longer than the reserved id
    // range.
    if (nMaxMRU > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1)
        nMaxMRU = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", (int)nMaxMRU);
    m_pRecentFileList->ReadList();
}

void CDocManager::SaveStdProfileSettings()
{
    if (m_pRecentFileList != NULL)
        m_pRecentFileList->WriteList();
}

void CDocManager::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList != NULL)
        m_pRecentFileList->Add(lpszPathName);
}

// ---- Commands -----------------------------------------------------------------------------

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
    {
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_TO_CREATE_DOC), MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // The head is the template added first; a NULL path asks it for a new, untitled document.
    static_cast<CDocTemplate*>(m_templateList.GetHead())->OpenDocumentFile(NULL);
}

void CDocManager::OnFileOpen()
{
    CString strNewName;
    // No template is given, so the filter offers the types of every template that has one.
    if (!DoPromptFileName(strNewName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, NULL))
        return;
    OpenDocumentFile(strNewName);
}

BOOL CDocManager::OnOpenRecentFile(UINT nID)
{
    if (m_pRecentFileList == NULL)
        return FALSE;
    // The entries count from zero: ID_FILE_MRU_FILE1 + 2 gives index 2, the third file.
    int nIndex = (int)(nID - ID_FILE_MRU_FILE1);
    // FALSE means not handled, so the command can go on to other handlers.
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
        return FALSE;
    // A copy, so that the path stays valid if the list changes while the file is being opened.
    CString strPath = (*m_pRecentFileList)[nIndex];
    // A file that no longer opens leaves the list.
    if (OpenDocumentFile(strPath) == NULL)
        m_pRecentFileList->Remove(nIndex);
    // The command counts as handled even when the file did not open.
    return TRUE;
}

void CDocManager::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList == NULL)
        pCmdUI->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(pCmdUI);
}

void CDocManager::OnAppExit()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    // WM_CLOSE rather than a direct destroy, so the window's own close handling runs and may still
    // refuse.
    if (pMainWnd != NULL && pMainWnd->GetSafeHwnd() != NULL)
        pMainWnd->SendMessage(WM_CLOSE);
}
