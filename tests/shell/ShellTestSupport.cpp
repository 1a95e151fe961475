/*
 * Runs split windows on a real frame with stub panes that record what reaches them, and reads
 * drawing back from a memory bitmap. SetUp creates the message-box recorder's scope, the folder,
 * the application, the document and the frame in that order, and m_context ties the pane class to
 * the document. TearDown first lets the derived fixture delete its split windows through
 * DeleteWindows, then removes frame, document and application. The pane counters are static and
 * shared by all tests, so SetUp resets them.
 */
#include "ShellTestSupport.h"
#include "ScrollBar.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"
#include <stdlib.h>

int CStubPane::s_nLive = 0;
int CStubPane::s_nPassCreates = 0;
int CStubPane::s_nFailCreates = 0;
int CStubPlainWnd::s_nLive = 0;
BOOL CStubPlainWnd::s_bFail = FALSE;

// Runtime creation is needed because the panes are made from the class named in m_context, not by
// a direct new.
IMPLEMENT_DYNCREATE(CStubPane, CView)
IMPLEMENT_DYNCREATE(CStubPlainWnd, CWnd)
IMPLEMENT_DYNCREATE(CStubDoc, CDocument)

// clang-format off
BEGIN_MESSAGE_MAP(CStubPane, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()
// clang-format on

CStubPane::CStubPane()
{
    s_nLive++;
}

CStubPane::~CStubPane()
{
    s_nLive--;
}

int CStubPane::OnCreate(LPCREATESTRUCT lpcs)
{
    // Passes are used up before failures. With 2 passes and 1 failure set, creations one and two
    // succeed, the third fails and the fourth succeeds again.
    if (s_nPassCreates > 0)
        s_nPassCreates--;
    else if (s_nFailCreates > 0)
    {
        s_nFailCreates--;
        // Answering WM_CREATE with -1 makes Windows destroy the window and the create call return
        // NULL.
        return -1;
    }
    return CView::OnCreate(lpcs);
}

void CStubPane::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    m_sizes.push_back(CSize(cx, cy));
}

void CStubPane::OnInitialUpdate()
{
    // The base is not called, so its initial OnUpdate does not happen.
    m_nInitialUpdates++;
}

void CStubPane::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    CString strId;
    strId.Format("%d", GetDlgCtrlID());
    pDC->TextOut(2, 2, strId);
}

void CStubPane::RecordScroll(UINT nMessage, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // GetSafeHwnd accepts a null pointer, so a message without a scroll bar control is recorded
    // with position -1 and moves nothing.
    HWND hBar = pScrollBar->GetSafeHwnd();
    // The position is read before the bar moves on by 7. From 10, the first pane records 10 and
    // leaves 17; a second pane given the same message records 17 unless the bar was put back in
    // between.
    int nBefore = hBar != NULL ? ::GetScrollPos(hBar, SB_CTL) : -1;
    m_scrolls.push_back(Scroll{nMessage, nSBCode, nPos, nBefore});
    // Scrolling moves the shared bar on, as a pane that follows it would.
    if (hBar != NULL)
        ::SetScrollPos(hBar, SB_CTL, nBefore + 7, FALSE);
}

void CStubPane::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    RecordScroll(WM_HSCROLL, nSBCode, nPos, pScrollBar);
}

void CStubPane::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    RecordScroll(WM_VSCROLL, nSBCode, nPos, pScrollBar);
}

void SplitFixture::SetUp()
{
    CStubPane::s_nLive = 0;
    CStubPane::s_nPassCreates = 0;
    CStubPane::s_nFailCreates = 0;
    CStubPlainWnd::s_nLive = 0;
    CStubPlainWnd::s_bFail = FALSE;
    // In place before the application and windows exist, so that a box raised while they are built
    // is recorded too.
    m_scope.reset(new CModalAnswerScope(&m_recorder));
    m_folder.reset(new tempfolder::TempFolder(L"ShellTest"));
    ASSERT_TRUE(m_folder->IsValid());
    m_strIni = CString(AfxWideToGbk((m_folder->Wide() + L"\\Quovex.ini").c_str()).c_str());
    m_pApp = new CWinApp("分割窗口测试");
    // The old name is freed and replaced by a heap copy, so the pointer stays one that free can
    // release.
    free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
    m_pApp->m_pszProfileName = _strdup(m_strIni);
    GpSplitShellService = &m_shell;

    m_pDoc = new CStubDoc;
    m_pDoc->m_bAutoDelete = FALSE; // the test deletes it, after its last pane
    m_context.m_pNewViewClass = RUNTIME_CLASS(CStubPane);
    m_context.m_pCurrentDoc = m_pDoc;
    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(NULL, "分割测试", WS_OVERLAPPEDWINDOW, CRect(0, 0, 720, 600)));
    m_pFrame->ShowWindow(SW_SHOWNORMAL);
    m_pFrame->UpdateWindow();
    WindowTest::DrainMessages();
}

