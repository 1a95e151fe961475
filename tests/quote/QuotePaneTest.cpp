// The quote list pane's core: settings files, a new pane, layout and visible
// rows, header captions, typed goods, the record for the next pane, and the
// page-file record read inside a whole page.
#include "QuotePane.h"
#include "QuoteIds.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "CreateContext.h"
#include "Document.h"
#include "EmptyPane.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "GroupManager.h"
#include "Page.h"
#include "PaneServices.h"
#include "StringArray.h"
#include "TitleManager.h"
#include "WholeFile.h"
#include "Mutation.h"

#include <fstream>
#include <iterator>

using namespace quotetest;

// ---- Settings files as line tables -----------------------------------------------------------------

TEST(TitleAlignFile, LinesSetTheAlignments)
{
    // Each line is parsed into a table where every title starts at 37, and only the listed pairs
    // are compared. The results show the codes: Left gives 36, Center and Middle 37, Right 38. A
    // pair with 37 therefore also states that a title was left alone, as title 6 is in the first
    // case.
    struct Case
    {
        const char* pszLine;
        std::vector<std::pair<int, int>> expected; // title, alignment
    } cases[] = {
        {"right:7,8,9", {{7, 38}, {8, 38}, {9, 38}, {6, 37}}},
        {"RIGHT:7,8,9", {{7, 38}, {9, 38}}},
        {"Left:0,12", {{0, 36}, {12, 36}}},
        {"Left:3,0", {{3, 36}, {0, 37}}}, // a final 0 is ignored, a 0 before ',' taken
        {"Center:5", {{5, 37}}},
        {"Middle:5", {{5, 37}}},
        {":5", {{5, 37}}},     // no word before ':'
        {"Left 5", {{5, 37}}}, // no ':'
        // Numbers that do not fit a title id are ignored, not wrapped.
        {"Left:256,300,254", {{0, 37}, {44, 37}, {254, 36}}},
        {"Right:511,1", {{255 - 255, 37}, {1, 38}}},
        {"Left:-1,255", {{254, 37}}},
    };
    for (const Case& c : cases)
    {
        // The table has slots 0 to 254, so title 255 has no place in it. That is why "Left:-1,255"
        // must leave the table alone: a write for either number would land outside the array.
        int align[255];
        for (int& n : align)
            n = 37;
        Gf_ParseTitleAlignLine(c.pszLine, align);
        for (const auto& e : c.expected)
            EXPECT_EQ(align[e.first], e.second) << c.pszLine << " title " << e.first;
        // Cut to a byte, 256 would become 0 and 300 would become 44. The pairs name those two, and
        // this loop widens the check: of the slots 0 to 254 only 254 may change on this line.
        if (std::string(c.pszLine) == "Left:256,300,254")
        {
            for (int i = 0; i < 254; i++)
                EXPECT_EQ(align[i], 37) << i;
        }
    }
}

TEST(TitleColorFile, LinesMakeRules)
{
    // bRule is what the parser must return. When it is false the three numbers are not compared,
    // so their zeros mean nothing. A compare title of 255 stands for none given or none usable, as
    // in "12(1)" and "7(1,abc)", and the rule itself is still made.
    struct Case
    {
        const char* pszLine;
        bool bRule;
        int nTitle;
        int nFlash;
        int nCompare;
    } cases[] = {
        {"12(1,12)", true, 12, 1, 12},
        {"12(1)", true, 12, 1, 255},
        {" 12 (1;", true, 12, 1, 255},
        {"7(0,6)", true, 7, 0, 6},
        {"7(x,6)", true, 7, 0, 6},
        {"7(1, 6 )", true, 7, 1, 6},
        {"7(1,abc)", true, 7, 1, 255},
        {"abc(1,12)", false, 0, 0, 0},
        {"(1,12)", false, 0, 0, 0},
        {"12", false, 0, 0, 0},
        // A title or compare title that does not fit a byte is no title.
        {"300(1,12)", false, 0, 0, 0},
        {"12(1,300)", true, 12, 1, 255},
    };
    for (const Case& c : cases)
    {
        // The comment flag is both input and output of the parser. Starting it at FALSE for each
        // case keeps the lines independent; the second half of the test does the opposite.
        BOOL bInComment = FALSE;
        TitleColorRule rule = {};
        EXPECT_EQ(Gf_ParseTitleColorLine(c.pszLine, bInComment, rule) != FALSE, c.bRule) << c.pszLine;
        if (!c.bRule)
            continue;
        EXPECT_EQ(rule.m_byTitleId, c.nTitle) << c.pszLine;
        EXPECT_EQ(rule.m_nFlash, c.nFlash) << c.pszLine;
        EXPECT_EQ(rule.m_byCompareTitle, c.nCompare) << c.pszLine;
    }
    // Comments span lines; a line with both marks ends the comment.
    const char* lines[] = {"/* start", "5(1,5)", "still */", "6(1)", "/* one */", "8(1)"};
    BOOL bInComment = FALSE;
    std::vector<int> kept;
    for (const char* psz : lines)
    {
        TitleColorRule rule = {};
        if (Gf_ParseTitleColorLine(psz, bInComment, rule))
            kept.push_back(rule.m_byTitleId);
    }
    EXPECT_EQ(kept, (std::vector<int>{6, 8}));
}

// ---- Pane fixture ---------------------------------------------------------------------------------

namespace
{
// Stands in for the main frame. Each record a pane hands over is appended by value, so a test can
// still read it after the pane has deleted itself, and can tell one call from several by the size
// of m_params.
class CRecordingFrame : public CQuietFrameService
{
public:
    std::vector<QuotePaneParam> m_params;
    CWnd* m_pActive = nullptr;
    BOOL m_bLinkWnd = FALSE;
    void SetQuotePaneParam(const QuotePaneParam& param) override { m_params.push_back(param); }
    CWnd* GetActivePaneWindow() override { return m_pActive; }
    BOOL GetLinkWnd() override { return m_bLinkWnd; }
    void SetLinkWnd(BOOL b) override { m_bLinkWnd = b; }
};

// A document with nothing of its own, there only because the create context of the page fixture
// needs one to hang its views on.
class CPaneTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CPaneTestDoc)
};
IMPLEMENT_DYNCREATE(CPaneTestDoc, CDocument)

