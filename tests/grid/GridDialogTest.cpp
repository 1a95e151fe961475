// A grid in a dialog template of a resource-only library (the way the
// language libraries hold the program's dialogs), bound by DDX_Control.
#include "DataExchange.h"
#include "Dialog.h"
#include "GridTestIds.h"
#include "GridTestSupport.h"
#include "ResourceHandle.h"
#include "WinApp.h"

using namespace GridTest;

namespace
{
// The template creates the grid's window and DDX_Control then ties m_grid to it, so m_grid is a
// plain object without a window until CDialog::OnInitDialog has run. The label edit notifications
// are kept in arrival order for the test to read back.
class CGridDialog : public CDialog
{
public:
    CGridDialog() : CDialog(IDD_GRIDTEST_DIALOG) {}

    CRecordingGrid m_grid;
    std::vector<NotifyRecord> m_notifies;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_GRIDTEST_GRID, m_grid);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange and so attaches m_grid; the sizes and texts below need
        // that window and must come after it.
        CDialog::OnInitDialog();
        m_grid.SetRowCount(8);
        m_grid.SetColumnCount(4);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        m_grid.SetItemText(0, 1, "代码");
        m_grid.SetItemText(1, 1, "600000");
        // A cell without text, so the pixel read later near its corner shows this black
        // background.
        m_grid.SetItemBkColour(2, 2, RGB(0, 0, 0));
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Other notifications arrive here too, so the row and column are read after the code has
        // matched, and hdr alone before that.
        const NM_GRIDVIEW* pView = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (pView->hdr.code == (UINT)GVN_BEGINLABELEDIT || pView->hdr.code == (UINT)GVN_ENDLABELEDIT)
        {
            // The result 0 lets the edit begin, and TRUE ends the routing here.
            m_notifies.push_back({pView->hdr.code, pView->hdr.idFrom, pView->iRow, pView->iColumn});
            *pResult = 0;
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
};

class GridDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hLang = ::LoadLibraryW(L"GridTestLang.dll");
        ASSERT_NE((HMODULE)NULL, m_hLang);
        // Must precede the dialog's Create, which looks up its template through this handle.
        AfxSetResourceHandle(m_hLang);
    }
    void TearDown() override
    {
        // The handle is cleared and pending messages are handled while the library is still
        // loaded; freeing it comes last.
        AfxSetResourceHandle(NULL);
        WindowTest::DrainMessages();
        if (m_hLang != NULL)
            ::FreeLibrary(m_hLang);
    }
    HMODULE m_hLang = NULL;
};

TEST_F(GridDialogTest, TheTemplatesGridIsCreatedPaintedAndNotifies)
{
    // The class is the program module's, global: the library's template finds it.
    WNDCLASSW wc;
    // Built before the lookup: no window exists yet, but the class must be registered once a grid
    // object does.
    CGridDialog dlg;
    ASSERT_TRUE(::GetClassInfoW(AfxGetInstanceHandle(), L"MFCGridCtrl", &wc));
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    EXPECT_EQ((HBRUSH)(COLOR_3DFACE + 1), wc.hbrBackground);
    // Asking under the library's handle succeeds for a class registered with CS_GLOBALCLASS,
    // although another module registered it.
    EXPECT_TRUE(::GetClassInfoW(m_hLang, L"MFCGridCtrl", &wc));

    ASSERT_TRUE(dlg.Create(IDD_GRIDTEST_DIALOG));
    ASSERT_NE((HWND)NULL, dlg.m_grid.m_hWnd);
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_GRIDTEST_GRID), dlg.m_grid.m_hWnd);
    EXPECT_EQ(&dlg.m_grid, CWnd::FromHandlePermanent(dlg.m_grid.m_hWnd));
    EXPECT_EQ(8, dlg.m_grid.GetRowCount());

    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    EXPECT_TRUE(WindowTest::PumpUntil([&] { return dlg.m_grid.m_nDraws > 0; }));
    // Painted: the black cell reached the screen.
    CRect cell;
    ASSERT_TRUE(dlg.m_grid.GetCellRect(2, 2, &cell));
    HDC hDC = ::GetDC(dlg.m_grid.m_hWnd);
    // Four pixels inside the corner keeps clear of the cell's edge lines.
    COLORREF crShown = ::GetPixel(hDC, cell.left + 4, cell.top + 4);
    ::ReleaseDC(dlg.m_grid.m_hWnd, hDC);
    EXPECT_EQ(RGB(0, 0, 0), crShown);

    // Notifying: an edit started by typing and ended by Enter reaches the dialog.
    dlg.m_grid.SetFocus();
    dlg.m_grid.SetFocusCell(1, 1);
    // Compared whole, not by mask, so a grid that also claimed Tab would fail here.
    EXPECT_EQ((UINT)(DLGC_WANTARROWS | DLGC_WANTCHARS), (UINT)dlg.m_grid.SendMessage(WM_GETDLGCODE));
    ::SendMessageW(dlg.m_grid.m_hWnd, WM_CHAR, '6', 1);
    HWND hEditor = dlg.m_grid.GetInPlaceEditor();
    ASSERT_NE((HWND)NULL, hEditor);
    KeyDown(hEditor, VK_RETURN);
    // The typed character replaces the old "600000" instead of being added to it.
    EXPECT_EQ("6", Bytes(dlg.m_grid.GetItemText(1, 1)));
    ASSERT_EQ(2u, dlg.m_notifies.size());
    EXPECT_EQ((UINT)GVN_BEGINLABELEDIT, dlg.m_notifies[0].nCode);
    EXPECT_EQ((UINT)GVN_ENDLABELEDIT, dlg.m_notifies[1].nCode);
    EXPECT_EQ((UINT_PTR)IDC_GRIDTEST_GRID, dlg.m_notifies[1].nID);
    EXPECT_EQ(1, dlg.m_notifies[1].nRow);
    EXPECT_EQ(1, dlg.m_notifies[1].nCol);
    dlg.DestroyWindow();
    EXPECT_EQ(NULL, dlg.m_grid.m_hWnd);
}

TEST(GridClassTest, ADerivedGridRegistersAgainWithoutHarm)
{
    class CDerivedGrid : public CGridCtrl
    {
    public:
        CDerivedGrid() { RegisterWindowClass(); }
    };
    CGridCtrl first;
    CDerivedGrid second;
    // The base and derived constructors have run by now, so the class exists already and
    // registering again must still report success.
    EXPECT_TRUE(second.RegisterWindowClass());
    CGridHost host;
    ASSERT_TRUE(host.CreateHost());
    EXPECT_TRUE(second.Create(CRect(0, 0, 100, 100), &host, 5));
    wchar_t szClass[32] = {};
    ::GetClassNameW(second.m_hWnd, szClass, 32);
    EXPECT_STREQ(L"MFCGridCtrl", szClass);
    host.DestroyWindow();
}
} // namespace
