// Views in a frame: a scrolling view drawn in document coordinates, and a
// form view made from a dialog template with data exchange.
#include "FormView.h"
#include "ScrollView.h"
#include "Dc.h"
#include "DataExchange.h"
#include "GdiTestSupport.h"
#include "ModalAnswerer.h"
#include "WindowTestSupport.h"
#include "DocViewTestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
const COLORREF kMark = RGB(200, 0, 0);
const CRect kMarkRect(500, 400, 520, 420); // document coordinates

class CDvScrollView : public CScrollView
{
    DECLARE_DYNCREATE(CDvScrollView)
public:
    void OnInitialUpdate() override
    {
        SetScrollSizes(MM_TEXT, CSize(1000, 800), CSize(100, 80), CSize(10, 8));
        CScrollView::OnInitialUpdate();
    }
    void OnDraw(CDC* pDC) override { pDC->FillSolidRect(&kMarkRect, kMark); }
    // The protected scroll sizes, for the checks.
    CSize LineSize() const { return m_lineDev; }
    CSize PageSize() const { return m_pageDev; }
};
IMPLEMENT_DYNCREATE(CDvScrollView, CScrollView)

class CDvFormView : public CFormView
{
    DECLARE_DYNCREATE(CDvFormView)
public:
    CDvFormView() : CFormView(IDD_DVTEST_FORM) {}
    CString m_strCode = "IF2406";
    int m_nAutoRefresh = 1;
    void DoDataExchange(CDataExchange* pDX) override
    {
        CFormView::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_DVTEST_FORMEDIT, m_strCode);
        DDV_MaxChars(pDX, m_strCode, 8);
        DDX_Check(pDX, IDC_DVTEST_FORMCHECK, m_nAutoRefresh);
    }
};
IMPLEMENT_DYNCREATE(CDvFormView, CFormView)

// A document in a plain frame showing a view of the class.
class ViewFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    CWinApp* m_pApp = nullptr;
    CSingleDocTemplate* m_pTemplate = nullptr;
    CDocument* m_pDoc = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    CView* m_pView = nullptr;

    void SetUp() override
    {
        DocViewTest::ResetEvents();
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_pApp = new CWinApp("视图测试");
    }
    void TearDown() override
    {
        if (m_pDoc != nullptr)
        {
            m_pDoc->SetModifiedFlag(FALSE);
            m_pDoc->OnCloseDocument();
        }
        WindowTest::DrainMessages();
        delete m_pTemplate;
        delete m_pApp;
        m_scope.reset();
    }
    void Open(CRuntimeClass* pViewClass)
    {
        m_pTemplate =
            new CSingleDocTemplate(IDR_DVTEST_FRAME, RUNTIME_CLASS(CDvTestDoc), RUNTIME_CLASS(CFrameWnd), pViewClass);
        m_pDoc = m_pTemplate->OpenDocumentFile(NULL);
        ASSERT_NE(m_pDoc, nullptr);
        POSITION pos = m_pDoc->GetFirstViewPosition();
        m_pView = m_pDoc->GetNextView(pos);
        ASSERT_NE(m_pView, nullptr);
        m_pFrame = m_pView->GetParentFrame();
        ASSERT_NE(m_pFrame, nullptr);
        WindowTest::DrainMessages();
    }
    // The view's client area made a known size (the frame has no bars).
    void SizeView(int cx, int cy)
    {
        CRect rectWindow, rectClient, rectView, rectViewClient;
        m_pFrame->GetWindowRect(&rectWindow);
        m_pFrame->GetClientRect(&rectClient);
        m_pView->GetWindowRect(&rectView);
        m_pView->GetClientRect(&rectViewClient);
        // The view's own edges, and the frame's.
        int cxExtra = (rectWindow.Width() - rectClient.Width()) + (rectView.Width() - rectViewClient.Width());
        int cyExtra = (rectWindow.Height() - rectClient.Height()) + (rectView.Height() - rectViewClient.Height());
        // The bars the view shows now do not count.
        DWORD dwStyle = m_pView->GetStyle();
        if (dwStyle & WS_VSCROLL)
            cxExtra -= ::GetSystemMetrics(SM_CXVSCROLL);
        if (dwStyle & WS_HSCROLL)
            cyExtra -= ::GetSystemMetrics(SM_CYHSCROLL);
        m_pFrame->SetWindowPos(NULL, 0, 0, cx + cxExtra, cy + cyExtra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};
} // namespace

