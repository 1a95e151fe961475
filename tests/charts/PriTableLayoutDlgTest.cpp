// The price-table layout dialog, run through the modal seam with a chart
// pane as its parent.
#include "PriTableTestSupport.h"

#include "ChartIds.h"
#include "PriTableLayoutDlg.h"

#include "Ambrosel.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "Menu.h"

#include <functional>

using namespace pritabletest;

namespace
{
// Given to the dialog as its back colour, then looked for in the preview's cells and in crText of
// the resulting record.
const COLORREF BACK = RGB(0, 0, 128);

// Opens up the dialog's modal state and plays the user: it presses buttons and sends mouse
// messages to the preview as real input would.
class CTestLayoutDlg : public CPriTableLayoutDlg
{
public:
    using CPriTableLayoutDlg::CPriTableLayoutDlg;
    // The flag stays set while the modal loop is meant to go on, and ending the dialog clears it.
    // This tells whether a button closed the dialog even while the test's work is still running.
    bool IsOpen() const { return (m_nFlags & WF_CONTINUEMODAL) != 0; }
    // Has a meaning only once IsOpen is false; Run reads it in that order.
    int Result() const { return m_nModalResult; }
    // A button pressed as the user presses it.
    void Press(int nID) { ::SendMessage(::GetDlgItem(m_hWnd, nID), BM_CLICK, 0, 0); }
    // A left click on a preview cell.
    void ClickCell(int nRow, int nCol)
    {
        // The middle of the cell is used because a click close to a line would turn that line
        // over.
        CRect rect;
        // A failed ASSERT leaves just this method, and the calling test goes on.
        ASSERT_TRUE(GetPreview()->GetCellRect(nRow, nCol, &rect));
        LPARAM lParam = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        ::SendMessage(GetPreview()->m_hWnd, WM_MOUSEMOVE, 0, lParam);
        ::SendMessage(GetPreview()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        ::SendMessage(GetPreview()->m_hWnd, WM_LBUTTONUP, 0, lParam);
    }
    void RightClickPreview(int x, int y)
    {
        ::SendMessage(GetPreview()->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        // Messages still in the queue get their turn here, so a caller can look at the recorded
        // menus right after the click.
        testsupport::PumpFor(0);
    }
    // The grid answers TRUE for an index past its flag array too, so TRUE proves a set flag only
    // for an index inside the array.
    bool LineDrawn(int nWhich, int nIndex) { return GetPreview()->GetLineFlag(nWhich, nIndex) != FALSE; }
};

// Gives each test a pane, a pair of line-flag arrays that play the caller's, and Run, which
// executes the test's steps while DoModal is active. Results are then read from the dialog, the
// arrays, the recorded message boxes and the layout files.
class PriTableLayoutDlgTest : public PriTableFixture
{
protected:
    CByteArray m_arVert, m_arHorz;
    int m_nOldMode = APPMODE_NOT_LOGGED_IN;

    void SetUp() override
    {
        PriTableFixture::SetUp();
        // The application mode is global, so it is kept here and put back in TearDown; otherwise a
        // test that goes offline would change those after it.
        m_nOldMode = Gf_GetAppMode();
        Gf_SetAppMode(APPMODE_ONLINE);
        // Eight columns have nine vertical lines and 50 rows have 51 horizontal ones, so the
        // arrays cover the largest table the dialog allows. They start with no line drawn.
        SetFlags(m_arVert, std::vector<unsigned char>(9, 0));
        SetFlags(m_arHorz, std::vector<unsigned char>(51, 0));
    }
    void TearDown() override
    {
        Gf_SetAppMode(m_nOldMode);
        PriTableFixture::TearDown();
    }
    // Runs the dialog modally; the work is what the user does in it.
    INT_PTR Run(CTestLayoutDlg& dlg, const std::function<void(CTestLayoutDlg&)>& work)
    {
        // The dialog gets pointers to the fixture's arrays, not copies. OK writes into them, so
        // they must be set before DoModal and outlive it.
        dlg.m_pVertLineFlags = &m_arVert;
        dlg.m_pHorzLineFlags = &m_arHorz;
        // The callback below captures nothing, so the work reaches it through a void pointer. The
        // context lives on the stack, which is enough because DoModal returns before Run does.
        struct Context
        {
            const std::function<void(CTestLayoutDlg&)>* pWork;
        } context{&work};
        m_recorder.m_pDialogContext = &context;
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
        {
            // The cast holds as long as the dialog shown during Run is the one handed to it.
            CTestLayoutDlg* pDlg = (CTestLayoutDlg*)pDialog;
            (*((Context*)pContext)->pWork)(*pDlg);
            *pnResult = pDlg->IsOpen() ? IDCANCEL : pDlg->Result();
            // If the work leaves the dialog open, the result is IDCANCEL; otherwise it is the
            // value the dialog ended with.
            return TRUE;
        };
        INT_PTR nResult = dlg.DoModal();
        // The context ends with this method, so the callback that reads it must not stay
        // installed.
        m_recorder.m_pfnDialog = nullptr;
        return nResult;
    }
    // A record of label and value pairs: row r holds the names given.
    static PriTableLayout Pairs(const std::vector<std::vector<const char*>>& rows)
    {
        PriTableLayout layout;
        // Cells past those in use stay zero, and so do the bytes behind a short label.
        memset(&layout, 0, sizeof(layout));
        layout.nRows = (int)rows.size();
        // Each name fills a label and a value column, so two names make four columns. The first
        // row sets the width; the other rows must hold as many names.
        layout.nColumns = rows.empty() ? 0 : 2 * (int)rows[0].size();
        for (int r = 0; r < layout.nRows; r++)
        {
            for (int c = 0; c < layout.nColumns; c++)
            {
                // Cells are packed row by row with the current column count as the step: with four
                // columns, (1, 3) is cells[7].
                PriTableCell& cell = layout.cells[r * layout.nColumns + c];
                cell.nRow = r;
                cell.nColumn = c;
                cell.bValue = c % 2;
                // Both cells of a pair carry the same name: columns 2 and 3 give index 1. They
                // differ only in column number and bValue, which is 1 for the odd column.
                const char* pszName = rows[r][c / 2];
                // A name that is no item gets id 0.
                cell.nTitleId = Gf_FindPriTableItem(pszName) != nullptr ? Gf_FindPriTableItem(pszName)->nTitleId : 0;
                // strncpy adds no end zero after a full seven bytes; it comes from the cleared
                // record.
                strncpy(cell.szLabel, pszName, 7);
            }
        }
        return layout;
    }
    // Returns the texts in the order shown, so comparing the whole vector also catches a box too
    // many.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        return texts;
    }
    bool FileExists(const char* pszName) const
    {
        return ::GetFileAttributesA(GraphPath(pszName).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};
} // namespace

TEST_F(PriTableLayoutDlgTest, OpensOnTheRecordWithItsColoursAndTheCallersLines)
{
    // Goods 7 with exchange 3 and stock flag 0 lead to FutPriTable.dat, the file whose absence is
    // checked at the end.
    CTestPrices prices(7, 3, 0);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout layout = Pairs({{"最新价", "开盘价"}, {"总  量", "涨  跌"}});
    dlg.SetLayout(&layout);
    dlg.SetBackColor(BACK);
    SetFlags(m_arVert, {1, 0, 1});
    INT_PTR nResult = Run(dlg,
                          [&](CTestLayoutDlg& d)
                          {
                              CFormPriTableGrid* pGrid = d.GetPreview();
                              ASSERT_NE(nullptr, pGrid);
                              EXPECT_EQ(IDC_PRITABLE_PREVIEW, ::GetDlgCtrlID(pGrid->m_hWnd));
                              EXPECT_TRUE(pGrid->GetStyle() & WS_BORDER);
                              EXPECT_TRUE(pGrid->GetStyle() & WS_TABSTOP);
                              CRect rcGrid, rcHolder;
                              pGrid->GetWindowRect(&rcGrid);
                              ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_PRITABLE_PLACEHOLDER), &rcHolder);
                              // The preview must cover exactly the rectangle of the placeholder
                              // control in the dialog.
                              EXPECT_EQ(rcHolder, rcGrid);
                              ASSERT_EQ(2, pGrid->GetRowCount());
                              ASSERT_EQ(4, pGrid->GetColumnCount());
                              EXPECT_EQ(BACK, pGrid->GetGridBkColor());
                              EXPECT_GT(pGrid->GetRowHeight(0), 2);
                              EXPECT_EQ(pGrid->GetRowHeight(0), pGrid->GetRowHeight(1));
                              EXPECT_EQ("总  量", std::string((LPCTSTR)pGrid->GetItemText(1, 0)));
                              EXPECT_EQ("涨  跌", std::string((LPCTSTR)pGrid->GetItemText(1, 3)));
                              // Columns 2 and 3 are the label and the value of the second pair,
                              // and each has its own text colour.
                              EXPECT_EQ(RGB(255, 0, 0), pGrid->GetItemFgColour(0, 2));
                              EXPECT_EQ(RGB(0, 255, 0), pGrid->GetItemFgColour(0, 3));
                              EXPECT_EQ(BACK, pGrid->GetItemBkColour(1, 1));
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_VERT, 0));
                              EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, 1));
                              EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, 1));
                              d.Press(IDCANCEL);
                          });
    EXPECT_EQ(IDCANCEL, nResult);
    // After Cancel the caller's flags are as they were given, and no file has been written.
    EXPECT_EQ(std::vector<unsigned char>({1, 0, 1}), Flags(m_arVert));
    EXPECT_FALSE(FileExists("FutPriTable.dat"));
}

