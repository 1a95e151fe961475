#pragma once
// CView: a child window that shows (part of) a document. It lives in a
// frame, joins its document when it is created with a creation context, and
// paints through OnPaint -> OnPrepareDC -> OnDraw. Commands it does not
// handle go on to its document. Views are made on the heap (usually by the
// frame from a run-time class) and delete themselves when their window goes.
//
// The printing virtuals are here for the print path to call; a view that
// prints overrides them.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "CreateContext.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;

// Sent to every view (and descendant) of a new frame once it has its document:
// the view runs OnInitialUpdate.
#define WM_INITIALUPDATE 0x0364

// The style of a frame's view.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class FWAPI CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
protected:
    CView();

public:
    // Leaves its document.
    virtual ~CView();

    CDocument* GetDocument() const { return m_pDocument; }

    // ---- Overridables ------------------------------------------------------------------------
    virtual BOOL IsSelected(const CObject* pDocItem) const;
    // Once, after the view joined its document in a new frame; the default calls OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed (UpdateAllViews); the default repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    // Before OnDraw or OnPrint: map mode, origins. pInfo NULL on the screen.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL);
    // The frame made this view the active one (or another one): the default
    // gives the view the focus when its top-level window is active.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // The view's frame is (de)activated (WM_ACTIVATE of the frame).
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    // ---- Printing (the print path calls these) -----------------------------------------------
    // FALSE cancels the print job; the default TRUE.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The default draws the page with OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // What OnPreparePrinting calls: the print dialog, or for a direct print
    // and the preview the printer chosen last (else the default one). FALSE
    // when the user cancelled or there is no printer (after the message).
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // The print commands, for a view's map:
    //     ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    //     ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    //     ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
    // OnFilePrint prints without the dialog when the command being handled is
    // ID_FILE_PRINT_DIRECT.
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

    // ---- Framework ---------------------------------------------------------------------------
    // The view's window class, a client edge in place of WS_BORDER.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The view's map first, then the document's.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Deletes the object (views are made on the heap).
    virtual void PostNcDestroy() override;

protected:
    CDocument* m_pDocument;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);

    friend class CDocument;
    DECLARE_MESSAGE_MAP()
};