TEST_F(ViewFixture, ScrollViewShowsBarsOnlyWhileTheTotalDoesNotFit)
{
    Open(RUNTIME_CLASS(CDvScrollView));
    CDvScrollView* pView = static_cast<CDvScrollView*>(m_pView);
    EXPECT_EQ(pView->GetTotalSize(), CSize(1000, 800));
    EXPECT_EQ(pView->LineSize(), CSize(10, 8));
    EXPECT_EQ(pView->PageSize(), CSize(100, 80));

    SizeView(300, 200);
    DWORD dwStyle = pView->GetStyle();
    EXPECT_TRUE(dwStyle & WS_HSCROLL);
    EXPECT_TRUE(dwStyle & WS_VSCROLL);
    CRect rectClient;
    pView->GetClientRect(&rectClient);
    // The furthest position shows the end of the contents at the window's edge.
    EXPECT_EQ(pView->GetScrollLimit(SB_HORZ), 1000 - rectClient.Width());
    EXPECT_EQ(pView->GetScrollLimit(SB_VERT), 800 - rectClient.Height());

    // Big enough for all of it: no bars, back at the start.
    pView->ScrollToPosition(CPoint(100, 100));
    SizeView(1100, 900);
    dwStyle = pView->GetStyle();
    EXPECT_FALSE(dwStyle & WS_HSCROLL);
    EXPECT_FALSE(dwStyle & WS_VSCROLL);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));

    // Only too narrow: a horizontal bar only.
    SizeView(500, 860);
    dwStyle = pView->GetStyle();
    EXPECT_TRUE(dwStyle & WS_HSCROLL);
    EXPECT_FALSE(dwStyle & WS_VSCROLL);
}

TEST_F(ViewFixture, ScrollViewScrollsByLinesPagesAndToEnds)
{
    Open(RUNTIME_CLASS(CDvScrollView));
    CDvScrollView* pView = static_cast<CDvScrollView*>(m_pView);
    SizeView(300, 200);
    int nLimit = pView->GetScrollLimit(SB_VERT);
    struct Case
    {
        UINT nCode;
        int nExpected;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 8},      {SB_LINEDOWN, 16},        {SB_PAGEDOWN, 96}, {SB_LINEUP, 88}, {SB_BOTTOM, nLimit},
        {SB_LINEDOWN, nLimit}, {SB_PAGEUP, nLimit - 80}, {SB_TOP, 0},       {SB_LINEUP, 0},
    };
    for (const Case& c : cases)
    {
        pView->SendMessage(WM_VSCROLL, MAKEWPARAM(c.nCode, 0), 0);
        EXPECT_EQ(pView->GetScrollPosition().y, c.nExpected) << c.nCode;
        EXPECT_EQ(pView->GetScrollPos(SB_VERT), c.nExpected) << c.nCode;
    }
    pView->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(100, 0));

    // A position beyond the range stops at its end.
    pView->ScrollToPosition(CPoint(5000, 30));
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(pView->GetScrollLimit(SB_HORZ), 30));
}

TEST_F(ViewFixture, ScrollViewDrawsInDocumentCoordinates)
{
    Open(RUNTIME_CLASS(CDvScrollView));
    CDvScrollView* pView = static_cast<CDvScrollView*>(m_pView);
    SizeView(300, 200);
    pView->ScrollToPosition(CPoint(490, 390));
    ASSERT_EQ(pView->GetScrollPosition(), CPoint(490, 390));

    // Drawn into a bitmap as the view paints: the mark 10 pixels from the corner.
    CDibCanvas canvas(300, 200);
    pView->OnPrepareDC(&canvas.m_dc);
    pView->OnDraw(&canvas.m_dc);
    EXPECT_EQ(canvas.Pixel(15, 15), kMark);
    EXPECT_EQ(canvas.Pixel(9, 9), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(29, 29), kMark);
    EXPECT_EQ(canvas.Pixel(31, 31), RGB(255, 255, 255));
    CRect rectMark;
    EXPECT_EQ(canvas.CountNot(RGB(255, 255, 255), &rectMark), 400);
    EXPECT_EQ(rectMark, CRect(10, 10, 30, 30));
}