TEST_F(PriTableLayoutDlgTest, AnEmptyLayoutGrowsByARowOfTwoPairsWithAllItsLines)
{
    CTestPrices prices(7, 3, 0);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout empty = Pairs({});
    dlg.SetLayout(&empty);
    dlg.SetBackColor(BACK);
    INT_PTR nResult = Run(dlg,
                          [&](CTestLayoutDlg& d)
                          {
                              EXPECT_EQ(0, d.GetPreview()->GetRowCount());
                              // With no row to copy the width from, the new row brings two pairs,
                              // so the table becomes 1 by 4.
                              d.Press(IDC_PRITABLE_ADD_ROW);
                              EXPECT_EQ(1, d.GetPreview()->GetRowCount());
                              EXPECT_EQ(4, d.GetPreview()->GetColumnCount());
                              for (int j = 0; j <= 4; j++)
                                  EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_VERT, j)) << j;
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_HORZ, 0));
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_HORZ, 1));
                              EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, 2));
                              for (int c = 0; c < 4; c++)
                                  EXPECT_EQ(BACK, d.GetPreview()->GetItemBkColour(0, c));
                              d.Press(IDOK);
                          });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(1, dlg.GetRowCount());
    EXPECT_EQ(4, dlg.GetColumnCount());
    EXPECT_EQ(std::vector<unsigned char>({1, 1, 1, 1, 1, 0, 0, 0, 0}), Flags(m_arVert));
    EXPECT_EQ(1, m_arHorz[1]);
    EXPECT_EQ(0, m_arHorz[2]);
    for (int c = 0; c < 4; c++)
    {
        const PriTableCell& cell = dlg.GetLayout()->cells[c];
        EXPECT_EQ(c, cell.nColumn);
        EXPECT_EQ(0, cell.nRow);
        EXPECT_EQ(0, cell.nTitleId);
        // An empty cell keeps its row and column, but bValue is 0 even in the odd columns, where a
        // named cell would have 1.
        EXPECT_EQ(0, cell.bValue);
        EXPECT_STREQ("", cell.szLabel);
    }
    EXPECT_TRUE(FileExists("FutPriTable.dat"));
}

