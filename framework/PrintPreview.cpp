/*
 * Runs a view's print job as an on-screen preview. AfxPrintPreview prepares a CPrintInfo and hands
 * it to a CPrintPreviewWnd, which begins the job on the printer DC and stays open until
 * ClosePreview. Paging, the button bar, the status text and the drawing all go through
 * GetPageMetafile, which records pages in order, keeps them in m_pages and finds the end of a job
 * of unknown length. ClosePreview then works in a fixed order: OnEndPrinting, release of the DC,
 * destruction of the window and this object, the end procedure, and last the print information.
 */
#include "PrintPreview.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "TextConvert.h"
#include "View.h"
#include <algorithm>

namespace
{

// Also the gap between two pages side by side, so n pages use n + 1 margins across.
const int kPageMargin = 12; // pixels around the pages
const int kShadow = 4;

struct PreviewButton
{
    UINT nID;
    LPCTSTR lpszText; // GBK
};

// Array order is the order from left to right. The texts are GBK and are converted before they
// reach the wide window and text functions.
const PreviewButton kPreviewButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "打印(&P)..."}, {AFX_ID_PREVIEW_PREV, "上一页(&V)"}, {AFX_ID_PREVIEW_NEXT, "下一页(&N)"},
    {AFX_ID_PREVIEW_NUMPAGE, "双页(&T)"},  {AFX_ID_PREVIEW_CLOSE, "关闭(&C)"},
};

// Line nLine (0-based) of a "\n"-separated text.
CString TextLine(const CString& str, int nLine)
{
    int nStart = 0;
    for (int i = 0; i < nLine; ++i)
    {
        int nBreak = str.Find('\n', nStart);
        if (nBreak < 0)
            return CString();
        nStart = nBreak + 1;
    }
    int nEnd = str.Find('\n', nStart);
    return nEnd < 0 ? str.Mid(nStart) : str.Mid(nStart, nEnd - nStart);
}

} // namespace

// ---- The command --------------------------------------------------------------------------

BOOL AFXAPI AfxPrintPreview(CView* pView, AFX_PFN_END_PREVIEW pfnEnd, void* pContext)
{
    if (pView == NULL)
        return FALSE;
    // On the heap because the preview window outlives this call and takes it over.
    CPrintInfo* pInfo = new CPrintInfo;
    pInfo->m_bPreview = TRUE;
    // Taken before the preparation, so that a later difference shows the user has already seen a
    // message.
    const LONG nNoPrinterReports = AfxGetNoPrinterReportCount();
    BOOL bPrepared = pView->OnPreparePrinting(pInfo);
    if (bPrepared && pInfo->m_pPD->m_pd.hDC == NULL)
        bPrepared = AfxDoPreparePrinting(pView, pInfo);
    if (!bPrepared)
    {
        delete pInfo;
        // One box: a preparation that said there is no printer has said why.
        if (AfxGetNoPrinterReportCount() == nNoPrinterReports)
            AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_COMMAND_FAILURE), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CPrintPreviewWnd* pWnd = new CPrintPreviewWnd;
    if (!pWnd->Create(pView, pInfo, pfnEnd, pContext))
    {
        delete pWnd;
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_COMMAND_FAILURE), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---- CPrintPreviewWnd ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPrintPreviewWnd, CWnd)

BEGIN_MESSAGE_MAP(CPrintPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_MOUSEWHEEL()
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnPreviewNext)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPreviewPrev)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnPreviewNumPage)
END_MESSAGE_MAP()

CPrintPreviewWnd::CPrintPreviewWnd()
    : m_pPrintView(NULL), m_hWndView(NULL), m_pInfo(NULL), m_pfnEnd(NULL), m_pContext(NULL), m_nCurrentPage(1),
      m_nLastPage(0), m_bClosing(FALSE), m_hFont(NULL)
{
}

CPrintPreviewWnd::~CPrintPreviewWnd()
{
    for (HENHMETAFILE hPage : m_pages)
    {
        if (hPage != NULL)
            ::DeleteEnhMetaFile(hPage);
    }
    // Detached, not deleted: the CPrintInfo destructor deletes the DC. After ClosePreview m_pInfo
    // is already NULL and the delete below does nothing.
    m_dcPrinter.Detach();
    delete m_pInfo;
}

