#pragma once
// The print preview: a window of our own that shows the pages of a view's
// print job, each recorded into an enhanced metafile against the printer
// DC (PrintInfo.h) and played scaled into a white page.
//
// AfxPrintPreview runs the job's preparation as a preview (the printer
// chosen last, else the default one) and opens the window over the view's
// top-level window; it fails with AFX_IDP_COMMAND_FAILURE ("命令失败。")
// when the job cannot start (after the AFX_IDP_NO_PRINTER message when
// there is no printer).
//
// The window: a button row (打印, 上一页, 下一页, 单页/双页, 关闭) and the
// page status, pages below; Page Down / Page Up / arrows / mouse wheel move
// between pages, Home and End to the first and last, Escape closes. Pages
// are recorded when first shown; a job of unknown length ends at the first
// page its view declines (m_bContinuePrinting). Closing runs the view's
// OnEndPrinting, destroys the window and then calls the end procedure given
// to AfxPrintPreview (where a view gives its frame back, or destroys it).
// "打印" prints the job through the print dialog (AfxPrintView) and closes.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "Dc.h"
#include "PrintInfo.h"
#include <vector>

class CView;

#ifndef AFX_ID_PREVIEW_CLOSE
#define AFX_ID_PREVIEW_CLOSE   0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT    0xE302
#define AFX_ID_PREVIEW_PREV    0xE303
#define AFX_ID_PREVIEW_PRINT   0xE304
#endif
#define AFX_ID_PREVIEW_STATUS 0xE310

// Called after the preview window is gone; pInfo is deleted right after.
typedef void (*AFX_PFN_END_PREVIEW)(CView* pView, CPrintInfo* pInfo, void* pContext);

// The print preview command of a view (ID_FILE_PRINT_PREVIEW). FALSE when
// the preview could not start.
FWAPI BOOL AFXAPI AfxPrintPreview(CView* pView, AFX_PFN_END_PREVIEW pfnEnd = NULL, void* pContext = NULL);

class FWAPI CPrintPreviewWnd : public CWnd
{
    DECLARE_DYNAMIC(CPrintPreviewWnd)
public:
    CPrintPreviewWnd();
    virtual ~CPrintPreviewWnd();

    // pInfo is prepared (its dialog holds the printer DC) and belongs to the
    // window from now on, also when Create fails. The object must be made
    // with new: it deletes itself when its window goes.
    BOOL Create(CView* pView, CPrintInfo* pInfo, AFX_PFN_END_PREVIEW pfnEnd, void* pContext);

    CView* GetPrintView() const { return m_pPrintView; }
    CPrintInfo* GetPrintInfo() const { return m_pInfo; }
    // The first page shown.
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    // The pages of the job when known (all recorded or a last page set), else 0.
    UINT GetPageCount();
    // The page's metafile (recorded on first use); NULL past the last page.
    HENHMETAFILE GetPageMetafile(UINT nPage);
    BOOL GotoPage(UINT nPage);
    BOOL NextPage();
    BOOL PrevPage();
    // 1 or 2 pages side by side.
    void SetNumPages(UINT nPages);
    // The status text ("第 1 页 / 共 3 页").
    CString GetStatusText();
    void ClosePreview();
    void PrintFromPreview();

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CView* m_pPrintView;
    HWND m_hWndView;
    CPrintInfo* m_pInfo;
    AFX_PFN_END_PREVIEW m_pfnEnd;
    void* m_pContext;
    CDC m_dcPrinter;
    std::vector<HENHMETAFILE> m_pages; // index: page - first page
    UINT m_nCurrentPage;
    UINT m_nLastPage; // 0 until known
    BOOL m_bClosing;
    HFONT m_hFont;

    virtual void PostNcDestroy() override;
    void LayoutBar();
    void UpdateBar();
    int BarHeight() const;
    void DrawPages(CDC* pDC, const CRect& rectArea);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnPreviewClose();
    afx_msg void OnPreviewNext();
    afx_msg void OnPreviewPrev();
    afx_msg void OnPreviewPrint();
    afx_msg void OnPreviewNumPage();

    DECLARE_MESSAGE_MAP()
};