TEST_F(PriTableLayoutDlgTest, RowsGoBeforeTheCurrentRowAndPairsStartAtTheirLabel)
{
    CTestPrices prices(7, 3, 0);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout layout = Pairs({{"开盘价", "最高价"}, {"最低价", "昨收价"}});
    dlg.SetLayout(&layout);
    dlg.SetBackColor(BACK);
    INT_PTR nResult = Run(dlg,
                          [&](CTestLayoutDlg& d)
                          {
                              CFormPriTableGrid* pGrid = d.GetPreview();
                              // Cell (1, 3) is the value of the second pair. The new pair must not
                              // split it, so it goes in at the label, column 2, and the old pair
                              // moves to columns 4 and 5.
                              d.ClickCell(1, 3);
                              d.Press(IDC_PRITABLE_ADD_COLUMNS);
                              ASSERT_EQ(6, pGrid->GetColumnCount());
                              EXPECT_EQ("", std::string((LPCTSTR)pGrid->GetItemText(0, 2)));
                              EXPECT_EQ("", std::string((LPCTSTR)pGrid->GetItemText(0, 3)));
                              EXPECT_EQ("最高价", std::string((LPCTSTR)pGrid->GetItemText(0, 4)));
                              EXPECT_EQ(pGrid->GetColumnWidth(2), pGrid->GetColumnWidth(3));
                              EXPECT_EQ(BACK, pGrid->GetItemBkColour(1, 3));
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_VERT, 5));
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_VERT, 6));
                              EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, 4));

                              // Row 1 is made current so that the new row goes in before it and
                              // the old row 1 becomes row 2.
                              d.ClickCell(1, 0);
                              d.Press(IDC_PRITABLE_ADD_ROW);
                              ASSERT_EQ(3, pGrid->GetRowCount());
                              EXPECT_EQ("", std::string((LPCTSTR)pGrid->GetItemText(1, 0)));
                              EXPECT_EQ("最低价", std::string((LPCTSTR)pGrid->GetItemText(2, 0)));
                              EXPECT_EQ(pGrid->GetRowHeight(0), pGrid->GetRowHeight(1));
                              // As with the columns, the flag switched on is that of the new last
                              // line, 3, and not that of the line beside the inserted row.
                              EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_HORZ, 3));
                              EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, 2));
                              d.Press(IDOK);
                          });
    ASSERT_EQ(IDOK, nResult);
    EXPECT_EQ(3, dlg.GetRowCount());
    EXPECT_EQ(6, dlg.GetColumnCount());
    // The name began at (1, 3). The pair moved it two columns and the row one down, and with six
    // columns its index is 2 * 6 + 5 = 17.
    const PriTableCell& moved = dlg.GetLayout()->cells[2 * 6 + 5]; // (2, 5): "昨收价" as a value
    EXPECT_EQ(4, moved.nTitleId);
    EXPECT_EQ(1, moved.bValue);
    EXPECT_STREQ("昨收价", moved.szLabel);
}