BOOL CPrintPreviewWnd::Create(CView* pView, CPrintInfo* pInfo, AFX_PFN_END_PREVIEW pfnEnd, void* pContext)
{
    // Stored before the checks, so the destructor frees it even when Create fails early.
    m_pInfo = pInfo;
    if (pView == NULL || pView->GetSafeHwnd() == NULL || pInfo == NULL || pInfo->m_pPD->m_pd.hDC == NULL)
        return FALSE;
    m_pPrintView = pView;
    // The handle is kept beside the pointer. Later code checks that the window still exists and
    // still maps to the same object before it uses the view.
    m_hWndView = pView->m_hWnd;
    m_pfnEnd = pfnEnd;
    m_pContext = pContext;
    pInfo->m_bPreview = TRUE;
    // DrawPages divides by this number, so zero must not get through.
    if (pInfo->m_nNumPreviewPages < 1 || pInfo->m_nNumPreviewPages > 2)
        pInfo->m_nNumPreviewPages = 1;

    // Over the view's top-level window, owned by it.
    CWnd* pOwner = pView->GetTopLevelParent();
    CRect rect;
    BOOL bMaximize = FALSE;
    // A hidden or minimized owner has no useful rectangle, so the work area is used instead.
    if (pOwner != NULL && pOwner->IsWindowVisible() && !pOwner->IsIconic())
    {
        pOwner->GetWindowRect(&rect);
        bMaximize = pOwner->IsZoomed();
    }
    else
    {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
    }
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                            ::LoadCursorW(NULL, MAKEINTRESOURCEW(32512) /* IDC_ARROW */));
    if (!CreateEx(0, lpszClass, "打印预览", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect.left, rect.top, rect.Width(),
                  rect.Height(), pOwner->GetSafeHwnd(), NULL))
        return FALSE;

    // A stock object, which needs no deletion.
    m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (const PreviewButton& button : kPreviewButtons)
    {
        // The size of 10 by 10 is a placeholder until LayoutBar places the controls.
        std::wstring strText = AfxGbkToWide(button.lpszText);
        HWND hButton =
            ::CreateWindowExW(0, L"BUTTON", strText.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10,
                              m_hWnd, reinterpret_cast<HMENU>((UINT_PTR)button.nID), ::GetModuleHandleW(NULL), NULL);
        if (hButton != NULL)
            ::SendMessageW(hButton, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    }
    HWND hStatus =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 10, 10, m_hWnd,
                          reinterpret_cast<HMENU>((UINT_PTR)AFX_ID_PREVIEW_STATUS), ::GetModuleHandleW(NULL), NULL);
    if (hStatus != NULL)
        ::SendMessageW(hStatus, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);

    // The job begins on the printer.
    m_dcPrinter.Attach(pInfo->m_pPD->m_pd.hDC);
    m_dcPrinter.m_bPrinting = TRUE;
    // Computed before OnBeginPrinting, so the view can use the page size there.
    pInfo->m_rectDraw.SetRect(0, 0, m_dcPrinter.GetDeviceCaps(HORZRES), m_dcPrinter.GetDeviceCaps(VERTRES));
    m_dcPrinter.DPtoLP(&pInfo->m_rectDraw);
    pView->OnBeginPrinting(&m_dcPrinter, pInfo);
    // Read after OnBeginPrinting because a view may set its page count there. Otherwise
    // m_nLastPage stays 0, unknown.
    if (pInfo->GetMaxPage() != 0xFFFF)
        m_nLastPage = pInfo->GetMaxPage();
    m_nCurrentPage = pInfo->GetMinPage();

    LayoutBar();
    // This looks one page ahead, so up to two pages are recorded before the window appears.
    UpdateBar();
    ShowWindow(bMaximize ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CPrintPreviewWnd::PostNcDestroy()
{
    // Runs at the end of the window's destruction, so no member may be touched after DestroyWindow
    // returns.
    delete this;
}

// ---- Pages --------------------------------------------------------------------------------

HENHMETAFILE CPrintPreviewWnd::GetPageMetafile(UINT nPage)
{
    if (m_pInfo == NULL || m_dcPrinter.GetSafeHdc() == NULL)
        return NULL;
    UINT nFirst = m_pInfo->GetMinPage();
    // While m_nLastPage is 0 there is no upper limit, and only recording can show where the job
    // ends.
    if (nPage < nFirst || (m_nLastPage != 0 && nPage > m_nLastPage))
        return NULL;
    size_t nIndex = nPage - nFirst;
    if (nIndex < m_pages.size())
        return m_pages[nIndex];
    // Pages already recorded can be shown without the view, but new ones need it alive.
    if (!::IsWindow(m_hWndView) || CWnd::FromHandlePermanent(m_hWndView) != m_pPrintView)
        return NULL;
    // In order, so the end of a job of unknown length is found.
    UINT nSavedPage = m_pInfo->m_nCurPage;
    // With page 1 recorded and page 4 wanted, pages 2, 3 and 4 are recorded in turn. If the view
    // declines page 3, the last page becomes 2 and the result is NULL.
    while (m_pages.size() <= nIndex)
    {
        UINT nNext = nFirst + (UINT)m_pages.size();
        HENHMETAFILE hPage = AfxRenderPrintPage(m_pPrintView, m_pInfo, &m_dcPrinter, nNext);
        if (hPage == NULL)
        {
            // The view ended the job before this page (0: it has none).
            m_nLastPage = nNext - 1;
            break;
        }
        m_pages.push_back(hPage);
    }
    // Recording moves m_nCurPage, and looking ahead must not change the page shown.
    m_pInfo->m_nCurPage = nSavedPage;
    // The handle stays owned by m_pages; callers must not delete it.
    return nIndex < m_pages.size() ? m_pages[nIndex] : NULL;
}

UINT CPrintPreviewWnd::GetPageCount()
{
    if (m_pInfo == NULL || m_nLastPage == 0)
        return 0;
    // Both ends count: pages 3 to 7 make 5.
    return m_nLastPage - m_pInfo->GetMinPage() + 1;
}

BOOL CPrintPreviewWnd::GotoPage(UINT nPage)
{
    // The page is fetched first, so a failed move leaves the current page and the bar as they
    // were.
    if (m_pInfo == NULL || GetPageMetafile(nPage) == NULL)
        return FALSE;
    m_nCurrentPage = nPage;
    m_pInfo->m_nCurPage = nPage;
    UpdateBar();
    Invalidate(FALSE);
    return TRUE;
}

BOOL CPrintPreviewWnd::NextPage()
{
    // Moves by one page in the two-page view as well: 1-2 is followed by 2-3.
    return GotoPage(m_nCurrentPage + 1);
}

BOOL CPrintPreviewWnd::PrevPage()
{
    // Also keeps the unsigned subtraction from wrapping when the first page is 0.
    if (m_pInfo == NULL || m_nCurrentPage <= m_pInfo->GetMinPage())
        return FALSE;
    return GotoPage(m_nCurrentPage - 1);
}

void CPrintPreviewWnd::SetNumPages(UINT nPages)
{
    if (m_pInfo == NULL)
        return;
    // Any value other than 2 selects one page.
    m_pInfo->m_nNumPreviewPages = nPages == 2 ? 2 : 1;
    CWnd* pButton = GetDlgItem(AFX_ID_PREVIEW_NUMPAGE);
    // The label names the mode that the next click switches to, not the current one.
    if (pButton != NULL)
        pButton->SetWindowText(m_pInfo->m_nNumPreviewPages == 2 ? "单页(&O)" : "双页(&T)");
    UpdateBar();
    Invalidate(FALSE);
}

CString CPrintPreviewWnd::GetStatusText()
{
    if (m_pInfo == NULL)
        return CString();
    CString str;
    // On the last page there is no neighbour, so the single-page text is used even in two-page
    // mode.
    BOOL bTwo = m_pInfo->m_nNumPreviewPages == 2 && GetPageMetafile(m_nCurrentPage + 1) != NULL;
    if (bTwo)
        str.Format(TextLine(m_pInfo->m_strPageDesc, 1), m_nCurrentPage, m_nCurrentPage + 1);
    else
        str.Format(TextLine(m_pInfo->m_strPageDesc, 0), m_nCurrentPage);
    // Asked after the look-ahead above, which may just have found the last page. Page 1 of 3 in
    // two-page mode gives "第 1-2 页 / 共 3 页".
    UINT nCount = GetPageCount();
    if (nCount != 0)
    {
        CString strCount;
        strCount.Format(" / 共 %u 页", nCount);
        str += strCount;
    }
    return str;
}

// ---- Bar ----------------------------------------------------------------------------------

int CPrintPreviewWnd::BarHeight() const
{
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hOld = ::SelectObject(hDC, m_hFont);
    TEXTMETRICW tm;
    ::GetTextMetricsW(hDC, &tm);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
    // A font 16 pixels high gives a bar of 34. LayoutBar takes off 8, leaving buttons of 26 with 4
    // pixels above and below.
    return tm.tmHeight + 18;
}

void CPrintPreviewWnd::LayoutBar()
{
    if (m_hWnd == NULL)
        return;
    int nBar = BarHeight();
    int nButtonHeight = nBar - 8;
    int x = 6;
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hOld = ::SelectObject(hDC, m_hFont);
    for (const PreviewButton& button : kPreviewButtons)
    {
        HWND hButton = ::GetDlgItem(m_hWnd, button.nID);
        // WM_SIZE can arrive while the window is being created, before there are any buttons.
        if (hButton == NULL)
            continue;
        std::wstring strText = AfxGbkToWide(button.lpszText);
        SIZE size = {0, 0};
        ::GetTextExtentPoint32W(hDC, strText.c_str(), (int)strText.size(), &size);
        // A text 70 pixels wide gives a button of 90, and one of 40 gives the minimum of 64.
        int nWidth = std::max<int>(size.cx + 20, 64);
        ::SetWindowPos(hButton, NULL, x, 4, nWidth, nButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        x += nWidth + 6;
    }
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
    CRect rectClient;
    GetClientRect(&rectClient);
    HWND hStatus = ::GetDlgItem(m_hWnd, AFX_ID_PREVIEW_STATUS);
    // The status takes the rest of the row, with a gap of 10 pixels on the left and 6 on the
    // right, and is kept at least 10 wide in a narrow window.
    if (hStatus != NULL)
        ::SetWindowPos(hStatus, NULL, x + 10, 4, std::max<int>(rectClient.right - x - 16, 10), nButtonHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPrintPreviewWnd::UpdateBar()
{
    if (m_hWnd == NULL || m_pInfo == NULL)
        return;
    CWnd* pPrev = GetDlgItem(AFX_ID_PREVIEW_PREV);
    if (pPrev != NULL)
        pPrev->EnableWindow(m_nCurrentPage > m_pInfo->GetMinPage());
    CWnd* pNext = GetDlgItem(AFX_ID_PREVIEW_NEXT);
    // Fetching the next page may record it, and this is how the end of a job of unknown length is
    // noticed. The status text comes afterwards and so shows the total at once.
    if (pNext != NULL)
        pNext->EnableWindow(GetPageMetafile(m_nCurrentPage + 1) != NULL);
    CWnd* pStatus = GetDlgItem(AFX_ID_PREVIEW_STATUS);
    if (pStatus != NULL)
        pStatus->SetWindowText(GetStatusText());
}

// ---- Drawing ------------------------------------------------------------------------------

void CPrintPreviewWnd::DrawPages(CDC* pDC, const CRect& rectArea)
{
    pDC->FillSolidRect(&rectArea, ::GetSysColor(COLOR_APPWORKSPACE));
    UINT nPages = m_pInfo != NULL ? m_pInfo->m_nNumPreviewPages : 1;
    // An area 1000 wide gives (1000 - 36) / 2 = 482 per column for two pages, or 976 for one.
    int nColumnWidth = (rectArea.Width() - kPageMargin * (int)(nPages + 1)) / (int)nPages;
    int nColumnHeight = rectArea.Height() - 2 * kPageMargin;
    if (nColumnWidth <= 0 || nColumnHeight <= 0)
        return;
    for (UINT k = 0; k < nPages; ++k)
    {
        HENHMETAFILE hPage = GetPageMetafile(m_nCurrentPage + k);
        // With no second page its column stays empty, and the first page keeps its place on the
        // left.
        if (hPage == NULL)
            break;
        ENHMETAHEADER header;
        if (::GetEnhMetaFileHeader(hPage, sizeof(header), &header) == 0)
            continue;
        // The frame is in hundredths of a millimetre, but only its ratio to the column matters
        // here.
        double fWidth = header.rclFrame.right - header.rclFrame.left;
        double fHeight = header.rclFrame.bottom - header.rclFrame.top;
        if (fWidth <= 0 || fHeight <= 0)
            continue;
        // The smaller ratio keeps the whole page visible. A frame of 20000 by 30000 in a column of
        // 482 by 700 is limited by its height and becomes about 466 by 700.
        double fScale = std::min(nColumnWidth / fWidth, nColumnHeight / fHeight);
        int nWidth = (int)(fWidth * fScale), nHeight = (int)(fHeight * fScale);
        // With columns of 482 the second starts at 12 + 494 = 506; the last term centres the page
        // within its column.
        int x = rectArea.left + kPageMargin + (int)k * (nColumnWidth + kPageMargin) + (nColumnWidth - nWidth) / 2;
        int y = rectArea.top + kPageMargin + (nColumnHeight - nHeight) / 2;
        CRect rectPage(x, y, x + nWidth, y + nHeight);
        pDC->FillSolidRect(x + kShadow, y + kShadow, nWidth, nHeight, RGB(64, 64, 64));
        pDC->FillSolidRect(&rectPage, RGB(255, 255, 255));
        pDC->Draw3dRect(&rectPage, RGB(0, 0, 0), RGB(0, 0, 0));
        // The clip keeps drawing outside the page off the background. It must be undone after each
        // page, or the first page's clip would hide the second.
        int nSaved = pDC->SaveDC();
        pDC->IntersectClipRect(&rectPage);
        ::PlayEnhMetaFile(pDC->GetSafeHdc(), hPage, &rectPage);
        pDC->RestoreDC(nSaved);
    }
}

void CPrintPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rectClient;
    GetClientRect(&rectClient);
    int nBar = BarHeight();
    dc.FillSolidRect(0, 0, rectClient.Width(), nBar, ::GetSysColor(COLOR_BTNFACE));
    CRect rectArea(0, nBar, rectClient.right, rectClient.bottom);
    // The window may be too low to leave any room below the bar.
    if (rectArea.IsRectEmpty())
        return;
    // Drawn aside and copied at once: no flicker while paging.
    CDC dcMemory;
    CBitmap bitmap;
    if (dcMemory.CreateCompatibleDC(&dc) && bitmap.CreateCompatibleBitmap(&dc, rectArea.Width(), rectArea.Height()))
    {
        CBitmap* pOld = dcMemory.SelectObject(&bitmap);
        // Shifts the coordinates so that DrawPages can use window positions: with a bar of 34, y =
        // 34 lands on row 0 of the bitmap.
        dcMemory.SetWindowOrg(rectArea.left, rectArea.top);
        DrawPages(&dcMemory, rectArea);
        // BitBlt reads its source in logical coordinates, so the origin goes back before copying
        // from 0, 0.
        dcMemory.SetWindowOrg(0, 0);
        dc.BitBlt(rectArea.left, rectArea.top, rectArea.Width(), rectArea.Height(), &dcMemory, 0, 0, SRCCOPY);
        // The bitmap is destroyed before the memory DC and must not be selected in it by then.
        dcMemory.SelectObject(pOld);
    }
    else
    {
        // Without the memory bitmap the pages are drawn straight to the window.
        DrawPages(&dc, rectArea);
    }
}

BOOL CPrintPreviewWnd::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area itself; erasing first would only flicker.
    return TRUE;
}

void CPrintPreviewWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    LayoutBar();
    // Pages are scaled to the area, so a new size means drawing everything again.
    Invalidate(FALSE);
}

BOOL CPrintPreviewWnd::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Only the sign counts: one message moves one page, however large the turn.
    if (zDelta < 0)
        NextPage();
    else if (zDelta > 0)
        PrevPage();
    return TRUE;
}