std::vector<CGoodsMainInfo> GoodsTable(int nCount)
{
    // Goods i gets id 100 + i and code 6000 followed by i in two digits; the first 20 are on
    // exchange 1 and the rest on exchange 2. So i = 3 is id 103 with code 600003, and i = 20 is id
    // 120, the first of exchange 2. Many tests below rely on these numbers.
    std::vector<CGoodsMainInfo> table;
    for (int i = 0; i < nCount; i++)
    {
        char szName[16], szCode[16];
        sprintf(szName, "商品%02d", i);
        sprintf(szCode, "6000%02d", i);
        table.push_back(goodstest::MakeGoods(WORD(100 + i), szName, szCode, BYTE(i < 20 ? 1 : 2)));
    }
    return table;
}

std::vector<CTitleItem> TitleTable()
{
    // Title ids start at 1 while the vector starts at 0, so title n sits at index n - 1. That
    // makes index 0 title 1, the name column, and index 5 title 6, whose plain caption the header
    // tests look for.
    std::vector<CTitleItem> titles(66);
    for (int i = 0; i < 66; i++)
    {
        titles[i].m_byTitleId = BYTE(i + 1);
        sprintf(titles[i].m_szName, "T%d", i + 1);
        titles[i].m_fWidth = 6.0f;
    }
    strcpy(titles[0].m_szName, "名称");
    strcpy(titles[5].m_szName, "最新");
    return titles;
}
} // namespace

// Holds the goods, titles and frame service that panes reach through global pointers. The globals
// are valid from SetUp to TearDown, so a pane must be created and destroyed between the two.
class QuotePaneTest : public QuoteFixture
{
protected:
    CRecordingFrame m_frame;
    CGoodsManager* m_pGoods = nullptr;
    CTitleManager* m_pTitles = nullptr;
    std::vector<CGoodsMainInfo> m_table;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        GpPaneFrameService = &m_frame;
        // The table is a member, so it outlives the goods manager, which TearDown deletes before
        // the fixture itself goes away.
        m_table = GoodsTable(40);
        m_pGoods = new CGoodsManager;
        ASSERT_TRUE(m_pGoods->SetAllGoods(m_table.data(), WORD(m_table.size())));
        GpGoodsManager = m_pGoods;
        m_pTitles = new CTitleManager;
        std::vector<CTitleItem> titles = TitleTable();
        ASSERT_TRUE(m_pTitles->SetTitles(titles.data(), 66));
        GpTitleManager = m_pTitles;
    }
    void TearDown() override
    {
        // The windows must go first. A pane being destroyed still hands its record to
        // GpPaneFrameService, so the service and the managers have to be in place until the frame
        // and its children are gone. Only then are the globals cleared and the managers deleted.
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow(); // the panes go with it
        m_pFrame = nullptr;
        Pump();
        GpGoodsManager = NULL;
        GpTitleManager = NULL;
        delete m_pGoods;
        delete m_pTitles;
        GpPaneFrameService = NULL;
        QuoteFixture::TearDown();
    }
    // A pane as the frame's child, set up as its view would be.
    CQuotePane* MakePane(CRect rect = CRect(0, 0, 400, 300))
    {
        // The caller gets a plain pointer but must not delete it: the pane is a view that deletes
        // itself when its window is destroyed, either by the test or with the frame in TearDown.
        CQuotePane* pPane = new CQuotePane;
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, m_pFrame, 4000, NULL))
            return nullptr;
        // No frame or document runs the view's start-up here, so it is called by hand. It comes
        // after Create, because the window has to exist, and before the first sizing.
        pPane->OnInitialUpdate();
        Resize(pPane, rect.Width(), rect.Height());
        return pPane;
    }
    // The pane takes the size as the page would give it.
    static void Resize(CWnd* pPane, int cx, int cy)
    {
        pPane->MoveWindow(0, 0, cx, cy);
        // MoveWindow brings a WM_SIZE only when the size really changes. MakePane asks for the
        // size the window was created with, so without this message the pane would not lay itself
        // out there.
        pPane->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
        Pump();
    }
    // Fills the rows with consecutive goods ids, so row r shows goods nFirstGoods + r - 1. With a
    // first id of 100, row 3 is goods 102.
    static void ShowRows(CQuotePane* pPane, int nFirstGoods, int nCount)
    {
        CWordArray ids;
        for (int i = 0; i < nCount; i++)
            ids.Add(WORD(nFirstGoods + i));
        pPane->m_pItems->SetGoodsList(ids);
        // The row count has to be taken from the new list before ResizeGrid runs, or the grid
        // would be sized for the previous rows.
        pPane->m_nRows = pPane->m_pItems->GetCount();
        pPane->ResizeGrid();
    }
    // Adds to the columns already there instead of replacing them. The untitled column of a new
    // pane gives way to the first titles, and a title already shown is not added again: {1, 6}
    // followed by {6, 7} ends with three columns.
    static void ShowTitles(CQuotePane* pPane, std::initializer_list<BYTE> ids)
    {
        CByteArray ar;
        for (BYTE b : ids)
            ar.Add(b);
        pPane->AddTitles(ar, NULL);
    }
};

TEST_F(QuotePaneTest, NewPaneHasOneEmptyColumnAndOneEmptyRowOnTheLanguageTemplate)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    // The grid is the template's custom control of the language library.
    ASSERT_NE(pPane->m_grid.GetSafeHwnd(), (HWND)NULL);
    EXPECT_EQ(::GetDlgCtrlID(pPane->m_grid.m_hWnd), QUOTEPANE_GRID_ID);
    // The template is found in the language library and not in the test program, so a pane that
    // got its grid must have looked in the library's module and not in the default one.
    HRSRC hTemplate = ::FindResourceA(m_hLanguage, MAKEINTRESOURCEA(IDD_QUOTEPANE), (LPCSTR)RT_DIALOG);
    EXPECT_NE(hTemplate, (HRSRC)NULL);
    EXPECT_EQ(::FindResourceA(::GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_QUOTEPANE), (LPCSTR)RT_DIALOG),
              (HRSRC)NULL);
    EXPECT_TRUE(pPane->m_grid.HasImageList());
    EXPECT_EQ(pPane->GetPaneType(), PANE_TYPE_QUOTE);
    EXPECT_EQ(pPane->m_nColumns, 1);
    ASSERT_EQ(pPane->m_pTitles->GetSize(), 1);
    EXPECT_EQ(((CTitleInfo*)pPane->m_pTitles->GetAt(0))->m_byTitleId, NO_TITLE);
    // The row count is 1 although the goods list is empty, so it must not be read as a number of
    // goods.
    EXPECT_EQ(pPane->m_nRows, 1);
    EXPECT_TRUE(pPane->m_pItems->IsEmpty());
    // The grid's own counts include the header row and the leading column 0, hence 2 by 2 for one
    // row and one column. The same plus one applies wherever grid counts are compared below.
    EXPECT_EQ(pPane->m_grid.GetRowCount(), 2);
    EXPECT_EQ(pPane->m_grid.GetColumnCount(), 2);
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), "");
    EXPECT_EQ(pPane->m_pFormat->m_nRowHeight, 15);
    // Transfer mode written back; the grid's options too.
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("TransferModel", "Quote", "")), "ASYNC");
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("QuotePane", "WholeRowSel", "")), "1");
    // With the name column the header shows a blank caption.
    ShowTitles(pPane, {1, 6});
    EXPECT_EQ(pPane->m_nColumns, 2);
    EXPECT_EQ(pPane->GetTitleColumn(1), 1);
    EXPECT_EQ(pPane->GetTitleColumn(6), 2);
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), " ");
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 2)), "最新");
    ShowTitles(pPane, {6, 7});
    EXPECT_EQ(pPane->m_nColumns, 3); // 6 was shown already
}