TEST_F(PriTableLayoutDlgTest, LimitsAndMissingSelectionsAreRefusedWithTheirMessages)
{
    CTestPrices prices(7, 3, 0);
    // A pair needs two columns, so 7 is refused as well as 8 (7 + 2 = 9), while 6 just fits.
    // Likewise 49 rows take one more and 50 do not. The two delete cases press the button with no
    // cell chosen.
    struct Case
    {
        int nRows, nColumns, nButton;
        const char* pszMessage; // NULL: the operation works
    } cases[] = {
        {50, 2, IDC_PRITABLE_ADD_ROW, "最多只能设 50 行!"},
        {2, 8, IDC_PRITABLE_ADD_COLUMNS, "最多只能设 8 列!"},
        {2, 7, IDC_PRITABLE_ADD_COLUMNS, "最多只能设 8 列!"},
        {2, 6, IDC_PRITABLE_ADD_COLUMNS, NULL},
        {49, 2, IDC_PRITABLE_ADD_ROW, NULL},
        {2, 2, IDC_PRITABLE_DELETE_ROW, "请选择要删除的行!"},
        {2, 2, IDC_PRITABLE_DELETE_COLUMNS, "请选择要删除的列!"},
    };
    for (const Case& c : cases)
    {
        // The recorder serves the whole test, so boxes of an earlier case would be counted in this
        // one.
        m_recorder.m_boxes.clear();
        CTestLayoutDlg dlg(m_pPane);
        // MakeRecord takes the column count itself, which allows the odd 7 that Pairs cannot make.
        PriTableLayout layout = MakeRecord(c.nRows, c.nColumns);
        dlg.SetLayout(&layout);
        // -1 is no valid count, so the checks fail if the work never runs.
        int nRows = -1, nColumns = -1;
        Run(dlg,
            [&](CTestLayoutDlg& d)
            {
                d.Press(c.nButton);
                nRows = d.GetPreview()->GetRowCount();
                nColumns = d.GetPreview()->GetColumnCount();
                d.Press(IDCANCEL);
            });
        if (c.pszMessage != NULL)
        {
            EXPECT_EQ(std::vector<std::string>{c.pszMessage}, Boxes()) << c.nRows << "x" << c.nColumns;
            EXPECT_EQ(c.nRows, nRows);
            EXPECT_EQ(c.nColumns, nColumns);
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
            // A row adds 1 to the sum of both counts and a pair adds 2: 2 by 6 becomes 2 by 8, so
            // 8 turns into 10.
            EXPECT_EQ(c.nRows + c.nColumns + (c.nButton == IDC_PRITABLE_ADD_ROW ? 1 : 2), nRows + nColumns);
        }
    }
    // A record past the limits opens empty.
    for (auto counts : {std::pair<int, int>(51, 2), std::pair<int, int>(2, 9), std::pair<int, int>(-1, 2)})
    {
        CTestLayoutDlg dlg(m_pPane);
        PriTableLayout layout = MakeRecord(2, 2);
        // The cells come from a valid 2 by 2 record and just the counts are replaced, so nothing
        // is filled in for the impossible sizes.
        layout.nRows = counts.first;
        layout.nColumns = counts.second;
        dlg.SetLayout(&layout);
        // One count out of range is enough to set both to 0, and this happens in SetLayout, before
        // the dialog is shown.
        EXPECT_EQ(0, dlg.GetRowCount());
        EXPECT_EQ(0, dlg.GetColumnCount());
        Run(dlg,
            [&](CTestLayoutDlg& d)
            {
                EXPECT_EQ(0, d.GetPreview()->GetRowCount());
                d.Press(IDCANCEL);
            });
    }
}

