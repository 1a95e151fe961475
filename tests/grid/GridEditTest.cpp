// In-place editing: clicks and typing open the editor, Enter and focus loss
// store, Esc keeps; read-only cells and grids refuse; a derived grid's drop
// list; an open editor while the grid changes under it.
#include "GridTestSupport.h"
#include "InPlaceList.h"
#include "StringArray.h"

using namespace GridTest;

namespace
{
// Tells the plain editor ("Edit") from the drop list ("ComboBox"); a name longer than 63
// characters would come back cut.
std::wstring WindowClass(HWND hWnd)
{
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    return szClass;
}

// Each test starts with a 6 x 4 grid whose first row and column are fixed and whose cell (2, 1)
// holds a text. The cell lies outside the fixed part, so it can be edited.
class GridEditTest : public GridHostedTest
{
protected:
    void SetUp() override
    {
        // Checked before anything is created, so a failure in TearDown points to this test and not
        // to an earlier one.
        ASSERT_TRUE(HeapIsSound());
        GridHostedTest::SetUp();
        CreateGrid(m_grid);
        ShapeGrid(m_grid);
    }
    void TearDown() override
    {
        // The base teardown comes first, so the heap check also covers what closing the windows
        // frees.
        GridHostedTest::TearDown();
        EXPECT_TRUE(HeapIsSound());
    }
    // Static and given its grid, so the derived fixture and the grids made on the heap get the
    // same shape as m_grid.
    static void ShapeGrid(CGridCtrl& grid)
    {
        grid.SetRowCount(6);
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetItemText(2, 1, "原值");
        grid.SetFocus();
    }
    // Opens the editor of (2, 1) with two clicks (focus, then edit).
    HWND OpenByClicks(CRecordingGrid& grid)
    {
        // One point serves both clicks, as the second must land on the cell that the first made
        // the focus cell.
        CPoint pt = CellCenter(grid, 2, 1);
        Click(grid, pt);
        Click(grid, pt);
        return grid.GetInPlaceEditor();
    }
    // Waits until the editor window is gone (it closes itself through its queue).
    static bool EditorGone(HWND hEditor)
    {
        return WindowTest::PumpUntil([hEditor] { return !::IsWindow(hEditor); }, 3000);
    }