TEST_F(QuotePaneTest, SettingsFilesAndTransferModeAtConstruction)
{
    // The files and the profile entry have to be written before MakePane, since the pane reads
    // them while it is being built. The second line also mixes a number that does not fit, 300,
    // with one that does, 3: the first is dropped and the second still taken.
    WriteUserFile("Data\\System\\TitleAlign.txt", "Right:7,8,9\r\nleft:300,3\r\n");
    // Four lines yield two rules: the comment line and "x(1)" make none, while "13(1)" makes one
    // whose compare title is 255.
    WriteUserFile("Data\\System\\DefTitleColor.txt", "/* rules */\r\n12(1,12)\r\n13(1)\r\nx(1)\r\n");
    m_pApp->WriteProfileString("TransferModel", "Quote", "sync");
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->m_nTitleAlign[7], 38);
    EXPECT_EQ(pPane->m_nTitleAlign[9], 38);
    EXPECT_EQ(pPane->m_nTitleAlign[3], 36);
    EXPECT_EQ(pPane->m_nTitleAlign[44], 37); // 300 did not wrap into a byte
    ASSERT_EQ(pPane->m_arTitleRules.GetSize(), 2);
    TitleColorRule* pFirst = (TitleColorRule*)pPane->m_arTitleRules[0];
    EXPECT_EQ(pFirst->m_byTitleId, 12);
    EXPECT_EQ(pFirst->m_byCompareTitle, 12);
    EXPECT_EQ(((TitleColorRule*)pPane->m_arTitleRules[1])->m_byCompareTitle, 255);
    // A mode that is already set stays as written, lower case included. Only a missing entry is
    // filled with ASYNC, as the test of a new pane shows.
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("TransferModel", "Quote", "")), "sync");
}

TEST_F(QuotePaneTest, VisibleRowsFollowTheGridsMeasuredHeights)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    ShowTitles(pPane, {1, 6});
    ShowRows(pPane, 100, 40);
    // The heights cover a middling client area, one unlikely to end on a row edge, a small one and
    // one taller than the content. At 15 pixels a row, 40 rows and the header need 615 pixels, so
    // at 1000 the end of the rows stops the count and not the window edge.
    for (int cy : {300, 157, 90, 1000})
    {
        Resize(pPane, 400, cy);
        // Rows whose top lies inside the client area, from the top row.
        CRect client;
        pPane->m_grid.GetClientRect(&client);
        int y = pPane->m_grid.GetRowHeight(0);
        int nExpected = 0;
        // A row counts as visible once its top is inside the client area, even if its bottom is
        // cut off. With 15-pixel rows and a client bottom of 90, the tops at 15, 30, 45, 60 and 75
        // count and the one at 90 does not, which gives 5.
        for (int r = pPane->m_nTopRow; r <= pPane->m_nRows && y < client.bottom; r++)
        {
            nExpected++;
            y += pPane->m_grid.GetRowHeight(r);
        }
        EXPECT_EQ(pPane->m_nVisibleRows, nExpected) << cy;
        EXPECT_EQ(pPane->m_arVisible.GetSize(), nExpected) << cy;
        EXPECT_LE(pPane->m_nTopRow + pPane->m_nVisibleRows - 1, pPane->m_nRows);
        if (nExpected > 0)
        {
            // ShowRows started at goods 100, so the first visible entry must be goods 100 + top
            // row - 1. This ties the list of visible entries to the top row and not just to the
            // right length.
            EXPECT_EQ(((CommodityItem*)pPane->m_arVisible[0])->m_wGoodsId, 100 + pPane->m_nTopRow - 1);
        }
    }
}

TEST_F(QuotePaneTest, CaptionsFromChangeTitleByGroupOneExchangeOrPlain)
{
    // The file has one section for exchange 1 and one for a group name, both renaming title 6. It
    // must be loaded into the title manager before any header is filled, since the captions are
    // taken from there.
    WriteUserFile("Data\\System\\ChangeTitle.txt", "{1}\r\n6:交易所一价;\r\n[我的组]\r\n6:组价;\r\n");
    ASSERT_TRUE(m_pTitles->LoadChangeTitle());
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    ShowTitles(pPane, {1, 6});
    ShowRows(pPane, 100, 5);
    // A section named after the group gives the caption in the first case. For a filter group a
    // single exchange decides; with an empty exchange list the first row decides, here goods 100
    // on exchange 1. With two exchanges, or a group that neither filters nor has a section, the
    // title's plain name is used.
    struct Case
    {
        const char* pszName;
        const char* pszGroup;
        BOOL bFilter;
        std::vector<BYTE> exchanges;
        const char* pszCaption;
    } cases[] = {
        {"group section", "我的组", FALSE, {}, "组价"},
        {"one exchange", "过滤", TRUE, {1}, "交易所一价"},
        {"first goods' exchange", "过滤", TRUE, {}, "交易所一价"},
        {"several exchanges", "过滤", TRUE, {1, 2}, "最新"},
        {"plain group", "别的", FALSE, {}, "最新"},
    };
    for (const Case& c : cases)
    {
        pPane->m_strGoodsGroup = c.pszGroup;
        pPane->m_bFilterGroup = c.bFilter;
        pPane->m_arGroupExchanges.RemoveAll();
        for (BYTE b : c.exchanges)
            pPane->m_arGroupExchanges.Add(b);
        // Changing the fields alone does not touch the grid. The header is rebuilt from them here,
        // so this call has to follow all three changes.
        pPane->FillHeaderRow();
        EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 2)), c.pszCaption) << c.pszName;
        EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), c.pszGroup) << c.pszName;
    }
    // The mark follows the name once, however often the caption is written.
    pPane->SetGroupCaption(TRUE);
    // The group name is still the one of the last case. A second call, and then a full header
    // refill, would show the mark twice if it were added to the caption in the grid instead of to
    // the group name.
    pPane->SetGroupCaption(TRUE);
    pPane->FillHeaderRow();
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), "别的 ★");
    pPane->SetGroupCaption(FALSE);
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), "别的");
}