TEST_F(PriTableLayoutDlgTest, DeletingTheLastRowOrPairClearsTheOtherLines)
{
    CTestPrices prices(7, 3, 0);
    // Every line starts drawn, so a flag that reads 0 later was cleared by the deletion.
    SetFlags(m_arVert, std::vector<unsigned char>(9, 1));
    SetFlags(m_arHorz, std::vector<unsigned char>(51, 1));
    {
        CTestLayoutDlg dlg(m_pPane);
        PriTableLayout layout = Pairs({{"开盘价", "最高价"}});
        dlg.SetLayout(&layout);
        INT_PTR nResult = Run(dlg,
                              [&](CTestLayoutDlg& d)
                              {
                                  // The click makes row 0 current; without a current cell the
                                  // delete button would only show its message.
                                  d.ClickCell(0, 1);
                                  d.Press(IDC_PRITABLE_DELETE_ROW);
                                  EXPECT_EQ(0, d.GetPreview()->GetRowCount());
                                  EXPECT_EQ(-1, d.GetPreview()->GetCurrentRow());
                                  EXPECT_EQ(-1, d.GetPreview()->GetCurrentColumn());
                                  // With the last row the four columns go too, so their five
                                  // vertical lines are cleared.
                                  for (int j = 0; j <= 4; j++)
                                      EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, j)) << j;
                                  EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, 1)); // the former bottom line
                                  EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_HORZ, 0));
                                  d.Press(IDOK);
                              });
        EXPECT_EQ(IDOK, nResult);
        EXPECT_EQ(0, dlg.GetRowCount());
        EXPECT_EQ(0, dlg.GetColumnCount());
    }
    // OK has written the cleared flags back into the caller's arrays, so they are filled again for
    // the second half.
    SetFlags(m_arVert, std::vector<unsigned char>(9, 1));
    SetFlags(m_arHorz, std::vector<unsigned char>(51, 1));
    {
        CTestLayoutDlg dlg(m_pPane);
        PriTableLayout layout = Pairs({{"开盘价"}, {"最低价"}});
        dlg.SetLayout(&layout);
        INT_PTR nResult = Run(dlg,
                              [&](CTestLayoutDlg& d)
                              {
                                  d.ClickCell(1, 1);
                                  d.Press(IDC_PRITABLE_DELETE_COLUMNS);
                                  EXPECT_EQ(0, d.GetPreview()->GetColumnCount());
                                  for (int i = 0; i <= 2; i++)
                                      EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, i)) << i;
                                  EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, 1));
                                  EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, 2));
                                  d.Press(IDOK);
                              });
        EXPECT_EQ(IDOK, nResult);
        EXPECT_EQ(0, dlg.GetRowCount());
        EXPECT_EQ(0, dlg.GetColumnCount());
    }
}