void SplitFixture::TearDown()
{
    // Windows go before the document, because a view detaches itself from its document when it is
    // destroyed.
    DeleteWindows();
    if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
        m_pFrame->DestroyWindow();
    WindowTest::DrainMessages();
    delete m_pDoc;
    GpSplitShellService = NULL;
    delete m_pApp;
    m_pApp = nullptr;
    // Any box still recorded fails the test, so a test that expects one must remove it from
    // m_boxes first.
    for (const auto& box : m_recorder.m_boxes)
        ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)box.m_strText;
    m_scope.reset();
    m_folder.reset();
}

void SplitFixture::MouseMove(CWnd* pWnd, CPoint pt, UINT nKeys)
{
    // The real pointer is moved as well as the message sent, so code that asks for the cursor
    // position sees the same point.
    CPoint ptScreen = pt;
    pWnd->ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    pWnd->SendMessage(WM_MOUSEMOVE, nKeys, MAKELPARAM(pt.x, pt.y));
}

void SplitFixture::Drag(CWnd* pWnd, CPoint ptFrom, CPoint ptTo, UINT nKeys)
{
    CPoint ptScreen = ptFrom;
    pWnd->ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    // Sent, not posted: the whole drag has been handled when Drag returns. The button-up carries
    // no MK_LBUTTON, as in real input.
    pWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | nKeys, MAKELPARAM(ptFrom.x, ptFrom.y));
    MouseMove(pWnd, ptTo, MK_LBUTTON | nKeys);
    pWnd->SendMessage(WM_LBUTTONUP, nKeys, MAKELPARAM(ptTo.x, ptTo.y));
}

CRect SplitFixture::ChildRect(CWnd* pParent, CWnd* pChild)
{
    CRect rect;
    pChild->GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    return rect;
}

CDibCanvas::CDibCanvas(int cx, int cy) : m_cx(cx), m_cy(cy)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // With the top row first, pixel (x, y) is at index y * cx + x.
    info.bmiHeader.biHeight = -cy; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hDC = ::CreateCompatibleDC(NULL);
    m_hBitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pBits, NULL, 0);
    m_pBits = static_cast<DWORD*>(pBits);
    // Kept for the destructor, since a bitmap cannot be deleted while it is selected into a DC.
    m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    ::PatBlt(m_hDC, 0, 0, cx, cy, WHITENESS);
}

CDibCanvas::~CDibCanvas()
{
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteObject(m_hBitmap);
    ::DeleteDC(m_hDC);
}

COLORREF CDibCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy)
        return CLR_INVALID;
    ::GdiFlush();
    // GDI may batch drawing, hence the flush before memory is read. The DIB holds red in the high
    // colour byte and COLORREF in the low one: 0x00FF0000 becomes RGB(255, 0, 0).
    DWORD dw = m_pBits[y * m_cx + x];
    return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
}

void CDibCanvas::CopyFromWindow(HWND hWnd)
{
    HDC hWindowDC = ::GetDC(hWnd);
    ::BitBlt(m_hDC, 0, 0, m_cx, m_cy, hWindowDC, 0, 0, SRCCOPY);
    ::ReleaseDC(hWnd, hWindowDC);
}

std::vector<DWORD> CDibCanvas::Bits() const
{
    ::GdiFlush();
    // A copy, so later drawing does not alter it. It keeps the unused top byte that Pixel drops.
    return std::vector<DWORD>(m_pBits, m_pBits + m_cx * m_cy);
}

CTestSplitter* SplitWndFixture::Make(int nMaxRows, int nMaxCols, int cx, int cy, DWORD dwStyle)
{
    CTestSplitter* pSplit = new CTestSplitter;
    // Listed before creation, so a splitter whose creation fails is still deleted by
    // DeleteWindows.
    m_splits.push_back(pSplit);
    if (!pSplit->CreateWithPane(m_pFrame, nMaxRows, nMaxCols, 1, 1, &m_context, TRUE, dwStyle, 100))
        return nullptr;
    pSplit->MoveWindow(0, 0, cx, cy);
    return pSplit;
}

void SplitWndFixture::DeleteWindows()
{
    for (CTestSplitter* pSplit : m_splits)
        delete pSplit;
    m_splits.clear();
}

std::vector<int> SplitWndFixture::Ids(CExSplitterWnd* pSplit)
{
    // A grid of 2 by 2 gives (0,0), (0,1), (1,0), (1,1).
    std::vector<int> ids;
    for (int r = 0; r < pSplit->GetRowCount(); r++)
    {
        for (int c = 0; c < pSplit->GetColumnCount(); c++)
            ids.push_back(pSplit->IdFromRowCol(r, c));
    }
    return ids;
}

std::vector<HWND> SplitWndFixture::Panes(CExSplitterWnd* pSplit)
{
    std::vector<HWND> panes;
    for (int r = 0; r < pSplit->GetRowCount(); r++)
    {
        for (int c = 0; c < pSplit->GetColumnCount(); c++)
            panes.push_back(pSplit->GetPane(r, c)->GetSafeHwnd());
    }
    return panes;
}