TEST_F(QuotePaneTest, TypedGoods)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    ShowTitles(pPane, {1, 2});
    ShowRows(pPane, 100, 30);
    Resize(pPane, 400, 200);
    // Goods 600003 has id 103 and so sits in row 4. The test needs that row on screen, as a typed
    // goods that is visible only moves the focus.
    ASSERT_GT(pPane->m_nVisibleRows, 4);
    // Moving the grid's focus also moves the pane's current row; the steps below depend on the two
    // staying together.
    pPane->m_grid.SetFocusCell(2, 1);
    EXPECT_EQ(pPane->m_nCurRow, 2);
    // A visible goods by code: the focus moves to its row.
    pPane->OnKeyboardInput("600003");
    EXPECT_EQ(pPane->m_grid.GetFocusRow(), 4);
    EXPECT_EQ(pPane->m_nCurRow, 4);
    // Again while its row is current: nothing.
    pPane->OnKeyboardInput("商品03");
    EXPECT_EQ(pPane->m_grid.GetFocusRow(), 4);
    // Unknown: string 33, nothing changes.
    pPane->OnKeyboardInput("999999");
    // Taking the boxes also covers the two inputs before this one: exactly one message is waiting,
    // so neither the code nor the name of goods 103 brought one up.
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{LangString(IDS_QUOTE_NO_GOODS)}));
    EXPECT_EQ(pPane->m_nCurRow, 4);
    // No current row among the visible rows.
    pPane->m_nCurRow = 29;
    // Row 29 is a valid row of the 30 but lies below what a 200 pixel high pane shows. The typed
    // goods has no visible row to replace, so the user is asked to select one.
    pPane->ShowTypedGoods(7, "600001");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"请在报价窗口中选中要显示的一行!"}));
}

TEST_F(QuotePaneTest, DestructionLeavesTheNextPaneItsStart)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    ShowRows(pPane, 100, 10);
    pPane->m_strGoodsGroup = "我的组";
    // No title group has this name. The record then carries an empty title group and the system
    // flag set to 1, so the next pane is not sent looking for a group that does not exist.
    pPane->m_strTitleGroup = "无此组";
    pPane->m_nCurRow = 3;
    pPane->m_nTopRow = 2;
    pPane->m_nSysGroupId = 7;
    pPane->m_nGroupMode = 2;
    // pPane is dangling after this call, so everything below is checked on the frame's copy of the
    // record.
    pPane->DestroyWindow(); // the view deletes itself
    ASSERT_EQ(m_frame.m_params.size(), 1u);
    const QuotePaneParam& p = m_frame.m_params[0];
    // The record holds the goods of the current row, not its number: row 3 of a list starting at
    // 100 is goods 102.
    EXPECT_EQ(p.m_wGoodsId, 102);
    EXPECT_EQ(p.m_nStartRow, 2);
    EXPECT_EQ(p.m_nSysGroupId, 7);
    EXPECT_EQ(p.m_nGroupMode, 2);
    EXPECT_EQ(std::string((LPCTSTR)p.m_strTitleGroup), ""); // unknown to the title groups
    EXPECT_EQ(p.m_bSysTitleGroup, 1);
    EXPECT_EQ(p.m_bValid, 1);
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("AskBidColor", "InterNationalCommon", "")), "1");
    // A pane without goods leaves nothing.
    CQuotePane* pEmpty = MakePane();
    ASSERT_NE(pEmpty, nullptr);
    pEmpty->DestroyWindow();
    // The size is still 1 from the first pane. An empty pane must not overwrite the useful start
    // left by an earlier one.
    EXPECT_EQ(m_frame.m_params.size(), 1u);
}

// ---- The page-file record ----------------------------------------------------------------------

namespace
{
// The record of a pane: fields 1 to 23 (no filter group), then the versioned tail.
Bytes Record(int nVersion, DWORD dwTag = QUOTEPANE_RECORD_TAG, bool bFilter = false, const Bytes& rowList = Bytes())
{
    // The order and width of each field must match what the pane reads, as the record has no field
    // names or lengths to recover by. One missing or extra byte shifts everything after it,
    // including the rest of the page file.
    ByteWriter w;
    w.U32(0).U32((unsigned long)-1).U32(1).U32(dwTag);
    w.U16(0).U16(2).U8(6).U16(0).U16(60).U8(0).U16(10);
    // column list: a CObArray of two CTitleInfo; inside the page the classes and
    // objects so far are CQuotePane (1), the pane (2), CObArray (3), the array (4),
    // CTitleInfo (5), so the second column refers to class 5
    w.NewClass("CObArray").U16(2);
    // Column widths are stored a hundred times larger than shown: 8000 is read back as an m_nWidth
    // of 80.
    w.NewClass("CTitleInfo").U8(1).U32(8000).U16(0);
    w.U16(0x8000 | 5).U8(6).U32(6000).U16(0);
    w.U16(3).U16(2); // visible rows, current row
    w.NewClass("CQTPaneFormat").Append(DefaultFormatBytes());
    w.U16(1).U16(1).U16(1);
    w.Str(bFilter ? "过滤组" : "我的组").Str("");
    w.U16(bFilter ? 1 : 0);
    // The two kinds of group store different things. An ordinary group writes its rows as a tagged
    // list of a count followed by pairs of numbers, the first being the goods id, and then the
    // mark. A filter group writes only its exchanges and kinds, and its rows are worked out again
    // on loading.
    if (!bFilter)
    {
        w.NewClass("CCommodityItemMgr");
        if (rowList.empty())
            w.Raw("RGMC", 4).U16(3).U16(100).U16(1).U16(101).U16(2).U16(102).U16(3);
        else
            w.Append(rowList);
        // This follows a rowList given by the caller too, so a list that promises more rows than
        // it holds runs on into the mark and the tail.
        w.U16(1); // marked
    }
    else
        w.U16(1).U8(2).U16(0); // exchanges {2}, no kinds
    // Each version adds to the end of the one before: version 1 the link byte, version 2 the
    // header height. The number passed here must agree with the version PageWith puts into the
    // page file, or the reader expects a different tail.
    if (nVersion >= 1)
        w.U8(0); // not linked
    if (nVersion >= 2)
        w.U32(23);
    return w.m_bytes;
}
Bytes Cut(const Bytes& bytes, size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
}
} // namespace

