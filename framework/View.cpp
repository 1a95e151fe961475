/*
 * Ties a child window to a document and a frame. OnCreate joins the document named in the creation
 * context; from then on commands the view leaves unhandled go to that document, and OnUpdate
 * answers its changes by repainting. Teardown runs in a fixed order: OnDestroy stops being the
 * frame's active view, PostNcDestroy deletes the object, and the destructor leaves the document.
 */
#include "View.h"
#include "Dc.h"
#include "Document.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "PrintInfo.h"
#include "PrintPreview.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(NULL) {}

CView::~CView()
{
    if (m_pDocument != NULL)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class already chosen by a derived view is kept.
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetStandardWndClass(afxFrameOrViewClass);
    if (cs.style & WS_BORDER)
    {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return cs.lpszClass != NULL;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The document to join comes with the creation context.
    CCreateContext* pContext = lpcs != NULL ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : NULL;
    // Without a context or a document in it the view is still created, so other methods test
    // m_pDocument for NULL.
    if (pContext != NULL && pContext->m_pCurrentDoc != NULL)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetParentFrame();
    // The frame must let go of the pointer now, as PostNcDestroy is about to delete this object.
    if (pFrame != NULL && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(NULL);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // No member may be touched after this, and the view must have been made with new.
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument != NULL && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    return AfxDoPreparePrinting(this, pInfo);
}

void CView::OnFilePrint()
{
    // One handler for both commands: the message being handled tells them apart.
    const MSG* pMsg = GetCurrentMessage();
    BOOL bDirect = pMsg != NULL && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT;
    AfxPrintView(this, bDirect);
}

void CView::OnFilePrintPreview()
{
    AfxPrintPreview(this);
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    // A click makes the view the frame's active view.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != NULL)
    {
        CView* pActive = pFrame->GetActiveView();
        HWND hWndFocus = ::GetFocus();
        // The view can already be active while the focus is elsewhere, say in a tool bar's edit
        // box; it then takes the focus back directly. Focus in a child of the view counts as its
        // own.
        if (pActive == this && m_hWnd != hWndFocus && !::IsChild(m_hWnd, hWndFocus))
            OnActivateView(TRUE, this, this);
        else
            pFrame->SetActiveView(this);
    }
    return nResult;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

BOOL CView::IsSelected(const CObject*) const
{
    return FALSE;
}

void CView::OnInitialUpdate()
{
    // The NULL sender never equals this, so the default OnUpdate repaints.
    OnUpdate(NULL, 0, NULL);
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    // A view that passes itself as pSender is not repainted; with NULL no view is left out.
    if (pSender != this && m_hWnd != NULL)
        Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    if (!bActivate || m_hWnd == NULL)
        return;
    // Take the focus only while our top-level window is the active one.
    HWND hWndTop = m_hWnd;
    for (HWND hWndParent; (hWndParent = ::GetParent(hWndTop)) != NULL;)
        hWndTop = hWndParent;
    // SetFocus in an inactive top-level window would activate it and pull the user away from
    // another one.
    if (::GetActiveWindow() == hWndTop)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
