// The query list scheme shared by the list pages: columns from the settings
// file, the automatic query and hint on activation, the band above the list,
// the header-click sort with its page-wide sign and the rows' records.
#include "TradePage.h"

#include "Button.h"
#include "ClientTestSupport.h"
#include "PropertySheet.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clienttest;

namespace
{
struct SchemeRecord
{
    char m_szText[8];
    int m_nNumber;
};

// The page is given the address of this sign, so it outlasts a single page and has to be reset by
// whoever needs a known start.
int g_schemeSign = 1;

// Eleven columns ("QOrder" has eleven in the key table): 0 a text, 1 a number,
// the others not sorted.
const TradeListColumn SCHEME_COLUMNS[] = {
    {"文本", LVCFMT_LEFT, 90}, {"数字", LVCFMT_RIGHT, 70}, {"C2", LVCFMT_LEFT, 40},  {"C3", LVCFMT_LEFT, 41},
    {"C4", LVCFMT_LEFT, 42},   {"C5", LVCFMT_LEFT, 43},    {"C6", LVCFMT_RIGHT, 44}, {"C7", LVCFMT_RIGHT, 45},
    {"C8", LVCFMT_LEFT, 46},   {"C9", LVCFMT_LEFT, 47},    {"C10", LVCFMT_LEFT, 48},
};

// A minimal list page: it counts queries instead of sending them and can sort by its first two
// columns. The rest, from column settings to header clicks, is the base class at work.
class CSchemePage : public CTradeListPage
{
public:
    // "QOrder" is the prefix of the settings sections "[QOrder Page]" and "[QOrder Width]". The 11
    // must match the length of SCHEME_COLUMNS.
    CSchemePage() : CTradeListPage(130, "&2委托", "QOrder", SCHEME_COLUMNS, 11)
    {
        // The page keeps the address, not the value, so a test can switch the automatic query by
        // assigning m_nAutoQuery later.
        SetAutoQuery(&m_nAutoQuery);
        SetPageHint("按/键或本按钮查询委托-键或双击撤单");
        SetTopBand(TRADE_LIST_TOP_BAND);
        SetSortSign(&g_schemeSign);
    }
    int m_nAutoQuery = 0;
    int m_nQueries = 0;
    // Rows refer to the records by address. The vector must outlive the rows and must not grow
    // while they are shown, or the sort would read freed memory.
    void Fill(std::vector<SchemeRecord>& records)
    {
        BeginFill();
        for (SchemeRecord& record : records)
        {
            const int nRow = AppendRow(&record);
            CString strNumber;
            strNumber.Format("%d", record.m_nNumber);
            m_list.SetItemText(nRow, 0, record.m_szText);
            m_list.SetItemText(nRow, 1, strNumber);
        }
        EndFill();
    }
    // The column 0 texts from top to bottom.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            texts.push_back((LPCTSTR)m_list.GetItemText(i, 0));
        return texts;
    }

protected:
    void SendQuery() override { ++m_nQueries; }
    // The sign is handed on to the shared comparisons, which apply it themselves. Columns without
    // an order of their own return 0, so a click on them treats all records as equal.
    int CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign) override
    {
        const SchemeRecord* p1 = (const SchemeRecord*)pFirst;
        const SchemeRecord* p2 = (const SchemeRecord*)pSecond;
        if (nColumn == 0)
            return Gf_CompareListTexts(p1->m_szText, p2->m_szText, nSign);
        if (nColumn == 1)
            return Gf_CompareListNumbers(p1->m_nNumber, p2->m_nNumber, nSign);
        return 0;
    }
};

class QueryListSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strSavedIni = g_IniPath;
        // The settings path points into the test's own folder, so reading and saving columns does
        // not touch real settings. TearDown puts the old path back.
        g_IniPath = m_folder.FileText(L"Cantrel.ini");
        g_schemeSign = 1;
    }
    void TearDown() override
    {
        if (m_sheet.m_hWnd != nullptr)
            m_sheet.DestroyWindow();
        g_IniPath = m_strSavedIni;
    }
    void WriteIni(const std::string& strText) { WriteFileBytes(m_folder.File(L"Cantrel.ini"), strText); }
    // The page in a modeless sheet that carries the hint button.
    void Show(CSchemePage& page)
    {
        m_sheet.AddPage(&page);
        ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        // The button is created after the sheet, so the page's first activation inside Create
        // happened without it. Tests that look at the hint activate the page again.
        ASSERT_TRUE(m_hint.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &m_sheet, TRADE_HINT_BUTTON_ID));
        ASSERT_NE(nullptr, page.GetList().m_hWnd);
    }

    ProgramFolder m_folder;
    CString m_strSavedIni;
    CPropertySheet m_sheet;
    CButton m_hint;
};

struct ColumnCase
{
    const char* m_pszName;
    const char* m_pszIni;
    // Expected column order, as the list reports it and as it is read back from the settings.
    int m_nOrder[11];
    int m_nWidth[11]; // as the list shows them
};

TEST_F(QueryListSchemeTest, ColumnsFromTheSettings)
{
    // A stored width of 0 is a valid value and is kept, while -1 or a missing key gives the
    // table's width. The order is taken whole or not at all: in the last case 0=1 and 1=0 would be
    // a valid swap, but 10=11 lies beyond the last column 10 and the natural order replaces
    // everything.
    const ColumnCase cases[] = {
        {"no sections",
         "[Config]\r\nx=1\r\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {90, 70, 40, 41, 42, 43, 44, 45, 46, 47, 48}},
        {"stored order and widths, 0 kept, -1 default",
         "[QOrder Page]\r\n0=10\r\n1=9\r\n2=8\r\n3=7\r\n4=6\r\n5=5\r\n6=4\r\n7=3\r\n8=2\r\n9=1\r\n10=0\r\n"
         "[QOrder Width]\r\n0=0\r\n1=-1\r\n2=120\r\n",
         {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         {0, 70, 120, 41, 42, 43, 44, 45, 46, 47, 48}},
        {"a repeated column gives the natural order",
         "[QOrder Page]\r\n0=1\r\n1=1\r\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {90, 70, 40, 41, 42, 43, 44, 45, 46, 47, 48}},
        {"a column out of range gives the natural order",
         "[QOrder Page]\r\n0=1\r\n1=0\r\n10=11\r\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {90, 70, 40, 41, 42, 43, 44, 45, 46, 47, 48}},
    };
    for (const ColumnCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        WriteIni(c.m_pszIni);
        // Constructed after WriteIni on purpose, as the constructor already reads the stored order
        // and widths.
        CSchemePage page;
        ASSERT_EQ(11, page.GetColumnCount());
        CPropertySheet sheet;
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION));
        int order[11], widths[11];
        page.GetColumns(order, widths);
        EXPECT_EQ(std::vector<int>(c.m_nOrder, c.m_nOrder + 11), std::vector<int>(order, order + 11));
        EXPECT_EQ(std::vector<int>(c.m_nWidth, c.m_nWidth + 11), std::vector<int>(widths, widths + 11));
        // Headers and alignment from the page's table.
        char szHeader[32] = {};
        LVCOLUMN column = {};
        column.mask = LVCF_TEXT | LVCF_FMT;
        column.pszText = szHeader;
        column.cchTextMax = sizeof(szHeader);
        // Column 1 is asked for by its own index, not its position on screen, so the answer is the
        // same when the order is reversed.
        ASSERT_TRUE(page.GetList().GetColumn(1, &column));
        EXPECT_STREQ("数字", szHeader);
        EXPECT_EQ(LVCFMT_RIGHT, column.fmt & LVCFMT_JUSTIFYMASK);
        // The sheet's closing writes back what the list holds.
        page.SaveColumns();
        // This page gets no window; its constructor alone reads back what SaveColumns wrote. The
        // width stored as -1 now comes back as 70, the width the list really had.
        CSchemePage again;
        EXPECT_EQ(std::vector<int>(c.m_nOrder, c.m_nOrder + 11),
                  std::vector<int>(again.GetStoredOrder(), again.GetStoredOrder() + 11));
        EXPECT_EQ(std::vector<int>(c.m_nWidth, c.m_nWidth + 11),
                  std::vector<int>(again.GetStoredWidths(), again.GetStoredWidths() + 11));
        // TearDown looks after m_sheet only, so this local sheet is closed before the next case.
        sheet.DestroyWindow();
    }
}

TEST_F(QueryListSchemeTest, FirstClicksAndTheSharedSign)
{
    // The click turns the sign to -1 before sorting. Texts then descend to c, b, a and numbers
    // ascend through 1, 2, 3, which is c, b, a as well. With sign 1 both columns give a, b, c, so
    // the same lists serve either column.
    std::vector<SchemeRecord> records = {{"b", 2}, {"c", 1}, {"a", 3}};
    struct Step
    {
        int m_nColumn;
        std::vector<std::string> m_texts;
        // The sign expected after the click. It flips even for column 2, which leaves the rows
        // where they are.
        int m_nSignAfter;
    };
    // Fresh sign: a text column's first click sorts descending, a number
    // column's ascending; every further click on any header reverses.
    const std::vector<std::vector<Step>> runs = {
        {{0, {"c", "b", "a"}, -1}, {0, {"a", "b", "c"}, 1}, {1, {"c", "b", "a"}, -1}, {1, {"a", "b", "c"}, 1}},
        {{1, {"c", "b", "a"}, -1}, {0, {"a", "b", "c"}, 1}, {2, {"a", "b", "c"}, -1}},
    };
    for (const auto& run : runs)
    {
        // The second run ends at -1, and the sign is shared by all pages, so every run begins by
        // setting it back.
        g_schemeSign = 1;
        CSchemePage page;
        CPropertySheet sheet;
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION));
        page.Fill(records);
        for (const Step& step : run)
        {
            // The header click as the list sends it.
            NMLISTVIEW nm = {};
            nm.hdr.hwndFrom = page.GetList().m_hWnd;
            nm.hdr.idFrom = TRADE_LIST_ID;
            nm.hdr.code = LVN_COLUMNCLICK;
            nm.iItem = -1;
            nm.iSubItem = step.m_nColumn;
            // The notification goes straight to the page, as if from its list, and so passes
            // through the page's own message handling.
            EXPECT_EQ(0, page.SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&nm));
            EXPECT_EQ(step.m_texts, page.Texts()) << "column " << step.m_nColumn;
            EXPECT_EQ(step.m_nSignAfter, g_schemeSign);
        }
        sheet.DestroyWindow();
    }
}