// Puts a real page around the pane, so that records are read as part of a page file with the
// archive's class and object numbering, and a failed load can be checked against the pane that was
// showing.
class QuotePageTest : public QuotePaneTest
{
protected:
    CPaneTestDoc* m_pDoc = nullptr;
    CCreateContext m_context;
    CPage* m_pPage = nullptr;
    std::string m_strEmptyPage;

    void SetUp() override
    {
        QuotePaneTest::SetUp();
        m_pDoc = new CPaneTestDoc;
        // An MFC document normally deletes itself when its last view goes. Loading a page replaces
        // the views and TearDown deletes the document itself, so that has to be turned off to
        // avoid a double delete.
        m_pDoc->m_bAutoDelete = FALSE;
        // The page starts with an empty pane, and its class header in the saved file is the spot
        // where PageWith puts the quote pane.
        m_context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
        m_context.m_pCurrentDoc = m_pDoc;
        m_pPage = new CPage;
        ASSERT_TRUE(m_pPage->CreatePageWindow(m_pFrame, 1, 7, 7, 1, 1, &m_context, TRUE, 0x50000001));
        m_pFrame->RecalcLayout();
        Pump();
        // The page's own file of one empty pane: the frame of every page built here.
        std::string strEmpty = m_userDir->PathOf("empty.pag");
        ASSERT_TRUE(m_pPage->SavePageFile(strEmpty.c_str()));
        m_strEmptyPage = testsupport::ReadWholeFile(strEmpty);
    }
    void TearDown() override
    {
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        // With the frame cleared here, the base TearDown finds no window to destroy and goes on to
        // the globals and managers. The page and the document are deleted only after their windows
        // are gone.
        m_pFrame = nullptr;
        Pump();
        delete m_pPage;
        delete m_pDoc;
        QuotePaneTest::TearDown();
    }
    // A page file of one pane whose record is the given bytes, made from the
    // page's own file of one empty pane.
    std::string PageWith(const Bytes& record, const char* pszVersion)
    {
        const std::string& bytes = m_strEmptyPage;
        // The length is given because the text contains zero bytes. It is an archive class header:
        // the new-class mark FFFF, a zero schema, the name length 10 and the ten letters of
        // CEmptyPane, 2 + 2 + 2 + 10 = 16 bytes in all.
        const std::string strClass = std::string("\xFF\xFF\0\0\x0A\0CEmptyPane", 16);
        size_t nAt = bytes.find(strClass);
        EXPECT_NE(nAt, std::string::npos);
        std::string out = bytes.substr(0, nAt);
        // Overwrites the four version characters in the page header. The replacement must be four
        // characters as well, so that nothing behind it moves.
        out.replace(11, 4, pszVersion);
        // The pane's class header comes first in the object data, which makes CQuotePane number 1
        // and the pane itself number 2. The references inside the records count on from there.
        Bytes head = ByteWriter().NewClass("CQuotePane").Append(record).m_bytes;
        out.append((const char*)head.data(), head.size());
        // What followed the empty pane's class header is kept unchanged behind the record, so a
        // record that is read too far or not far enough also upsets the rest of the page.
        out += bytes.substr(nAt + strClass.size());
        std::string strPath = m_userDir->PathOf("quote.pag");
        EXPECT_TRUE(testsupport::WriteWholeFile(strPath, out));
        return strPath;
    }
    // Asks the page each time, because a successful load replaces its panes. The result is null
    // when the pane there is not a quote pane.
    CQuotePane* PagePane() { return DYNAMIC_DOWNCAST(CQuotePane, m_pPage->GetPane(0, 0)); }
};

TEST_F(QuotePageTest, RecordsOfEachVersionInsideAWholePage)
{
    // The last two columns show what an older record leaves to defaults: version 0 has no link
    // byte and the pane comes up linked; versions 0 and 1 have no header height and it stays at 15
    // instead of the stored 23.
    struct Case
    {
        const char* pszVersion;
        int nVersion;
        BOOL bLinked;
        int nHeaderHeight;
    } cases[] = {{"0000", 0, TRUE, 15}, {"0001", 1, FALSE, 15}, {"0002", 2, FALSE, 23}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(Record(c.nVersion), c.pszVersion).c_str())) << c.pszVersion;
        CQuotePane* pPane = PagePane();
        ASSERT_NE(pPane, nullptr) << c.pszVersion;
        EXPECT_EQ(pPane->IsLinked(), c.bLinked) << c.pszVersion;
        EXPECT_EQ(pPane->m_nHeaderHeight, c.nHeaderHeight) << c.pszVersion;
        EXPECT_EQ(pPane->m_nColumns, 2);
        EXPECT_EQ(pPane->GetTitleColumn(1), 1);
        EXPECT_EQ(pPane->GetTitleColumn(6), 2);
        EXPECT_EQ(((CTitleInfo*)pPane->m_pTitles->GetAt(0))->m_nWidth, 80);
        EXPECT_EQ(pPane->m_nRows, 3);
        EXPECT_EQ(pPane->m_nCurRow, 2);
        EXPECT_EQ(pPane->m_bGroupMarked, 1);
        EXPECT_EQ(std::string((LPCTSTR)pPane->m_strGoodsGroup), "我的组");
        EXPECT_EQ(pPane->m_pItems->GetGoodsId(3), 102u);
        EXPECT_EQ(pPane->m_grid.GetRowCount(), 4);
        EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(0, 1)), "我的组 ★");
    }
    EXPECT_TRUE(TakeBoxes().empty());

    // Stored again and read back, the record is the same.
    std::string strAgain = m_userDir->PathOf("again.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strAgain.c_str()));
    ASSERT_TRUE(m_pPage->LoadPageFile(strAgain.c_str()));
    ASSERT_NE(PagePane(), nullptr);
    EXPECT_EQ(PagePane()->m_pItems->GetGoodsId(2), 101u);
    // The page shown was loaded from the version 2 record, so 23 can only come back if saving
    // writes the tail as well.
    EXPECT_EQ(PagePane()->m_nHeaderHeight, 23);
}