TEST_F(ViewFixture, ScrollViewMetricSizesBecomePixels)
{
    Open(RUNTIME_CLASS(CDvScrollView));
    CDvScrollView* pView = static_cast<CDvScrollView*>(m_pView);
    // 10 x 5 inches in hundredths of an inch.
    pView->SetScrollSizes(MM_LOENGLISH, CSize(1000, 500));
    int nMapMode;
    SIZE sizeTotal, sizePage, sizeLine;
    pView->GetDeviceScrollSizes(nMapMode, sizeTotal, sizePage, sizeLine);
    HDC hScreen = ::GetDC(NULL);
    int cxInch = ::GetDeviceCaps(hScreen, LOGPIXELSX);
    int cyInch = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(NULL, hScreen);
    EXPECT_EQ(nMapMode, MM_LOENGLISH);
    // The screen's metric mapping may round a pixel either way.
    EXPECT_NEAR(sizeTotal.cx, cxInch * 10, 1);
    EXPECT_NEAR(sizeTotal.cy, cyInch * 5, 1);
    // Default page and line: a tenth each time.
    EXPECT_EQ(sizePage.cx, sizeTotal.cx / 10);
    EXPECT_EQ(sizeLine.cy, sizeTotal.cy / 100);
    EXPECT_EQ(pView->GetTotalSize(), CSize(1000, 500));
}

TEST_F(ViewFixture, FormViewIsADialogThatExchangesData)
{
    Open(RUNTIME_CLASS(CDvFormView));
    CDvFormView* pView = static_cast<CDvFormView*>(m_pView);
    EXPECT_TRUE(pView->GetStyle() & WS_CHILD);
    EXPECT_EQ(pView->GetParent(), m_pFrame);
    EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(pView->GetDocument(), m_pDoc);
    EXPECT_EQ(m_pFrame->GetActiveView(), pView);

    // The first update put the members into the controls.
    EXPECT_EQ(WindowTest::WideText(::GetDlgItem(pView->m_hWnd, IDC_DVTEST_FORMEDIT)), L"IF2406");
    EXPECT_EQ(pView->IsDlgButtonChecked(IDC_DVTEST_FORMCHECK), 1u);

    // And back.
    pView->SetDlgItemText(IDC_DVTEST_FORMEDIT, "螺纹钢");
    pView->CheckDlgButton(IDC_DVTEST_FORMCHECK, 0);
    EXPECT_TRUE(pView->UpdateData(TRUE));
    EXPECT_EQ(pView->m_strCode, CString("螺纹钢"));
    EXPECT_EQ(pView->m_nAutoRefresh, 0);

    // A value that fails its check: the prompt, and the field to correct has the focus.
    pView->SetDlgItemText(IDC_DVTEST_FORMEDIT, "TOO LONG CODE");
    EXPECT_FALSE(pView->UpdateData(TRUE));
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(pView->m_hWnd, IDC_DVTEST_FORMEDIT));

    // The template's size is what there is to scroll over.
    CRect rectTemplate(0, 0, 200, 120);
    ::MapDialogRect(pView->m_hWnd, &rectTemplate);
    EXPECT_EQ(pView->GetTotalSize(), rectTemplate.Size());
}

TEST_F(ViewFixture, FormViewWithoutItsTemplateFailsTheFrame)
{
    class CMissingFormView : public CFormView
    {
    public:
        CMissingFormView() : CFormView(46098) {}
    };
    // Made by hand in a frame of its own: no template, no view, no window left over.
    CFrameWnd* pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->Create(NULL, "缺少模板", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CMissingFormView* pView = new CMissingFormView;
    // The view deletes itself when it cannot be made.
    EXPECT_FALSE(pView->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), pFrame, AFX_IDW_PANE_FIRST));
    EXPECT_EQ(pFrame->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
    pFrame->DestroyWindow();
    WindowTest::DrainMessages();
}