TEST_F(PriTableLayoutDlgTest, OkRebuildsTheRecordFromThePreviewAndWritesTheFileOfTheGoodsKind)
{
    // Exchange 17 decides for the cash file although its stock flag is 1. For exchange 3 the stock
    // flag chooses between the STK file and the Fut file.
    struct Case
    {
        BYTE byExchange, byStock;
        const char* pszFile;
    } cases[] = {{17, 1, "CashPriTable.dat"}, {3, 1, "STKPriTable.dat"}, {3, 0, "FutPriTable.dat"}};
    for (const Case& c : cases)
    {
        // Files left by the case before would otherwise satisfy or spoil the check at the end of
        // this one.
        for (const char* pszName : {"CashPriTable.dat", "STKPriTable.dat", "FutPriTable.dat"})
            ::DeleteFileA(GraphPath(pszName).c_str());
        CTestPrices prices(7, c.byExchange, c.byStock);
        CTestLayoutDlg dlg(m_pPane);
        PriTableLayout layout = Pairs({{"开盘价", "最高价"}, {"最低价", "昨收价"}});
        layout.cells[300].nTitleId = 77; // past the cells in use: carried
        dlg.SetLayout(&layout);
        dlg.SetBackColor(BACK);
        INT_PTR nResult = Run(dlg,
                              [&](CTestLayoutDlg& d)
                              {
                                  // Changing the preview directly shows that OK reads the cells
                                  // from it and not from the record given in SetLayout.
                                  d.GetPreview()->SetItemText(1, 0, "随便");   // no item
                                  d.GetPreview()->SetItemText(0, 3, "最新价"); // a value cell
                                  d.GetPreview()->SetLineFlag(PRITABLE_LINES_HORZ, 1, 1, FALSE);
                                  d.Press(IDOK);
                              });
        ASSERT_EQ(IDOK, nResult) << c.pszFile;
        const PriTableLayout* pResult = dlg.GetLayout();
        EXPECT_EQ(2, pResult->nRows);
        EXPECT_EQ(4, pResult->nColumns);
        EXPECT_EQ(BACK, pResult->crText);
        // With four columns, cells[4] is (1, 0), whose text names no item. The cell keeps its
        // position but loses id, value mark and label.
        const PriTableCell& empty = pResult->cells[4];
        EXPECT_EQ(0, empty.nColumn);
        EXPECT_EQ(1, empty.nRow);
        EXPECT_EQ(0, empty.nTitleId);
        EXPECT_EQ(0, empty.bValue);
        EXPECT_STREQ("", empty.szLabel);
        // (0, 3) was the value of another item; it now has the id of the new name and is still
        // marked as a value.
        EXPECT_EQ(26, pResult->cells[3].nTitleId);
        EXPECT_EQ(1, pResult->cells[3].bValue);
        EXPECT_EQ(1, pResult->cells[0].nTitleId);
        EXPECT_EQ(0, pResult->cells[0].bValue);
        EXPECT_EQ(77, pResult->cells[300].nTitleId);
        EXPECT_EQ(1, m_arHorz[1]);
        // The file holds the record and the caller's flags.
        FileSpec spec = SpecOf(*pResult);
        // The arrays are read after OK has filled them, so the file must hold the same flags the
        // caller received.
        spec.horz = Flags(m_arHorz);
        spec.vert = Flags(m_arVert);
        EXPECT_EQ(FileBytes(spec), ReadBytes(GraphPath(c.pszFile))) << c.pszFile;
        // Exactly one of the three files may exist, the one for this kind of goods.
        for (const char* pszName : {"CashPriTable.dat", "STKPriTable.dat", "FutPriTable.dat"})
            EXPECT_EQ(strcmp(pszName, c.pszFile) == 0, FileExists(pszName)) << c.pszFile << " " << pszName;
    }
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PriTableLayoutDlgTest, OfflineTheGoodsRecordComesFromTheStore)
{
    Gf_SetAppMode(APPMODE_OFFLINE);
    CAmbrosel store;
    CAmbrosel* pOldStore = GpAmbrosel;
    // The store is a local object behind a global pointer, so the old pointer has to be put back
    // before this test ends.
    GpAmbrosel = &store;
    CGoodsPriceItem price;
    price.m_wGoodsId = 7;
    CGoodsMainInfo goods;
    goods.m_wGoodsId = 7;
    // The flag makes the result visible: it leads to 17 rows and to the STK file, which shows that
    // the record was found in the store.
    goods.m_byStockFlag = 1;
    store.AddToOffLineQtList(&price, &goods);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout empty = Pairs({});
    dlg.SetLayout(&empty);
    INT_PTR nResult = Run(dlg,
                          [&](CTestLayoutDlg& d)
                          {
                              d.Press(IDC_PRITABLE_ADD_COLUMNS);
                              EXPECT_EQ(17, d.GetPreview()->GetRowCount());
                              d.Press(IDOK);
                          });
    GpAmbrosel = pOldStore;
    EXPECT_EQ(IDOK, nResult);
    EXPECT_TRUE(FileExists("STKPriTable.dat"));
}

TEST_F(PriTableLayoutDlgTest, APairOnAnEmptyLayoutTakesTheRowsOfTheGoodsKind)
{
    // With no rows to go by, the stock flag decides: 17 rows if it is 1, 10 if it is 0. The pane
    // goods 0xFFFF and 8 have no record, since the prices are made for goods 7, and the table
    // stays empty.
    struct Case
    {
        WORD wPaneGoods;
        BYTE byStock;
        int nRows, nColumns;
    } cases[] = {{7, 1, 17, 2}, {7, 0, 10, 2}, {0xFFFF, 0, 0, 0}, {8, 0, 0, 0}};
    for (const Case& c : cases)
    {
        CTestPrices prices(7, 3, c.byStock);
        m_pPane->m_wGoodsId = c.wPaneGoods;
        CTestLayoutDlg dlg(m_pPane);
        PriTableLayout empty = Pairs({});
        dlg.SetLayout(&empty);
        dlg.SetBackColor(BACK);
        Run(dlg,
            [&](CTestLayoutDlg& d)
            {
                d.Press(IDC_PRITABLE_ADD_COLUMNS);
                CFormPriTableGrid* pGrid = d.GetPreview();
                EXPECT_EQ(c.nRows, pGrid->GetRowCount()) << c.wPaneGoods << " " << (int)c.byStock;
                EXPECT_EQ(c.nColumns, pGrid->GetColumnCount());
                for (int i = 0; i <= c.nRows && c.nRows > 0; i++)
                    EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_HORZ, i)) << i;
                if (c.nRows > 0)
                {
                    EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_HORZ, c.nRows + 1));
                    EXPECT_TRUE(d.LineDrawn(PRITABLE_LINES_VERT, 2));
                    EXPECT_FALSE(d.LineDrawn(PRITABLE_LINES_VERT, 3));
                    // The last row's value cell stands for the far corner of the new table, which
                    // must have the back colour too.
                    EXPECT_EQ(BACK, pGrid->GetItemBkColour(c.nRows - 1, 1));
                }
                d.Press(IDCANCEL);
            });
    }
}