TEST_F(QuotePageTest, FilterGroupComesBackWithItsCurrentGoods)
{
    CGroupManager groups(2);
    CGoodsGroupItem* pGroup = new CGoodsGroupItem;
    pGroup->m_strName = "过滤组";
    pGroup->m_bFilter = 1;
    pGroup->m_aExchanges.Add(2);
    groups.AddGroup(pGroup);
    // The group list lives on the stack of this test. The global points to it only around the load
    // and is cleared before the list goes out of scope.
    GpUserGoodsGroups = &groups;
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(Record(2, QUOTEPANE_RECORD_TAG, true), "0002").c_str()));
    GpUserGoodsGroups = NULL;
    CQuotePane* pPane = PagePane();
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->m_bFilterGroup, 1);
    ASSERT_EQ(pPane->m_arGroupExchanges.GetSize(), 1);
    // Every goods of exchange 2 now: ids 120 to 139.
    EXPECT_EQ(pPane->m_nRows, 20);
    EXPECT_EQ(pPane->m_pItems->GetGoodsId(1), 120u);
    EXPECT_EQ(pPane->m_pItems->GetGoodsId(20), 139u);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(QuotePageTest, BadRecordsEndThePageReadWithTheirMessagesOnce)
{
    std::string strGood = PageWith(Record(2), "0002");
    ASSERT_TRUE(m_pPage->LoadPageFile(strGood.c_str()));
    // Kept only to be compared by address: after a failed load the page must still hold this very
    // pane, not a new one built from the same data.
    CQuotePane* pBefore = PagePane();
    ASSERT_NE(pBefore, nullptr);
    const std::string strBad = LangString(IDS_QUOTE_RECORD_BAD);
    const std::string strReset = LangString(IDS_QUOTE_ROWS_RESET);

    // A wrong tag or a cut record gives one message, a bad row list a second one about the rows.
    // The short list promises 500 rows and soon runs out. The cut at 40 bytes falls inside the
    // class name CObArray: 28 bytes of fields, 6 of class header and only 6 of its 8 letters.
    struct Case
    {
        const char* pszName;
        Bytes record;
        std::vector<std::string> boxes; // before the page's own message
    } cases[] = {
        {"wrong tag", Record(2, 0x12345678), {strBad}},
        {"short row list",
         Record(2, QUOTEPANE_RECORD_TAG, false, ByteWriter().Raw("RGMC", 4).U16(500).U16(1).m_bytes),
         {strBad, strReset}},
        {"huge row count",
         Record(2, QUOTEPANE_RECORD_TAG, false, ByteWriter().Raw("RGMC", 4).U16(65534).m_bytes),
         {strBad, strReset}},
        {"cut record", Cut(Record(2), 40), {strBad}},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(m_pPage->LoadPageFile(PageWith(c.record, "0002").c_str())) << c.pszName;
        std::vector<std::string> boxes = TakeBoxes();
        // The size is asserted, not just expected, because the lines below index into the list and
        // take its last entry.
        ASSERT_EQ(boxes.size(), c.boxes.size() + 1) << c.pszName;
        for (size_t i = 0; i < c.boxes.size(); i++)
            EXPECT_EQ(boxes[i], c.boxes[i]) << c.pszName;
        // The page's read error names the file; the page shown stays.
        EXPECT_NE(boxes.back().find("quote.pag"), std::string::npos) << c.pszName;
        EXPECT_EQ(PagePane(), pBefore) << c.pszName;
    }
}

// Records whose objects are handed back by reference: the array itself, the
// pane, a title twice, a title as the format. The load refuses the record,
// frees only what it made, once, and the page shown stays.
TEST_F(QuotePageTest, ObjectsHandedBackByReferenceAreNeverTakenOrFreed)
{
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(Record(2), "0002").c_str()));
    CQuotePane* pBefore = PagePane();
    ASSERT_NE(pBefore, nullptr);
    const std::string strBad = LangString(IDS_QUOTE_RECORD_BAD);
    // Classes and objects so far: CQuotePane (1), the pane (2), CObArray (3),
    // the array (4), CTitleInfo (5), the first title (6).
    auto build = [](uint16_t nCount, const Bytes& before, const Bytes& between, bool bFormatIsTitle)
    {
        // The two byte strings go before the first title and between the two titles. Each holds
        // one reference, which the array counts as an element, so the count is 3 there and 2
        // otherwise. A reference adds no number of its own, so CTitleInfo stays 5 and the first
        // title 6 in every case.
        ByteWriter w;
        w.U32(0).U32((unsigned long)-1).U32(1).U32(QUOTEPANE_RECORD_TAG);
        w.U16(0).U16(2).U8(6).U16(0).U16(60).U8(0).U16(10);
        w.NewClass("CObArray").U16(nCount).Append(before);
        w.NewClass("CTitleInfo").U8(1).U32(8000).U16(0);
        w.Append(between);
        w.U16(0x8000 | 5).U8(6).U32(6000).U16(0);
        w.U16(3).U16(2);
        // The number 6 is the first title, handed back where the format object belongs. It is a
        // valid object of the wrong class, so the reader must check the type before it uses it.
        if (bFormatIsTitle)
            w.U16(6);
        else
            w.NewClass("CQTPaneFormat").Append(DefaultFormatBytes());
        w.U16(1).U16(1).U16(1).Str("我的组").Str("").U16(0);
        w.NewClass("CCommodityItemMgr").Raw("RGMC", 4).U16(1).U16(100).U16(1).U16(1);
        w.U8(0).U32(23);
        return w.m_bytes;
    };
    // Without the 0x8000 bit a number refers to an object and not to a class. The last case uses
    // this to pass off entry 1, which is the class CQuotePane, as an array element.
    struct Case
    {
        const char* pszName;
        Bytes record;
    } cases[] = {
        {"array names the pane", build(3, ByteWriter().U16(2).m_bytes, Bytes(), false)},
        {"array names itself", build(3, ByteWriter().U16(4).m_bytes, Bytes(), false)},
        {"a title twice", build(3, Bytes(), ByteWriter().U16(6).m_bytes, false)},
        {"format is a title", build(2, Bytes(), Bytes(), true)},
        {"array names the pane class", build(3, ByteWriter().U16(1).m_bytes, Bytes(), false)},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(m_pPage->LoadPageFile(PageWith(c.record, "0002").c_str())) << c.pszName;
        std::vector<std::string> boxes = TakeBoxes();
        ASSERT_FALSE(boxes.empty()) << c.pszName;
        // Only the first message is compared here; how many follow is left open, unlike in the
        // test of bad records above.
        EXPECT_EQ(boxes.front(), strBad) << c.pszName;
        EXPECT_EQ(PagePane(), pBefore) << c.pszName;
    }
    // The page still works: a sound file loads.
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(Record(2), "0002").c_str()));
    ASSERT_NE(PagePane(), nullptr);
    EXPECT_EQ(PagePane()->m_nColumns, 2);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Seeded mutations of a whole page file the page wrote: every load ends, with
