#pragma once
// What the split-window tests share: a stub pane (a view that paints its id
// and records its sizes, scrolls and initial updates, and fails its creation
// on request), a plain window class that can fail too, a recording fake of the
// shell service, and a fixture with an application (settings in a temporary
// folder), a shown frame and a document whose views the panes become.
#include "Dc.h"
#include "Document.h"
#include "FrameWnd.h"
#include "ModalAnswerer.h"
#include "SplitShellService.h"
#include "SplitterContainer.h"
#include "View.h"
#include "WinApp.h"
#include "TempFolder.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class CStubPane : public CView
{
    DECLARE_DYNCREATE(CStubPane)
public:
    CStubPane();
    virtual ~CStubPane();

    // Objects alive now; window creations let through before the failures
    // start; window creations still to fail (OnCreate answers -1).
    static int s_nLive;
    static int s_nPassCreates;
    static int s_nFailCreates;

    struct Scroll
    {
        UINT nMessage;
        UINT nCode;
        UINT nPos;
        int nBarPosBefore; // the shared scroll bar's position when the message came
    };
    int m_nInitialUpdates = 0;
    std::vector<CSize> m_sizes;
    std::vector<Scroll> m_scrolls;

    virtual void OnDraw(CDC* pDC) override;
    virtual void OnInitialUpdate() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void RecordScroll(UINT nMessage, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};

// A window that is no view: nobody deletes it but its creator.
class CStubPlainWnd : public CWnd
{
    DECLARE_DYNCREATE(CStubPlainWnd)
public:
    CStubPlainWnd() { s_nLive++; }
    virtual ~CStubPlainWnd() { s_nLive--; }
    static int s_nLive;
    static BOOL s_bFail;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override { return !s_bFail && CWnd::PreCreateWindow(cs); }
};

class CStubDoc : public CDocument
{
    DECLARE_DYNCREATE(CStubDoc)
};

// Page kind, page mode and pane test of the fixture; counts the questions.
class CFakeSplitShell : public CSplitShellService
{
public:
    int m_nPageKind = PAGE_KIND_ORDINARY;
    BOOL m_bPageMode = FALSE;
    int m_nKindCalls = 0;
    int m_nPageModeCalls = 0;
    int GetPageKind() override
    {
        m_nKindCalls++;
        return m_nPageKind;
    }
    BOOL IsPageMode() override
    {
        m_nPageModeCalls++;
        return m_bPageMode;
    }
    BOOL IsPaneView(CWnd* pWnd) override { return pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CStubPane)); }
};

class SplitFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<tempfolder::TempFolder> m_folder;
    CString m_strIni;
    CWinApp* m_pApp = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    CStubDoc* m_pDoc = nullptr;
    CCreateContext m_context;
    CFakeSplitShell m_shell;

    void SetUp() override;
    void TearDown() override;
    // Called before the frame goes: the test deletes its split windows here.
    virtual void DeleteWindows() {}

    // Sends a left-button drag at client points of the window (the pointer parked
    // on each point first); nKeys adds MK_SHIFT and the like.
    static void Drag(CWnd* pWnd, CPoint ptFrom, CPoint ptTo, UINT nKeys = 0);
    static void MouseMove(CWnd* pWnd, CPoint pt, UINT nKeys = 0);
    // The child's window rectangle in the parent's client coordinates.
    static CRect ChildRect(CWnd* pParent, CWnd* pChild);
    CView* ActiveView() const { return m_pFrame->GetActiveView(); }
};

// A memory DC over a 32-bit DIB section of the size.
class CDibCanvas
{
public:
    CDibCanvas(int cx, int cy);
    ~CDibCanvas();
    HDC GetDC() const { return m_hDC; }
    COLORREF Pixel(int x, int y) const;
    // Copies the window's client area in.
    void CopyFromWindow(HWND hWnd);
    std::vector<DWORD> Bits() const;

private:
    int m_cx;
    int m_cy;
    HDC m_hDC = NULL;
    HBITMAP m_hBitmap = NULL;
    HGDIOBJ m_hOld = NULL;
    DWORD* m_pBits = nullptr;
};

// The split windows with their drag state in view and their layouts counted.
class CTestSplitter : public CExSplitterWnd
{
public:
    int m_nLayouts = 0;
    void RecalcLayout() override
    {
        m_nLayouts++;
        CExSplitterWnd::RecalcLayout();
    }
    CRect Tracker() const { return m_rectTracker; }
    CRect Limit() const { return m_rectLimit; }
    int RowBar(int row) const { return RowBarStart(row); }
    int ColumnBar(int col) const { return ColumnBarStart(col); }
};

class CTestContainer : public CSplitterContainer
{
public:
    CExSplitterWnd* Slot(int i) const { return m_ppSplitters[i]; }
    int IdAt(int row, int col) const { return IdFromRowCol(row, col); }
};

// A split window of the fixture's frame (id 100, so the frame leaves its size alone).
class SplitWndFixture : public SplitFixture
{
protected:
    std::vector<CTestSplitter*> m_splits;
    CTestSplitter* Make(int nMaxRows, int nMaxCols, int cx, int cy,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SPLS_DYNAMIC_SPLIT);
    void DeleteWindows() override;
    // The ids of the current grid, row by row.
    static std::vector<int> Ids(CExSplitterWnd* pSplit);
    // The pane windows of the current grid, row by row.
    static std::vector<HWND> Panes(CExSplitterWnd* pSplit);
};