TEST_F(PriTableLayoutDlgTest, OkWithoutGoodsStaysOpenAndCancelChangesNothing)
{
    CTestPrices prices(7, 3, 0);
    // 0xFFFF stands for a pane without goods here, and OK then refuses to close.
    m_pPane->m_wGoodsId = 0xFFFF;
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout layout = Pairs({{"开盘价"}});
    dlg.SetLayout(&layout);
    bool bOpenAfterOk = false;
    INT_PTR nResult = Run(dlg,
                          [&](CTestLayoutDlg& d)
                          {
                              d.ClickCell(0, 0);
                              // Adding a row switches on a line in the preview, so the zero arrays
                              // after Cancel show that the caller's flags were not touched.
                              d.Press(IDC_PRITABLE_ADD_ROW);
                              d.Press(IDOK);
                              // Has to be read inside the work, because the dialog is closed once
                              // Run has returned.
                              bOpenAfterOk = d.IsOpen();
                              d.Press(IDCANCEL);
                          });
    EXPECT_TRUE(bOpenAfterOk);
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_EQ(std::vector<unsigned char>(9, 0), Flags(m_arVert));
    EXPECT_EQ(std::vector<unsigned char>(51, 0), Flags(m_arHorz));
    EXPECT_FALSE(FileExists("FutPriTable.dat"));
    // Without a goods record no file is written, and OK still closes.
    m_pPane->m_wGoodsId = 9;
    // Goods 9 is a goods id, unlike 0xFFFF, so OK gets past the check that kept the first dialog
    // open, although the prices hold no record for it.
    CTestLayoutDlg other(m_pPane);
    other.SetLayout(&layout);
    EXPECT_EQ(IDOK, Run(other, [&](CTestLayoutDlg& d) { d.Press(IDOK); }));
    EXPECT_FALSE(FileExists("FutPriTable.dat"));
}

TEST_F(PriTableLayoutDlgTest, TheContextMenuOnlyOverThePreviewWithItsGreyedItems)
{
    CTestPrices prices(7, 3, 0);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout empty = Pairs({});
    dlg.SetLayout(&empty);
    // The recorder keeps the items of each popup menu and answers with the given command, so no
    // menu waits for the user.
    CPopupMenuRecorder menus(ID_PRITABLE_ADD_ROW);
    CPopupMenuAnswerScope scope(&menus);
    auto State = [&](size_t nCall, UINT nID) -> UINT
    {
        for (const CPopupMenuItem& item : menus.m_calls[nCall].m_items)
            if (item.m_nID == nID)
                return item.m_nState;
        // The returned 0 has no MF_GRAYED bit and would pass as an enabled item, so a missing one
        // must be reported here.
        ADD_FAILURE() << nID << " is not in the menu";
        return 0;
    };
    Run(dlg,
        [&](CTestLayoutDlg& d)
        {
            // Outside the preview: no menu.
            ::SendMessage(d.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
            // WM_CONTEXTMENU carries screen coordinates, unlike the client ones of WM_RBUTTONUP,
            // so the button's window rectangle can be used as it is.
            CRect rcButton;
            ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_PRITABLE_ADD_ROW), &rcButton);
            ::SendMessage(d.m_hWnd, WM_CONTEXTMENU, (WPARAM)d.m_hWnd, MAKELPARAM(rcButton.left + 2, rcButton.top + 2));
            // Pumping first gives a menu that was only posted the chance to appear, so that the
            // empty list means something.
            testsupport::PumpFor(0);
            EXPECT_TRUE(menus.m_calls.empty());
            // Over the empty preview: both delete items greyed; add row chosen.
            d.RightClickPreview(30, 30);
            ASSERT_EQ(1u, menus.m_calls.size());
            EXPECT_TRUE(State(0, ID_PRITABLE_DELETE_COLUMNS) & MF_GRAYED);
            EXPECT_TRUE(State(0, ID_PRITABLE_DELETE_ROW) & MF_GRAYED);
            EXPECT_FALSE(State(0, ID_PRITABLE_ADD_ROW) & MF_GRAYED);
            EXPECT_FALSE(State(0, ID_PRITABLE_ADD_COLUMNS) & MF_GRAYED);
            // The chosen command may still be waiting in the queue when the click returns, so the
            // test pumps until the row is there.
            testsupport::PumpUntil([&] { return d.GetPreview()->GetRowCount() == 1; });
            EXPECT_EQ(4, d.GetPreview()->GetColumnCount());
            // Over a cell: the cell is current and every item enabled; delete the pair.
            menus.m_nAnswer = ID_PRITABLE_DELETE_COLUMNS;
            CRect rect;
            // Cell (0, 3) belongs to the second of the two pairs, so deleting its pair leaves
            // columns 0 and 1.
            d.GetPreview()->GetCellRect(0, 3, &rect);
            d.RightClickPreview(rect.CenterPoint().x, rect.CenterPoint().y);
            ASSERT_EQ(2u, menus.m_calls.size());
            EXPECT_FALSE(State(1, ID_PRITABLE_DELETE_COLUMNS) & MF_GRAYED);
            EXPECT_FALSE(State(1, ID_PRITABLE_DELETE_ROW) & MF_GRAYED);
            testsupport::PumpUntil([&] { return d.GetPreview()->GetColumnCount() == 2; });
            menus.m_nAnswer = ID_PRITABLE_DELETE_ROW;
            // The old point may now lie right of the table. With four equal columns the middle of
            // column 3 is at 3.5 widths; half of that, 1.75, falls in the pair that is left.
            d.RightClickPreview(rect.CenterPoint().x / 2, rect.CenterPoint().y);
            testsupport::PumpUntil([&] { return d.GetPreview()->GetRowCount() == 0; });
            EXPECT_EQ(0, d.GetPreview()->GetRowCount());
            d.Press(IDCANCEL);
        });
}