// the page it made or the one shown before, and the page file is never written.
TEST_F(QuotePageTest, MutatedPageFilesNeverCrashOrChangeTheFile)
{
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(Record(2), "0002").c_str()));
    std::string strSaved = m_userDir->PathOf("saved.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strSaved.c_str()));
    const std::string strValid = testsupport::ReadWholeFile(strSaved);
    const std::string strPath = m_userDir->PathOf("mutated.pag");
    // The fixed seed makes every run go through the same 400 files, so the round number and the
    // description in a failure message are enough to find the case again.
    mutation::Random random(83);
    int nLoaded = 0;
    for (int nRound = 0; nRound < 400; nRound++)
    {
        // Each round starts from the valid file again. Changes do not pile up, so most of the file
        // stays readable and the mutation reaches deeper code than the first check.
        mutation::Bytes bytes(strValid.begin(), strValid.end());
        std::string strWhat;
        mutation::MutateFile(random, bytes, strWhat);
        const std::string strFile(bytes.begin(), bytes.end());
        ASSERT_TRUE(testsupport::WriteWholeFile(strPath, strFile));
        if (m_pPage->LoadPageFile(strPath.c_str()))
            nLoaded++;
        // Messages are expected here and their text does not matter. They are taken away so that
        // they do not collect over the rounds.
        TakeBoxes();
        ASSERT_NE(m_pPage->GetPane(0, 0), nullptr) << "round " << nRound << ": " << strWhat;
        // Compares the file on disk with what was written for this round, so a load that saved or
        // repaired the file would show up.
        EXPECT_EQ(testsupport::ReadWholeFile(strPath), strFile) << "round " << nRound << ": " << strWhat;
    }
    // Some rounds leave the record readable (a step in a value, bytes at the end).
    EXPECT_GT(nLoaded, 0);
}

TEST_F(QuotePageTest, LoadedValuesThatBreakThePanesRulesAreClamped)
{
    // Every field can be read here, but several values contradict each other: a top row of 900,
    // 500 visible rows and a current row of 70 for a list of two goods, and three columns of which
    // two have the same title. The load must succeed and bring them into range without a message.
    ByteWriter w;
    w.U32(0).U32(0).U32(1).U32(QUOTEPANE_RECORD_TAG);
    w.U16(0).U16(900).U8(6).U16(0).U16(60).U8(0).U16(10); // top row far past the rows
    w.NewClass("CObArray").U16(3);
    w.NewClass("CTitleInfo").U8(6).U32(8000).U16(0);
    w.U16(0x8000 | 5).U8(6).U32(6000).U16(0); // title 6 twice
    w.U16(0x8000 | 5).U8(7).U32(6000).U16(0);
    w.U16(500).U16(70); // visible and current rows past the rows
    w.NewClass("CQTPaneFormat").Append(DefaultFormatBytes());
    w.U16(1).U16(1).U16(1).Str("g").Str("").U16(0);
    w.NewClass("CCommodityItemMgr").Raw("RGMC", 4).U16(2).U16(100).U16(1).U16(101).U16(2).U16(0);
    w.U8(1).U32(19);
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(w.m_bytes, "0002").c_str()));
    CQuotePane* pPane = PagePane();
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->m_nColumns, 2);
    // The second column with title 6 is dropped and title 7 moves up into its place, so three
    // stored columns become two.
    EXPECT_EQ(pPane->GetTitleColumn(6), 1);
    EXPECT_EQ(pPane->GetTitleColumn(7), 2);
    EXPECT_EQ(pPane->m_nRows, 2);
    EXPECT_GE(pPane->m_nTopRow, 1);
    EXPECT_LE(pPane->m_nTopRow, 2);
    EXPECT_LE(pPane->m_nCurRow, 2);
    EXPECT_LE(pPane->m_nTopRow + pPane->m_nVisibleRows - 1, pPane->m_nRows);
    EXPECT_TRUE(TakeBoxes().empty());
}

// ---- Lists for neighbours, reload, grid lines, the menu ----------------------------------------

TEST_F(QuotePaneTest, ListsForTheChartPaneAndTheGroupDialogs)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    CString strCaption;
    CWordArray ids;
    WORD wCurrent = 0;
    // A new pane counts one row but has no goods, so the call must report failure instead of
    // returning an empty list with a current goods.
    EXPECT_FALSE(pPane->GetGoodsList(&strCaption, &ids, &wCurrent)); // empty rows
    ShowTitles(pPane, {1, 6, 7});
    ShowRows(pPane, 110, 4);
    pPane->m_strGoodsGroup = "自选";
    pPane->FillHeaderRow();
    pPane->m_nCurRow = 3;
    ASSERT_TRUE(pPane->GetGoodsList(&strCaption, &ids, &wCurrent));
    EXPECT_EQ(std::string((LPCTSTR)strCaption), "自选");
    ASSERT_EQ(ids.GetSize(), 4);
    EXPECT_EQ(ids[0], 110);
    EXPECT_EQ(ids[3], 113);
    // Current row 3 of a list starting at 110 is goods 112.
    EXPECT_EQ(wCurrent, 112);
    CByteArray titles;
    pPane->GetColumnTitleIds(titles);
    ASSERT_EQ(titles.GetSize(), 3);
    EXPECT_EQ(titles[0], 1);
    EXPECT_EQ(titles[2], 7);
    CWordArray rows;
    pPane->GetRowGoodsIds(rows);
    ASSERT_EQ(rows.GetSize(), 4);
    EXPECT_EQ(rows[1], 111);
}

TEST_F(QuotePaneTest, ReloadTakesTheGridsTopRowAndGridLinesToggle)
{
    // The pane is kept low so that 40 rows cannot fit and the grid has something to scroll.
    CQuotePane* pPane = MakePane(CRect(0, 0, 400, 150));
    ASSERT_NE(pPane, nullptr);
    ShowTitles(pPane, {1, 6});
    ShowRows(pPane, 100, 40);
    Resize(pPane, 400, 150);
    EXPECT_EQ(pPane->m_nTopRow, 1);
    // The scroll goes straight to the grid. The pane takes over the grid's new top row on the
    // reload message, which is why the test reads the row from the grid first and compares after
    // the reload.
    pPane->m_grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    int nTop = pPane->m_grid.GetFirstVisibleRow();
    ASSERT_GT(nTop, 1);
    pPane->SendMessage(WM_QUOTE_RELOAD, 0, 0);
    EXPECT_EQ(pPane->m_nTopRow, nTop);
    ASSERT_GT(pPane->m_arVisible.GetSize(), 0);
    EXPECT_EQ(((CommodityItem*)pPane->m_arVisible[0])->m_wGoodsId, 100 + nTop - 1);
    CommodityItem* pItem = nullptr;
    EXPECT_TRUE(pPane->GetVisibleEntry((WORD)nTop, &pItem));
    // Row 1 still exists but has been scrolled away. The lookup takes a row number of the whole
    // list and succeeds only for rows now on screen.
    EXPECT_FALSE(pPane->GetVisibleEntry(1, &pItem));

    EXPECT_EQ(pPane->m_pFormat->m_nGridLineMode, 3);
    // The command switches between no lines and both kinds, starting from mode 3, which is both.
    // The pane's format and the grid are checked, since the two must change together.
    pPane->SendMessage(WM_COMMAND, ID_QUOTE_GRIDLINES, 0);
    EXPECT_EQ(pPane->m_pFormat->m_nGridLineMode, 0);
    EXPECT_EQ(pPane->m_grid.GetGridLines(), GVL_NONE);
    pPane->SendMessage(WM_COMMAND, ID_QUOTE_GRIDLINES, 0);
    EXPECT_EQ(pPane->m_grid.GetGridLines(), GVL_BOTH);
}

