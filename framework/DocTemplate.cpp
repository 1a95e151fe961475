/*
 * Ties a document class, a frame class and a view class to one resource id and creates the three
 * together. The base class makes the objects, rates how well a path fits and walks the documents
 * through GetFirstDocPosition and GetNextDoc, which the derived class supplies. CSingleDocTemplate
 * holds at most one document: its OpenDocumentFile reuses that document and its frame, or makes
 * both, then fills the document and finally shows the frame. A failure on the way undoes just what
 * the same call created.
 */
#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "View.h"
#include "WinApp.h"
#include "WinThread.h"
#include <string>

// ---- CDocTemplate -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_bAutoDelete(TRUE)
{
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() {}

void CDocTemplate::LoadTemplate()
{
    // Loading is skipped once there is text, so the constructor and CDocManager::AddDocTemplate
    // may both call this.
    if (m_strDocStrings.IsEmpty())
        AfxLoadChainString(m_nIDResource, m_strDocStrings);
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const
{
    // The fields are separated by line feeds and counted from zero. In "a\nb\n\nc" index 1 gives
    // "b", while index 2 is empty and is reported as missing.
    return AfxExtractSubString(rString, m_strDocStrings, (int)index, '\n') && !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // The base class sets just the back pointer; keeping track of the document is left to the
    // derived class.
    if (pDoc != NULL)
        pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // The check keeps a template from cutting the link of a document that belongs to another one.
    if (pDoc != NULL && pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = NULL;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == NULL)
        return NULL;
    CObject* pObject = m_pDocClass->CreateObject();
    CDocument* pDocument =
        static_cast<CDocument*>(pObject != NULL && pObject->IsKindOf(RUNTIME_CLASS(CDocument)) ? pObject : NULL);
    if (pDocument == NULL)
    {
        // Something was created but it is not a document, so it is thrown away here; deleting NULL
        // is harmless.
        delete pObject;
        return NULL;
    }
    // In a CSingleDocTemplate this call reaches the override, which also stores the document as
    // m_pOnlyDoc.
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Tells the frame which view class and document to use while it loads. It lives on the stack,
    // so its address is good only until this function returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    if (m_pFrameClass == NULL)
        return NULL;
    CObject* pObject = m_pFrameClass->CreateObject();
    if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    {
        delete pObject;
        return NULL;
    }
    CFrameWnd* pFrame = static_cast<CFrameWnd*>(pObject);
    // A frame that fails to load has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, NULL, &context))
        return NULL;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        CDocument* pDoc = GetNextDoc(pos);
        // FALSE from SaveModified means the document may not be discarded, and it stops the whole
        // run.
        if (pDoc != NULL && !pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        // The position moves on before the document closes, since closing may delete it; pDoc must
        // not be used after OnCloseDocument.
        CDocument* pDoc = GetNextDoc(pos);
        if (pDoc != NULL)
            pDoc->OnCloseDocument();
    }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    // Cleared first, so the caller gets a document only together with yesAlreadyOpen.
    rpDocMatch = NULL;
    if (lpszPathName == NULL)
        return noAttempt;
    // An open document of that file.
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        CDocument* pDoc = GetNextDoc(pos);
        // Documents without a path are passed over. The comparison ignores case and is made on
        // wide text, so that double-byte characters are compared whole.
        if (pDoc != NULL && !pDoc->GetPathName().IsEmpty() &&
            ::lstrcmpiW(AfxGbkToWide(pDoc->GetPathName()).c_str(), AfxGbkToWide(lpszPathName).c_str()) == 0)
        {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    // The template's extension (".pag"; "*.pag" is taken too).
    CString strFilterExt;
    if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty())
    {
        // Drops the star, so "*.pag" and ".pag" both compare as ".pag".
        if (strFilterExt.Left(1) == "*")
            strFilterExt = strFilterExt.Mid(1);
        CString strPath(lpszPathName);
        // The last dot counts: "a.b.PAG" yields ".PAG", which matches ".pag" because case is
        // ignored.
        int nDot = strPath.ReverseFind('.');
        if (nDot >= 0 && strPath.Mid(nDot).CompareNoCase(strFilterExt) == 0)
            return yesAttemptNative;
    }
    // Another extension lowers the rating but does not rule the template out, so it can still open
    // the file if nothing fits better.
    return yesAttemptForeign;
}

// ---- CSingleDocTemplate -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(NULL)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document is not deleted here; it just loses its pointer to a template that is about to
    // vanish.
    if (m_pOnlyDoc != NULL)
        CDocTemplate::RemoveDocument(m_pOnlyDoc);
    m_pOnlyDoc = NULL;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc == NULL)
        return;
    // An earlier document would be forgotten, not closed; OpenDocumentFile creates a new one only
    // while this pointer is NULL.
    m_pOnlyDoc = pDoc;
    CDocTemplate::AddDocument(pDoc);
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document that is not the current one leaves the template unchanged.
    if (pDoc == NULL || pDoc != m_pOnlyDoc)
        return;
    CDocTemplate::RemoveDocument(pDoc);
    m_pOnlyDoc = NULL;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // There is no real list behind the position; BEFORE_START_POSITION is a non-NULL marker for
    // the one document still to come.
    return m_pOnlyDoc == NULL ? NULL : BEFORE_START_POSITION;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* pDoc = NULL;
    if (rPos == BEFORE_START_POSITION)
        pDoc = m_pOnlyDoc;
    // NULL after a single step, so a loop over the documents runs at most once.
    rPos = NULL;
    return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (!GetDocString(strDocName, docName) || strDocName.IsEmpty())
        strDocName = AfxLoadFrameworkString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(strDocName);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = NULL;
    CFrameWnd* pFrame = NULL;
    BOOL bCreated = FALSE;

    if (m_pOnlyDoc != NULL)
    {
        // One document: it is used again once the old content may go.
        pDocument = m_pOnlyDoc;
        // Asked before anything is changed, so a refusal leaves document, frame and title as they
        // were.
        if (!pDocument->SaveModified())
            return NULL;
        POSITION pos = pDocument->GetFirstViewPosition();
        CView* pView = pDocument->GetNextView(pos);
        pFrame = pView != NULL ? pView->GetParentFrame() : NULL;
        if (pFrame == NULL)
        {
            // A document without a view has no frame of its own to offer, so the main window
            // serves if it is a frame.
            CWnd* pMainWnd = AfxGetMainWnd();
            if (pMainWnd != NULL && pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                pFrame = static_cast<CFrameWnd*>(pMainWnd);
        }
    }
    else
    {
        pDocument = CreateNewDocument();
        bCreated = TRUE;
    }
    if (pDocument == NULL)
    {
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_TO_CREATE_DOC), MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_CREATE_DOC);
        return NULL;
    }

    if (pFrame == NULL)
    {
        // The frame is made for a new document; nothing may delete the document meanwhile.
        BOOL bAutoDelete = pDocument->m_bAutoDelete;
        // If the frame fails and takes its views down, the document must survive, because the
        // error branch below deletes it itself.
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, NULL);
        // Restored before the result is looked at, so a document that stays has its old setting on
        // both paths.
        pDocument->m_bAutoDelete = bAutoDelete;
        if (pFrame == NULL)
        {
            AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_TO_CREATE_DOC), MB_ICONEXCLAMATION,
                          AFX_IDP_FAILED_TO_CREATE_DOC);
            // A document that was there before stays; a new one goes.
            if (bCreated)
                delete pDocument;
            return NULL;
        }
    }

    if (lpszPathName == NULL)
    {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        // With a reused document nothing is destroyed on failure; the frame stays open.
        if (!pDocument->OnNewDocument())
        {
            // The frame takes the new document with it.
            if (bCreated)
                pFrame->DestroyWindow();
            return NULL;
        }
    }
    else
    {
        BOOL bWasModified = pDocument->IsModified();
        // Cleared so that the flag shows afterwards whether the failed open touched the content.
        // If a modified document is still unmodified after the failure, its old TRUE is put back;
        // if the flag was set again, the content has changed.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName))
        {
            if (bCreated)
                pFrame->DestroyWindow();
            else if (!pDocument->IsModified())
                pDocument->SetModifiedFlag(bWasModified); // the old content is untouched
            else
            {
                // The old content is lost: start afresh.
                SetDefaultTitle(pDocument);
                pDocument->OnNewDocument();
            }
            return NULL;
        }
        // Set only after a successful open, so a failed one does not give the document the new
        // file's name.
        pDocument->SetPathName(lpszPathName);
    }

    CWinThread* pThread = AfxGetThread();
    // The first frame becomes the main window, before the views get their initial update; an
    // existing main window is not replaced.
    if (bCreated && pThread != NULL && pThread->m_pMainWnd == NULL)
        pThread->m_pMainWnd = pFrame;
    // Runs last, when the document has its content, so the views' first update finds it filled.
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}