    CRecordingGrid m_grid;
};

TEST_F(GridEditTest, AClickOnTheFocusCellEditsAndEnterStores)
{
    HWND hEditor = OpenByClicks(m_grid);
    ASSERT_NE((HWND)NULL, hEditor);
    EXPECT_EQ(L"Edit", WindowClass(hEditor));
    EXPECT_EQ(L"原值", ControlTest::Wide(hEditor));
    ASSERT_EQ(1u, m_grid.m_editRequests.size());
    EXPECT_EQ(2, m_grid.m_editRequests[0].nRow);
    EXPECT_EQ(1, m_grid.m_editRequests[0].nCol);
    // The request tells how the edit began: the left button here, the character itself when it
    // began by typing.
    EXPECT_EQ((UINT)VK_LBUTTON, m_grid.m_editRequests[0].nChar);
    // The editor covers the cell.
    CRect cell, editor;
    m_grid.GetCellRect(2, 1, &cell);
    ::GetWindowRect(hEditor, &editor);
    // GetWindowRect answers in screen coordinates while GetCellRect uses the grid's client area,
    // so one must be converted before they can be compared.
    m_grid.ScreenToClient(&editor);
    EXPECT_EQ(cell, editor);
    ASSERT_EQ(1, m_host.CountNotifies(GVN_BEGINLABELEDIT));
    EXPECT_EQ(2, m_host.m_notifies[0].nRow);
    EXPECT_EQ(1, m_host.m_notifies[0].nCol);
    EXPECT_EQ(100u, m_host.m_notifies[0].nID);

    ::SetWindowTextW(hEditor, L"新值");
    KeyDown(hEditor, VK_RETURN);
    // The text is in the cell as soon as the key message returns, though the editor's window may
    // live on until its queued messages are handled.
    EXPECT_EQ("新值", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_FALSE(m_grid.IsEditing());
    // One begin and one end: closing the editor must not report a second end.
    ASSERT_EQ(2u, m_host.m_notifies.size());
    EXPECT_EQ((UINT)GVN_ENDLABELEDIT, m_host.m_notifies[1].nCode);
    EXPECT_EQ(2, m_host.m_notifies[1].nRow);
    EXPECT_EQ(1, m_host.m_notifies[1].nCol);
    ASSERT_EQ(1u, m_grid.m_endEdits.size());
    EXPECT_TRUE(EditorGone(hEditor));
}

TEST_F(GridEditTest, ATypedCharacterStartsTheEditWithIt)
{
    // Moves the focus cell without a click, so the character below is what opens the editor.
    m_grid.SetFocusCell(2, 1);
    ::SendMessageW(m_grid.m_hWnd, WM_CHAR, 'A', 1);
    HWND hEditor = m_grid.GetInPlaceEditor();
    ASSERT_NE((HWND)NULL, hEditor);
    // The character replaces the cell's text: "A" alone, with nothing left of the old content.
    EXPECT_EQ(L"A", ControlTest::Wide(hEditor));
    ASSERT_EQ(1u, m_grid.m_editRequests.size());
    EXPECT_EQ((UINT)'A', m_grid.m_editRequests[0].nChar);
    ::SendMessageW(hEditor, WM_CHAR, 'B', 1);
    KeyDown(hEditor, VK_RETURN);
    // "AB" and not "BA": the caret has to stand behind the character that opened the editor.
    EXPECT_EQ("AB", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_TRUE(EditorGone(hEditor));

    // A Chinese character typed (two bytes through the narrow message) starts it too.
    ::SendMessageW(m_grid.m_hWnd, WM_CHAR, L'中', 1);
    // Enter left the focus cell at (2, 1), so this character starts over on the same cell and
    // replaces "AB".
    hEditor = m_grid.GetInPlaceEditor();
    ASSERT_NE((HWND)NULL, hEditor);
    EXPECT_EQ(L"中", ControlTest::Wide(hEditor));
    KeyDown(hEditor, VK_RETURN);
    EXPECT_EQ("中", Bytes(m_grid.GetItemText(2, 1)));
}

TEST_F(GridEditTest, EscKeepsTheOldText)
{
    HWND hEditor = OpenByClicks(m_grid);
    ASSERT_NE((HWND)NULL, hEditor);
    ::SetWindowTextW(hEditor, L"不要");
    KeyDown(hEditor, VK_ESCAPE);
    EXPECT_EQ("原值", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_FALSE(m_grid.IsEditing());
    // A cancelled edit is not reported as ended, neither to the parent nor to the grid's own
    // handler.
    EXPECT_EQ(0, m_host.CountNotifies(GVN_ENDLABELEDIT));
    EXPECT_TRUE(m_grid.m_endEdits.empty());
    EXPECT_TRUE(EditorGone(hEditor));
}

TEST_F(GridEditTest, LosingTheFocusStores)
{
    HWND hEditor = OpenByClicks(m_grid);
    ASSERT_NE((HWND)NULL, hEditor);
    ::SetWindowTextW(hEditor, L"失焦");
    ::SetFocus(m_host.m_hWnd);
    // Read before any messages are pumped, so the store has to happen within the focus change
    // itself.
    EXPECT_EQ("失焦", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_EQ(1, m_host.CountNotifies(GVN_ENDLABELEDIT));
    EXPECT_TRUE(EditorGone(hEditor));
    // Counted after the window has gone, so an end raised while it closes would show as a second
    // entry.
    EXPECT_EQ(1u, m_grid.m_endEdits.size());
}

TEST_F(GridEditTest, DownEndsTheEditAndMovesTheFocus)
{
    HWND hEditor = OpenByClicks(m_grid);
    ASSERT_NE((HWND)NULL, hEditor);
    ::SetWindowTextW(hEditor, L"下移");
    KeyDown(hEditor, VK_DOWN);
    // Down stores just as Enter does and then moves the focus cell one row, from (2, 1) to (3, 1).
    EXPECT_EQ("下移", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_TRUE(EditorGone(hEditor));
    EXPECT_EQ(CCellID(3, 1), m_grid.GetFocusCell());
}

// One way to make the grid refuse an edit. prepare is a plain function pointer, so the lambdas in
// the table cannot capture anything.
struct RefusalCase
{
    const char* pszName;
    void (*prepare)(CGridCtrl& grid, CGridHost& host);
};

class GridEditRefusalTest : public GridEditTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(GridEditRefusalTest, NoEditorOpens)
{
    // The focus is set before the refusal, so the single click below falls on the focus cell and
    // would otherwise open the editor. The character then tries the second way in.
    m_grid.SetFocusCell(2, 1);
    GetParam().prepare(m_grid, m_host);
    Click(m_grid, CellCenter(m_grid, 2, 1));
    ::SendMessageW(m_grid.m_hWnd, WM_CHAR, 'x', 1);
    EXPECT_FALSE(m_grid.IsEditing());
    // Looks for the child window itself, so an editor that exists while the grid denies editing is
    // caught too.
    EXPECT_EQ((HWND)NULL, ::GetDlgItem(m_grid.m_hWnd, IDC_INPLACE_CONTROL));
    EXPECT_EQ("原值", Bytes(m_grid.GetItemText(2, 1)));
    EXPECT_EQ(0, m_host.CountNotifies(GVN_ENDLABELEDIT));
}

const RefusalCase kRefusals[] = {
    {"read_only_cell", [](CGridCtrl& g, CGridHost&) { g.SetItemState(2, 1, g.GetItemState(2, 1) | GVIS_READONLY); }},
    {"read_only_state_alone",
     [](CGridCtrl& g, CGridHost&)
     {
         // Writes the whole state instead of adding a bit as the case above does, then sets the
         // focus cell again.
         g.SetItemState(2, 1, 8);
         g.SetFocusCell(2, 1);
     }},
    {"grid_not_editable", [](CGridCtrl& g, CGridHost&) { g.SetEditable(FALSE); }},
    {"parent_refuses", [](CGridCtrl&, CGridHost& h) { h.m_nBeginEditAnswer = 1; }},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores. The editor change table below has the same rule.
INSTANTIATE_TEST_SUITE_P(Cases, GridEditRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info)
                         { return std::string(info.param.pszName); });

// A grid whose column 2 is edited with a drop list of comparisons.
class CChoiceGrid : public CRecordingGrid
{
public:
    void CreateInPlaceEditControl(CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCTSTR szText,
                                  int nChar) override
    {
        // Columns other than 2 keep the ordinary text editor of the base class.
        if (nCol != 2)
        {
            CRecordingGrid::CreateInPlaceEditControl(rect, dwStyle, nID, nRow, nCol, szText, nChar);
            return;
        }
        CStringArray choices;
        choices.Add(">");
        choices.Add("<");
        choices.Add("=");
        choices.Add("大于等于");
        // The pointer is not kept, because the list frees itself once its window is gone; a delete
        // elsewhere would free it twice.
        new CInPlaceList(this, rect, CBS_DROPDOWNLIST, nID, nRow, nCol, choices, CString(szText), (UINT)nChar);
    }
};

class GridDropListTest : public GridEditTest
{
protected:
    // Calls GridHostedTest::SetUp directly and passes over the one of GridEditTest, so m_grid gets
    // no window and m_choiceGrid takes its place. The inherited TearDown still checks the heap.
    void SetUp() override
    {
        GridHostedTest::SetUp();
        CreateGrid(m_choiceGrid);
        ShapeGrid(m_choiceGrid);
        m_choiceGrid.SetItemText(3, 2, "<");
    }
    HWND OpenList()
    {
        CPoint pt = CellCenter(m_choiceGrid, 3, 2);
        Click(m_choiceGrid, pt);
        Click(m_choiceGrid, pt);
        return m_choiceGrid.GetInPlaceEditor();
    }
    CChoiceGrid m_choiceGrid;
};

TEST_F(GridDropListTest, TheListOffersItsChoicesInOrderAndReportsThePick)
{
    HWND hList = OpenList();
    ASSERT_NE((HWND)NULL, hList);
    EXPECT_EQ(L"ComboBox", WindowClass(hList));
    ASSERT_EQ(4, (int)::SendMessageW(hList, CB_GETCOUNT, 0, 0));
    const wchar_t* expected[] = {L">", L"<", L"=", L"大于等于"};
    for (int i = 0; i < 4; i++)
    {
        wchar_t szItem[32] = {};
        ::SendMessageW(hList, CB_GETLBTEXT, i, (LPARAM)szItem);
        EXPECT_EQ(std::wstring(expected[i]), szItem) << i;
    }
    // Dropped down on the cell's text.
    EXPECT_TRUE(::SendMessageW(hList, CB_GETDROPPEDSTATE, 0, 0));
    // The cell holds "<", the second choice, hence index 1.
    EXPECT_EQ(1, (int)::SendMessageW(hList, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(1, m_host.CountNotifies(GVN_BEGINLABELEDIT));

    // The user picks the fourth choice.
    ::SendMessageW(hList, CB_SETCURSEL, 3, 0);
    ::SendMessageW(m_choiceGrid.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_INPLACE_CONTROL, CBN_SELENDOK), (LPARAM)hList);
    // CB_SETCURSEL sends no notification of its own, so the CBN_SELENDOK above stands in for the
    // user's pick; on it the grid stores the selected text and ends the edit.
    EXPECT_EQ("大于等于", Bytes(m_choiceGrid.GetItemText(3, 2)));
    EXPECT_FALSE(m_choiceGrid.IsEditing());
    ASSERT_EQ(2u, m_host.m_notifies.size());
    EXPECT_EQ((UINT)GVN_ENDLABELEDIT, m_host.m_notifies[1].nCode);
    EXPECT_EQ(3, m_host.m_notifies[1].nRow);
    EXPECT_EQ(2, m_host.m_notifies[1].nCol);
    // It frees itself.
    EXPECT_TRUE(EditorGone(hList));
    EXPECT_TRUE(HeapIsSound());
}

TEST_F(GridDropListTest, EscLeavesTheCellAndOtherColumnsEditAsText)
{
    HWND hList = OpenList();
    ASSERT_NE((HWND)NULL, hList);
    ::SendMessageW(hList, CB_SETCURSEL, 0, 0);
    KeyDown(hList, VK_ESCAPE);
    // The selection had moved to ">", yet Esc drops it and the cell keeps its "<".
    EXPECT_EQ("<", Bytes(m_choiceGrid.GetItemText(3, 2)));
    EXPECT_EQ(0, m_host.CountNotifies(GVN_ENDLABELEDIT));
    EXPECT_TRUE(EditorGone(hList));

    // Column 1 goes through the base class branch of CreateInPlaceEditControl.
    m_choiceGrid.SetFocusCell(3, 1);
    ::SendMessageW(m_choiceGrid.m_hWnd, WM_CHAR, '7', 1);
    HWND hEditor = m_choiceGrid.GetInPlaceEditor();
    ASSERT_NE((HWND)NULL, hEditor);
    EXPECT_EQ(L"Edit", WindowClass(hEditor));
    KeyDown(hEditor, VK_RETURN);
    EXPECT_EQ("7", Bytes(m_choiceGrid.GetItemText(3, 1)));
}

// An open editor while the grid changes under it: it ends first and is never touched again.
struct ChangeCase
{
    const char* pszName;
    void (*change)(CGridCtrl& grid);
    const char* pszStored; // the text of (2, 1) afterwards, NULL: the row is gone
};

class GridEditorChangeTest : public GridEditTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(GridEditorChangeTest, TheEditorEndsFirst)
{
    // 'Z' replaces the cell's text, so a later "Z" proves that the unfinished edit was stored and
    // not dropped.
    m_grid.SetFocusCell(2, 1);
    ::SendMessageW(m_grid.m_hWnd, WM_CHAR, 'Z', 1);
    HWND hEditor = m_grid.GetInPlaceEditor();
    ASSERT_NE((HWND)NULL, hEditor);
    GetParam().change(m_grid);
    EXPECT_FALSE(m_grid.IsEditing());
    // Unlike after Enter or Esc there is no wait here: the window must be gone when the change
    // returns.
    EXPECT_FALSE(::IsWindow(hEditor));
    // Messages still queued for the closed editor are handled now, so that the heap check after
    // them would show a use of freed memory.
    WindowTest::DrainMessages();
    EXPECT_TRUE(HeapIsSound());
    // NULL marks the deleted row, where the count is checked instead: 6 rows less one leaves 5.
    if (GetParam().pszStored != NULL)
        EXPECT_EQ(GetParam().pszStored, Bytes(m_grid.GetItemText(2, 1)));
    else
        EXPECT_EQ(5, m_grid.GetRowCount());
    EXPECT_EQ(1u, m_grid.m_endEdits.size());
}

// The text goes to the cell before the change moves it. A row inserted at 1 pushes "Z" from row 2
// to row 3, and (2, 1) then shows the old, empty row 1. Deleting column 1 brings the empty column
// 2 to its place. With 2 rows left, (2, 1) lies outside the grid and reads as empty.
const ChangeCase kChanges[] = {
    {"its_row_deleted", [](CGridCtrl& g) { g.DeleteRow(2); }, NULL},
    {"its_column_deleted", [](CGridCtrl& g) { g.DeleteColumn(1); }, ""},
    {"rows_cut", [](CGridCtrl& g) { g.SetRowCount(2); }, ""},
    {"scrolled", [](CGridCtrl& g) { g.SendMessage(WM_VSCROLL, SB_LINEDOWN); }, "Z"},
    {"resized", [](CGridCtrl& g) { g.MoveWindow(0, 0, 250, 150); }, "Z"},
    {"a_row_inserted", [](CGridCtrl& g) { g.InsertRow("新", 1); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridEditorChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info)
                         { return std::string(info.param.pszName); });

TEST_F(GridEditTest, AGridDestroyedWithAnOpenEditorFreesItOnce)
{
    // Pass 0 destroys the window and then deletes the object; pass 1 deletes the object while its
    // window and editor are still open.
    for (int nWay = 0; nWay < 2; nWay++)
    {
        CRecordingGrid* pGrid = new CRecordingGrid;
        // Its own id and a place below the fixture's grid keep the two apart under the same host,
        // which hears the notifications of both.
        ASSERT_TRUE(pGrid->Create(CRect(0, 220, 300, 420), &m_host, 101, WS_CHILD | WS_VISIBLE));
        ShapeGrid(*pGrid);
        pGrid->SetFocusCell(2, 1);
        ::SendMessageW(pGrid->m_hWnd, WM_CHAR, 'Q', 1);
        HWND hEditor = pGrid->GetInPlaceEditor();
        ASSERT_NE((HWND)NULL, hEditor);
        if (nWay == 0)
            pGrid->DestroyWindow(); // the window first, then the object
        delete pGrid;               // (or the object with its window)
        // The editor is a child window of the grid and has to go with it in either order.
        EXPECT_FALSE(::IsWindow(hEditor));
        WindowTest::DrainMessages();
        EXPECT_TRUE(HeapIsSound());
    }
    // The grid's parent heard of no edit ending from a grid being destroyed.
    EXPECT_EQ(0, m_host.CountNotifies(GVN_ENDLABELEDIT));
}
} // namespace

namespace
{
TEST_F(GridEditTest, TheGridsPaintLeavesItsEditorAlone)
{
    // This style leaves the child windows' area out of the grid's painting; without it each
    // repaint would draw over the open editor.
    EXPECT_TRUE(m_grid.GetStyle() & WS_CLIPCHILDREN);
    HWND hEditor = OpenByClicks(m_grid);
    ASSERT_NE((HWND)NULL, hEditor);
    m_grid.Invalidate();
    // Forces the paint at once, so the checks below see the state after it.
    m_grid.UpdateWindow();
    EXPECT_TRUE(::IsWindowVisible(hEditor));
    EXPECT_TRUE(m_grid.IsEditing());
    KeyDown(hEditor, VK_ESCAPE);
    EXPECT_TRUE(EditorGone(hEditor));
}
} // namespace