TEST_F(QuotePaneTest, LanguageLibraryHoldsTheMenuMarksAndCursor)
{
    HMENU hMenu = ::LoadMenuA(m_hLanguage, MAKEINTRESOURCEA(IDR_QUOTEPANE_MENU));
    ASSERT_NE(hMenu, (HMENU)NULL);
    HMENU hSub = ::GetSubMenu(hMenu, 0);
    ASSERT_NE(hSub, (HMENU)NULL);
    EXPECT_NE(::GetSubMenu(hSub, 0), (HMENU)NULL); // item 0: the popup the frame replaces
    for (UINT nID : {ID_QUOTE_TITLEGROUP_SYSTEM, ID_QUOTE_TITLEGROUP_STOCK, ID_QUOTE_TITLEGROUP_FUTURES,
                     ID_QUOTE_TITLEGROUP_FOREX, ID_QUOTE_TITLEGROUP_SELECT, ID_QUOTE_GRIDLINES, ID_QUOTE_SORT,
                     ID_QUOTE_PERIOD_START, ID_QUOTE_SELECT_GOODS, ID_QUOTE_COLUMN_INTERVAL})
    {
        MENUITEMINFOA info = {};
        // Windows requires the structure size to be set before the call. The FALSE argument below
        // makes it search by command id and not by position.
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID;
        EXPECT_TRUE(::GetMenuItemInfoA(hSub, nID, FALSE, &info)) << nID;
    }
    ::DestroyMenu(hMenu);
    HBITMAP hMarks = ::LoadBitmapA(m_hLanguage, MAKEINTRESOURCEA(IDB_QUOTE_MARKS));
    ASSERT_NE(hMarks, (HBITMAP)NULL);
    BITMAP bm = {};
    ::GetObjectA(hMarks, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 5 * 9); // five images 9 pixels wide
    ::DeleteObject(hMarks);
    // A cursor loaded this way is shared by the system and must not be destroyed, unlike the menu
    // and the bitmap above.
    EXPECT_NE(::LoadCursorA(m_hLanguage, MAKEINTRESOURCEA(IDC_QUOTE_DRAGCOLUMN)), (HCURSOR)NULL);
    for (UINT nID :
         {IDS_QUOTE_RECORD_BAD, IDS_QUOTE_ROWS_RESET, IDS_QUOTE_ROWS_UNSAVED, IDS_QUOTE_NO_GOODS, IDS_QUOTE_NO_MEMORY})
        EXPECT_FALSE(LangString(nID).empty()) << nID;
}

TEST_F(QuotePageTest, AColumnListLongerThanTheByteCountIsCut)
{
    // The column count has to fit a byte. 300 stored columns are cut to 255; wrapped into a byte
    // they would be 44. The 299 columns without a title also show that the rule against a title
    // appearing twice does not apply to them.
    ByteWriter w;
    w.U32(0).U32(0).U32(1).U32(QUOTEPANE_RECORD_TAG);
    w.U16(0).U16(1).U8(0).U16(0).U16(60).U8(0).U16(10);
    w.NewClass("CObArray").U16(300);
    w.NewClass("CTitleInfo").U8(1).U32(8000).U16(0);
    for (int i = 1; i < 300; i++)
        w.U16(0x8000 | 5).U8(255).U32(8000).U16(0); // columns without a title
    w.U16(1).U16(1);
    w.NewClass("CQTPaneFormat").Append(DefaultFormatBytes());
    w.U16(1).U16(1).U16(1).Str("g").Str("").U16(0);
    w.NewClass("CCommodityItemMgr").Raw("RGMC", 4).U16(1).U16(100).U16(1).U16(0);
    w.U8(1).U32(19);
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(w.m_bytes, "0002").c_str()));
    CQuotePane* pPane = PagePane();
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->m_pTitles->GetSize(), 255);
    EXPECT_EQ(pPane->m_nColumns, 255);
    EXPECT_EQ(pPane->GetTitleColumn(1), 1);
    // Column 0 comes on top of the 255, so the grid itself needs more than a byte for its count.
    EXPECT_EQ(pPane->m_grid.GetColumnCount(), 256);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(QuotePaneTest, CurrentRowMarksAndRowGoods)
{
    CQuotePane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    ShowTitles(pPane, {1, 6});
    ShowRows(pPane, 100, 20);
    Resize(pPane, 400, 200);
    // The marker has to be on before the rows are changed, as the images checked below are set
    // while the current row moves from 2 to 5.
    pPane->m_bRowMarker = 1;
    pPane->SetCurrentRow(2);
    pPane->SetCurrentRow(5);
    EXPECT_EQ(pPane->m_grid.GetItemImage(2, 0), 2); // blank mark
    EXPECT_EQ(pPane->m_grid.GetItemImage(5, 0), 3); // current row
    pPane->SetCurrentRow(0);                        // ignored
    EXPECT_EQ(pPane->m_nCurRow, 5);
    WORD wGoods = 0, wRow = 0;
    // 0xFFFF asks for the current row: row 5 of a list starting at 100 is goods 104. Any other
    // value is looked up as a goods id, so 102 gives row 3.
    ASSERT_TRUE(pPane->GetRowGoods(0xFFFF, &wGoods, &wRow));
    EXPECT_EQ(wGoods, 104);
    EXPECT_EQ(wRow, 5);
    ASSERT_TRUE(pPane->GetRowGoods(102, &wGoods, &wRow));
    EXPECT_EQ(wRow, 3);
    // Goods 119 is in the list, in row 20, but below the visible part of a 200 pixel high pane, so
    // the lookup fails.
    EXPECT_FALSE(pPane->GetRowGoods(119, &wGoods, &wRow)); // not among the visible rows
    pPane->ClearRows(1, 2);
    EXPECT_EQ(std::string((LPCTSTR)pPane->m_grid.GetItemText(1, 2)), "");
}