TEST_F(PriTableLayoutDlgTest, ALayoutFileThatCannotBeWrittenIsReportedAndOkStillCloses)
{
    CTestPrices prices(7, 3, 0);
    std::string strPath = GraphPath("FutPriTable.dat");
    // The file is written under this temporary name first. A directory that already has the name
    // makes that fail, so the error path runs without touching access rights.
    ASSERT_TRUE(::CreateDirectoryA((strPath + ".tmp").c_str(), NULL));
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout layout = Pairs({{"开盘价"}});
    dlg.SetLayout(&layout);
    SetFlags(m_arVert, {});
    INT_PTR nResult = Run(dlg, [&](CTestLayoutDlg& d) { d.Press(IDOK); });
    ::RemoveDirectoryA((strPath + ".tmp").c_str());
    EXPECT_EQ(IDOK, nResult);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    // The message has to name the full path of the layout file, not that of the temporary one
    // alone.
    EXPECT_NE(std::string::npos, std::string((LPCTSTR)m_recorder.m_boxes[0].m_strText).find(strPath));
    EXPECT_FALSE(FileExists("FutPriTable.dat"));
    EXPECT_EQ(std::vector<unsigned char>(51, 0), Flags(m_arHorz)); // the caller's arrays are still given
}

namespace
{
// Refuses the creation of every grid window of this thread while installed.
LRESULT CALLBACK RefuseGrids(int nCode, WPARAM wParam, LPARAM lParam)
{
    // For HCBT_CREATEWND wParam is the handle of the window being made, so its class can already
    // be read. A result other than 0 stops the creation, and the caller gets no window.
    if (nCode == HCBT_CREATEWND)
    {
        wchar_t szClass[64] = {};
        ::GetClassNameW((HWND)wParam, szClass, 64);
        if (wcscmp(szClass, L"MFCGridCtrl") == 0)
            return 1;
    }
    // Other windows, the dialog itself and its controls among them, pass through as usual.
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}
} // namespace

TEST_F(PriTableLayoutDlgTest, APreviewThatCannotBeMadeIsReportedAndTheDialogCancels)
{
    CTestPrices prices(7, 3, 0);
    CTestLayoutDlg dlg(m_pPane);
    PriTableLayout layout = Pairs({{"开盘价"}});
    dlg.SetLayout(&layout);
    bool bWorked = false;
    // The hook covers this thread only and is removed right after Run, so later tests can make
    // their grids again.
    HHOOK hHook = ::SetWindowsHookExW(WH_CBT, RefuseGrids, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    INT_PTR nResult = Run(dlg, [&](CTestLayoutDlg&) { bWorked = true; });
    ::UnhookWindowsHookEx(hHook);
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_FALSE(bWorked); // ended before the user could do anything
    // With no preview window GetPreview returns null, so code using it must not run in this state.
    EXPECT_EQ(nullptr, dlg.GetPreview());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    // The failed start counts as a cancel: neither the caller's flags nor the layout file are
    // written.
    EXPECT_EQ(std::vector<unsigned char>(9, 0), Flags(m_arVert));
    EXPECT_FALSE(FileExists("FutPriTable.dat"));
}