TEST_F(QueryListSchemeTest, RowsWithoutRecordsSortByTheSign)
{
    std::vector<SchemeRecord> records = {{"b", 2}};
    CSchemePage page;
    Show(page);
    page.Fill(records);
    CListCtrl& list = page.GetList();
    // The last argument is the item data; 0 makes this a row without a record.
    ASSERT_EQ(1, list.InsertItem(LVIF_TEXT | LVIF_PARAM, 1, "null", 0, 0, 0, 0));
    EXPECT_EQ(&records[0], page.GetRowRecord(0));
    EXPECT_EQ(nullptr, page.GetRowRecord(1));
    // Row 2 does not exist. A row number past the end gives null, just like a row without a
    // record.
    EXPECT_EQ(nullptr, page.GetRowRecord(2));
    page.ClickColumn(0); // sign -1: a row without record goes last
    EXPECT_EQ((std::vector<std::string>{"b", "null"}), page.Texts());
    page.ClickColumn(0); // sign 1: first
    EXPECT_EQ((std::vector<std::string>{"null", "b"}), page.Texts());
}

TEST(QueryListCompare, TextsAsUnsignedBytesNumbersTheOtherWay)
{
    struct Case
    {
        const char* m_pszFirst;
        const char* m_pszSecond;
        int m_nSign;
        int m_nResult;
    };
    // As signed characters 0x80 would be -128 and sort before 0x7F, so that pair fails unless
    // bytes are compared unsigned. A null text counts as an empty one.
    const Case cases[] = {
        {"a", "b", 1, -1},
        {"b", "a", 1, 1},
        {"ab", "a", 1, 1},
        {"a", "a", -1, 0},
        {"a", "b", -1, 1},
        // The sell word (A3 A0 C2 F4) orders before "买" (C2 F2), high bytes unsigned.
        {"\xA1\xA1\xC2\xF4", "买", 1, -1},
        {"\x7F", "\x80", 1, -1},
        {nullptr, "", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_nResult, Gf_CompareListTexts(c.m_pszFirst, c.m_pszSecond, c.m_nSign))
            << (c.m_pszFirst ? c.m_pszFirst : "null") << " " << c.m_pszSecond << " " << c.m_nSign;
    // With sign 1 the larger number comes first, the reverse of the texts, so 5 against 3 gives
    // -1.
    EXPECT_EQ(-1, Gf_CompareListNumbers(5, 3, 1));
    EXPECT_EQ(1, Gf_CompareListNumbers(3, 5, 1));
    EXPECT_EQ(1, Gf_CompareListNumbers(5, 3, -1));
    EXPECT_EQ(0, Gf_CompareListNumbers(12.5, 12.50, 1));
}

TEST_F(QueryListSchemeTest, AutomaticQueryOnAndOff)
{
    std::vector<SchemeRecord> records = {{"b", 2}, {"c", 1}};
    CSchemePage page;
    Show(page);
    const CString strHint = "按/键或本按钮查询委托-键或双击撤单";

    // Off: the rows stay, nothing is sent, the hint is set anyway.
    page.Fill(records);
    // The text is emptied and the button enabled beforehand, so whatever is found afterwards was
    // done by this activation.
    m_hint.SetWindowText("");
    m_hint.EnableWindow(TRUE);
    EXPECT_TRUE(page.OnSetActive());
    EXPECT_EQ(2, page.GetList().GetItemCount());
    EXPECT_EQ(0, page.m_nQueries);
    EXPECT_TRUE(m_hint.IsWindowEnabled());
    CString strText;
    m_hint.GetWindowText(strText);
    EXPECT_EQ(strHint, strText);

    // On: emptied, the button disabled until the answer, the query sent.
    page.m_nAutoQuery = 1;
    m_hint.SetWindowText("");
    EXPECT_TRUE(page.OnSetActive());
    EXPECT_EQ(0, page.GetList().GetItemCount());
    EXPECT_EQ(1, page.m_nQueries);
    // No answer arrives in this test, so the button stays disabled.
    EXPECT_FALSE(m_hint.IsWindowEnabled());
    m_hint.GetWindowText(strText);
    EXPECT_EQ(strHint, strText);
}

TEST_F(QueryListSchemeTest, ListFillsThePageBelowTheBand)
{
    CSchemePage page;
    Show(page);
    // The new size makes Windows send WM_SIZE, on which the list is laid out again.
    page.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    CRect rcPage, rcList;
    page.GetClientRect(&rcPage);
    page.GetList().GetWindowRect(&rcList);
    // GetWindowRect gives screen coordinates; they have to be converted to the page's own before
    // they can be compared with its client area.
    page.ScreenToClient(&rcList);
    EXPECT_EQ(CRect(0, TRADE_LIST_TOP_BAND, rcPage.right, rcPage.bottom), rcList);
    // Without a band the list covers the whole page.
    page.SetTopBand(0);
    // The size differs from the previous one because setting an unchanged size sends no WM_SIZE,
    // and the list might keep its old place.
    page.SetWindowPos(nullptr, 0, 0, 320, 220, SWP_NOZORDER | SWP_NOMOVE);
    page.GetClientRect(&rcPage);
    page.GetList().GetWindowRect(&rcList);
    page.ScreenToClient(&rcList);
    EXPECT_EQ(rcPage, rcList);
}
} // namespace