BOOL CPrintPreviewWnd::PreTranslateMessage(MSG* pMsg)
{
    // Keys go to the focused child, such as a button, so they are caught here before they are
    // dispatched.
    if (pMsg->message == WM_KEYDOWN && m_hWnd != NULL && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        switch (pMsg->wParam)
        {
        case VK_NEXT:
        case VK_DOWN:
        case VK_RIGHT:
            NextPage();
            return TRUE;
        case VK_PRIOR:
        case VK_UP:
        case VK_LEFT:
            PrevPage();
            return TRUE;
        case VK_HOME:
            if (m_pInfo != NULL)
                GotoPage(m_pInfo->GetMinPage());
            return TRUE;
        case VK_END:
            // Steps until a page is refused, recording the missing ones on the way, which also
            // finds the end of a job of unknown length.
            while (NextPage())
            {
            }
            return TRUE;
        case VK_ESCAPE:
            // This deletes the object, so the handler must return without touching a member.
            ClosePreview();
            return TRUE;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- Commands and end ---------------------------------------------------------------------

void CPrintPreviewWnd::OnPreviewNext()
{
    NextPage();
}

void CPrintPreviewWnd::OnPreviewPrev()
{
    PrevPage();
}

void CPrintPreviewWnd::OnPreviewNumPage()
{
    if (m_pInfo != NULL)
        SetNumPages(m_pInfo->m_nNumPreviewPages == 2 ? 1 : 2);
}

void CPrintPreviewWnd::OnPreviewClose()
{
    ClosePreview();
}

void CPrintPreviewWnd::OnClose()
{
    ClosePreview();
}

void CPrintPreviewWnd::OnPreviewPrint()
{
    PrintFromPreview();
}

void CPrintPreviewWnd::PrintFromPreview()
{
    // Kept in a local because this object may be gone when the print call returns; after that only
    // the pointer value is compared.
    HWND hWnd = m_hWnd;
    // The print runs as a new job with its own CPrintInfo and does not reuse the recorded pages.
    // Its result is ignored, so the preview closes even after a cancelled dialog.
    if (::IsWindow(m_hWndView) && CWnd::FromHandlePermanent(m_hWndView) == m_pPrintView)
        AfxPrintView(m_pPrintView, FALSE);
    // The print dialog may have let the preview go meanwhile.
    if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
        ClosePreview();
}

void CPrintPreviewWnd::ClosePreview()
{
    // The steps below can send messages that lead back here; the flag makes a second call do
    // nothing.
    if (m_bClosing || m_hWnd == NULL)
        return;
    m_bClosing = TRUE;
    CView* pView = m_pPrintView;
    BOOL bViewAlive = ::IsWindow(m_hWndView) && CWnd::FromHandlePermanent(m_hWndView) == pView;
    // Copied to locals because DestroyWindow deletes the object that holds them.
    AFX_PFN_END_PREVIEW pfnEnd = m_pfnEnd;
    void* pContext = m_pContext;
    CPrintInfo* pInfo = m_pInfo;
    // From here on GetPageMetafile returns NULL, so a late repaint records nothing, and the
    // destructor does not delete the information still needed below.
    m_pInfo = NULL;
    // Must come before the Detach, as the view still receives the printer DC.
    if (bViewAlive && pInfo != NULL)
        pView->OnEndPrinting(&m_dcPrinter, pInfo);
    m_dcPrinter.Detach();
    // The owner gets the activation back before this window goes.
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner != NULL && ::IsWindowVisible(hWndOwner))
        ::SetActiveWindow(hWndOwner);
    DestroyWindow(); // deletes this
    // The procedure gets NULL for a view that is already gone.
    if (pfnEnd != NULL)
        pfnEnd(bViewAlive ? pView : NULL, pInfo, pContext);
    // Last, because the end procedure still receives it; its destructor also deletes the printer
    // DC.
    delete pInfo;
}
