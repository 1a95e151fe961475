// The page: pushed-record dispatch, split and delete, and the page file
// (golden bytes, class records, damaged files, rescaling, partly read files).
#include "PaneTestSupport.h"
#include "File.h"
#include "Page.h"
#include "WindowTestSupport.h"
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
const DWORD kPageStyle = 0x50000001;

// Little-endian bytes built by hand.
struct Bytes
{
    // The methods return *this, so a chain of calls reads in the order of the bytes in the file.
    std::vector<unsigned char> v;
    Bytes& U8(int x)
    {
        v.push_back((unsigned char)x);
        return *this;
    }
    // The low byte goes first: 0x8001 becomes 01 80.
    Bytes& U16(int x) { return U8(x & 0xFF).U8((x >> 8) & 0xFF); }
    Bytes& U32(DWORD x) { return U16(x & 0xFFFF).U16(x >> 16); }
    // A longer text is cut at n bytes and no terminator is added beyond the padding: Text("END",
    // 5) gives 45 4E 44 00 00.
    Bytes& Text(const char* psz, size_t n) // n bytes, zero-padded
    {
        for (size_t k = 0; k < n; k++)
            U8(k < strlen(psz) ? psz[k] : 0);
        return *this;
    }
    // A string as the archive stores it when short: one length byte, then the characters without a
    // terminator. "bc" becomes 02 62 63.
    Bytes& Str(const char* psz) { return U8((int)strlen(psz)).Text(psz, strlen(psz)); }
    // The archive's record for a class met for the first time: tag 0xFFFF, schema 0, name length,
    // name. "CEmptyPane" takes 2 + 2 + 2 + 10 = 16 bytes; the offsets in the tests depend on that.
    Bytes& Class(const char* psz) { return U16(0xFFFF).U16(0).U16((int)strlen(psz)).Text(psz, strlen(psz)); }
    Bytes& Append(const Bytes& other)
    {
        v.insert(v.end(), other.v.begin(), other.v.end());
        return *this;
    }
};

// The 88 fixed bytes: head, status-bar flag, page kind, chart entry, page text.
Bytes Head(BOOL bStatusBar = TRUE, const char* pszHeader = "TOVAN", const char* pszChart = "0004")
{
    Bytes b;
    // The chart, quote and news versions start at offsets 6, 11 and 16, each with four digits and
    // a zero byte. These two lines together fill offsets 0 to 55.
    b.Text(pszHeader, 6).Text(pszChart, 5).Text("0002", 5).Text("0003", 5).U8(1).Text("", 19).U8(0);
    b.U32(0).U32(0).U16(0).U32(1);
    // The status-bar flag is at offset 56 and the page kind, 9, at 60.
    b.U32(bStatusBar ? 1 : 0).U32(9);
    b.U32(4).U32(0).U32(1).U32(0).U8(0).U32(106).U16(0);
    // The page text is empty, just a zero length byte at offset 87. A page with text would move
    // what follows, so the fixed offsets hold only for an empty one.
    b.U8(0);
    return b;
}

// A file that cannot be opened gives an empty vector, which the comparisons then report. Binary
// mode keeps line-end bytes as they are.
std::vector<unsigned char> ReadBytes(const CString& strPath)
{
    std::ifstream in((LPCTSTR)strPath, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const CString& strPath, const std::vector<unsigned char>& bytes)
{
    // Truncation matters because the tests write shorter contents over the same path; leftover
    // bytes would complete a file that is meant to be cut.
    std::ofstream out((LPCTSTR)strPath, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

class PageTest : public PaneFixture
{
protected:
    // Owned by the fixture and deleted in DeleteWindows.
    CPage* m_pPage = nullptr;

    void SetUp() override
    {
        PaneFixture::SetUp();
        // Cells that a page creates by itself get a CEmptyPane, which the tests rely on for cells
        // they did not fill with Put.
        m_context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
    }
    // Makes a page of one child with one pane, able to grow to seven children of seven panes, and
    // returns null on failure. It overwrites m_pPage, so a second call in a test needs
    // DeleteWindows first.
    CPage* MakePage(int nOrientation = 1)
    {
        m_pPage = new CPage;
        if (!m_pPage->CreatePageWindow(m_pFrame, nOrientation, 7, 7, 1, 1, &m_context, TRUE, kPageStyle))
            return nullptr;
        // Lays the page out and lets pending messages run, so that the sizes read by the tests are
        // settled.
        m_pFrame->RecalcLayout();
        WindowTest::DrainMessages();
        return m_pPage;
    }
    void DeleteWindows() override
    {
        // The windows go first, while the page object still exists. The pointer is then cleared,
        // so that a further call deletes nothing.
        PaneFixture::DeleteWindows();
        delete m_pPage;
        m_pPage = nullptr;
    }
    // Puts a new pane of the class at (i, j).
    template <class T>
    T* Put(int i, int j)
    {
        // The pane is created here and handed to the page, which replaces the one at that place.
        // Null means that the page refused it, so callers check the result before using it.
        T* pPane = new T;
        if (!m_pPage->ReplaceViewAndSize(i, j, pPane, WS_CHILD | WS_VISIBLE))
            return nullptr;
        return pPane;
    }
    // Lists the pane windows child by child, with NULL for a missing pane so that positions do not
    // shift. Two equal lists mean that the same windows are still in the same places.
    std::vector<HWND> PaneHandles() const
    {
        std::vector<HWND> handles;
        for (int i = 0; i < m_pPage->GetSplitterCount(); i++)
            for (int j = 0; j < m_pPage->GetPaneCount(i); j++)
                handles.push_back(m_pPage->GetPane(i, j) ? m_pPage->GetPane(i, j)->m_hWnd : NULL);
        return handles;
    }
    // The one page of one empty pane, as the page writes it.
    Bytes Golden(BOOL bStatusBar = TRUE)
    {
        // Styles and sizes are taken from the live page, because they depend on the window and
        // cannot be constants.
        CWnd* pPane = m_pPage->GetPane(0, 0);
        Bytes b = Head(bStatusBar);
        // Twenty bytes from offset 88: orientation at 88, delete permission at 92, number of
        // children at 96, active child at 100.
        b.U32(1).U32(m_pPage->GetDeleteAllowed()).U32(1).U32(0).U32(0);
        // For the one child: style at offset 108, pane count at 112, child size at 116, pane size
        // at 120.
        b.U32(m_pPage->GetSplitterStyle(0)).U32(1).U32(m_pPage->GetSplitterSize(0)).U32(m_pPage->GetPaneSize(0, 0));
        // The object count is at offset 124 and the class record fills 126 to 141. CEmptyPane adds
        // no data of its own.
        b.U16(1).Class("CEmptyPane");
        // The pane's style is at offset 144 and the closing mark at 148, which brings the file to
        // 153 bytes.
        b.U16(1).U32(pPane->GetStyle());
        b.Text("END", 5);
        return b;
    }
};
} // namespace

// ---- Dispatch ---------------------------------------------------------------------------------

TEST_F(PageTest, PushedRecordsReachThePanesThatWantThem)
{
    ASSERT_NE(MakePage(1), nullptr);
    // Four splits give five panes. Four are replaced below and the last stays a CEmptyPane.
    for (int k = 0; k < 4; k++)
        ASSERT_TRUE(m_pPage->SplitActivePane(0));
    CQuotePane* pQuote = Put<CQuotePane>(0, 0);
    CTestMarketStatPane* pStat = Put<CTestMarketStatPane>(0, 1);
    CGraphPane* pChart = Put<CGraphPane>(0, 2);
    CNewsPane* pNews = Put<CNewsPane>(0, 3);
    ASSERT_TRUE(pQuote && pStat && pChart && pNews);
    CWnd* pOldMain = AfxGetApp()->m_pMainWnd;
    // Records of class 10 are dispatched only while the application has a main window. The old
    // pointer is restored at the end.
    AfxGetApp()->m_pMainWnd = m_pFrame;
    std::vector<std::pair<int, int>> titles;
    // Static because the hook is a plain function pointer: its lambda can capture nothing and so
    // reaches only static objects. They outlive the test and are therefore cleared first.
    static std::vector<BYTE> s_titles;
    s_titles.clear();
    static std::vector<int> s_lengths;
    s_lengths.clear();
    OnNewsTitlePushed = [](BYTE byType, const void*, int nLength) {
        s_titles.push_back(byType);
        s_lengths.push_back(nLength);
    };
    char record[16] = {3};
    struct Case
    {
        BYTE byClass, byType;
        // 0x1234 lies in the lowest part of the address space, which Windows never maps. Such a
        // record must give 1 without reaching the hook or a pane.
        void* pRecord;
        int nResult;
        // The number of records each pane, and the title hook, must get. Types 30 and 0 of class
        // 10 reach the quote and statistics panes, types 39 and 81 the chart as well; class 12
        // goes to the news pane and the hook.
        size_t nQuote, nStat, nChart, nNews, nTitles;
    } cases[] = {
        {10, 30, record, 1, 1, 1, 0, 0, 0}, {10, 39, record, 1, 1, 1, 1, 0, 0},
        {10, 0, record, 1, 1, 1, 0, 0, 0},  {10, 81, record, 1, 1, 1, 1, 0, 0},
        {12, 2, record, 0, 0, 0, 0, 0, 0},  {12, 1, (void*)0x1234, 1, 0, 0, 0, 0, 0},
        {12, 1, record, 1, 0, 0, 0, 1, 1},  {12, 50, record, 1, 0, 0, 0, 1, 1},
        {11, 13, record, 1, 0, 0, 0, 0, 0}, {13, 1, record, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so the counts are for one record rather than running totals.
        pQuote->m_received.clear();
        pStat->m_received.clear();
        pChart->m_received.clear();
        pNews->m_received.clear();
        s_titles.clear();
        EXPECT_EQ(m_pPage->OnReceive(c.byClass, c.byType, c.pRecord, (int)sizeof(record)), c.nResult)
            << (int)c.byClass << "/" << (int)c.byType;
        EXPECT_EQ(pQuote->m_received.size(), c.nQuote) << (int)c.byClass << "/" << (int)c.byType;
        EXPECT_EQ(pStat->m_received.size(), c.nStat) << (int)c.byClass << "/" << (int)c.byType;
        EXPECT_EQ(pChart->m_received.size(), c.nChart) << (int)c.byClass << "/" << (int)c.byType;
        EXPECT_EQ(pNews->m_received.size(), c.nNews) << (int)c.byClass << "/" << (int)c.byType;
        EXPECT_EQ(s_titles.size(), c.nTitles);
    }
    // The hook gets the packet's length; a news packet without one reaches neither hook nor panes.
    ASSERT_FALSE(s_lengths.empty());
    EXPECT_EQ(s_lengths.back(), (int)sizeof(record));
    s_titles.clear();
    pNews->m_received.clear();
    EXPECT_EQ(m_pPage->OnReceive(12, 1, record), 1);
    EXPECT_EQ(m_pPage->OnReceive(12, 1, record, 0), 1);
    EXPECT_TRUE(s_titles.empty());
    EXPECT_TRUE(pNews->m_received.empty());
    // Index values: the ticker redraws the breadth slot the record names, with no price item.
    record[0] = 2;
    EXPECT_EQ(m_pPage->ReceiveData(11, 14, record), 1);
    ASSERT_EQ(m_frameService.m_quotes.size(), 1u);
    EXPECT_EQ(m_frameService.m_quotes[0].nType, 0);
    EXPECT_EQ(m_frameService.m_quotes[0].pRecord, nullptr);
    EXPECT_EQ(m_frameService.m_quotes[0].nRedraw, 1);
    EXPECT_EQ(m_frameService.m_quotes[0].nSlot, 2);
    // A throwing pane ends the dispatch with 1; the panes after it get nothing.
    pQuote->m_received.clear();
    pStat->m_received.clear();
    // The quote pane is at (0, 0), ahead of the statistics pane at (0, 1), so its exception comes
    // before the other is served. The flag is static and must be cleared again for later
    // dispatches.
    CQuotePane::s_bThrow = true;
    EXPECT_EQ(m_pPage->OnReceive(10, 39, record), 1);
    CQuotePane::s_bThrow = false;
    EXPECT_TRUE(pStat->m_received.empty());
    // Without a main window class 10 gives 0.
    AfxGetApp()->m_pMainWnd = NULL;
    EXPECT_EQ(m_pPage->OnReceive(10, 39, record), 0);
    AfxGetApp()->m_pMainWnd = pOldMain;
    OnNewsTitlePushed = NULL;
}

TEST_F(PageTest, ColourStyleReachesEveryPane)
{
    ASSERT_NE(MakePage(0), nullptr);
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    static std::vector<int> s_quote, s_news, s_chart;
    s_quote.clear();
    s_news.clear();
    s_chart.clear();
    // Only the quote hook is saved and restored here; the other two are set back to NULL at the
    // end.
    PFN_STYLE_PRESET pfnQuoteStyle = Gf_SetQuoteColorStyle;
    Gf_SetQuoteColorStyle = [](int n) { s_quote.push_back(n); };
    ApplyNewsStylePreset = [](int n) { s_news.push_back(n); };
    Gf_SetGraphSysStyle = [](int n) { s_chart.push_back(n); };
    EXPECT_EQ(m_pPage->SetColorStyle(3), 2);
    EXPECT_EQ(m_pPage->GetColorStyle(), 3);
    // Both panes are empty ones, yet each of the three hooks is called twice: the style is applied
    // once per pane, whatever its class.
    EXPECT_EQ(s_quote, std::vector<int>({3, 3}));
    EXPECT_EQ(s_news.size(), 2u);
    EXPECT_EQ(s_chart.size(), 2u);
    Gf_SetQuoteColorStyle = pfnQuoteStyle;
    ApplyNewsStylePreset = Gf_SetGraphSysStyle = NULL;
}

// ---- Split and delete ------------------------------------------------------------------------

TEST_F(PageTest, SplitAndDeleteInBothOrientations)
{
    for (int nOrientation = 0; nOrientation <= 1; nOrientation++)
    {
        ASSERT_NE(MakePage(nOrientation), nullptr);
        // The direction that makes a new child.
        const int nNewChild = nOrientation == 1 ? 1 : 0;
        // In orientation 1 direction 1 adds a child and direction 0 adds a pane to the active
        // child; in orientation 0 it is the other way round.
        const int nNewPane = 1 - nNewChild;
        int S = m_pPage->GetSplitterSize(0);
        ASSERT_TRUE(m_pPage->SplitActivePane(nNewChild));
        EXPECT_EQ(m_pPage->GetSplitterCount(), 2);
        // Each half loses part of the bar between them, so the size is compared within 8 pixels.
        EXPECT_NEAR(m_pPage->GetSplitterSize(0), S / 2, 8);
        // Goes from two children to seven. The split after that must fail and leave the count as
        // it was.
        for (int k = 2; k < 7; k++)
            ASSERT_TRUE(m_pPage->SplitActivePane(nNewChild)) << k;
        EXPECT_EQ(m_pPage->GetSplitterCount(), 7);
        EXPECT_FALSE(m_pPage->SplitActivePane(nNewChild));
        EXPECT_EQ(m_pPage->GetSplitterCount(), 7);
        // Notes which child holds the active pane, because the pane splits below all land in that
        // child.
        int i = 0, j = 0;
        ASSERT_TRUE(m_pPage->GetActivePanePos(i, j));
        for (int k = 1; k < 7; k++)
            ASSERT_TRUE(m_pPage->SplitActivePane(nNewPane)) << k;
        EXPECT_EQ(m_pPage->GetPaneCount(i), 7);
        EXPECT_FALSE(m_pPage->SplitActivePane(nNewPane));
        EXPECT_EQ(m_pPage->GetPaneCount(i), 7);

        // Deleting one of several panes keeps the child; the only pane takes its child along.
        ASSERT_TRUE(m_pPage->DeleteActivePane());
        EXPECT_EQ(m_pPage->GetPaneCount(i), 6);
        EXPECT_EQ(m_pPage->GetSplitterCount(), 7);
        // Any other child still has a single pane, so deleting that pane must remove the child
        // too.
        int nOther = i == 0 ? 1 : 0;
        ASSERT_TRUE(m_pPage->ActivatePane(nOther, 0));
        ASSERT_EQ(m_pPage->GetPaneCount(nOther), 1);
        ASSERT_TRUE(m_pPage->DeleteActivePane());
        EXPECT_EQ(m_pPage->GetSplitterCount(), 6);
        // The second turn makes its own page and would otherwise lose the pointer to this one.
        DeleteWindows();
    }
}

TEST_F(PageTest, SplitHalvesAreTruncated)
{
    ASSERT_NE(MakePage(1), nullptr);
    // The width before the split, against which both halves and their sum are measured.
    int s = m_pPage->GetPaneSize(0, 0);
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    ASSERT_EQ(m_pPage->GetPaneCount(0), 2);
    // The new pane takes half (truncated) of the old one's width, less the bar.
    EXPECT_NEAR(m_pPage->GetPaneSize(0, 0), s / 2, m_pPage->GetSplitter(0)->GetBarWidth() + 2);
    EXPECT_NEAR(m_pPage->GetPaneSize(0, 0) + m_pPage->GetPaneSize(0, 1), s, m_pPage->GetSplitter(0)->GetBarWidth() + 2);
}

// ---- Page file -------------------------------------------------------------------------------

TEST_F(PageTest, GoldenFileOfOneEmptyPane)
{
    ASSERT_NE(MakePage(1), nullptr);
    CString strPath = UserPath("one.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strPath));
    std::vector<unsigned char> bytes = ReadBytes(strPath);
    Bytes golden = Golden();
    // 88 head + 20 page + 16 child and pane sizes + 2 count + 16 class record + 6 style record + 5
    // end mark = 153.
    ASSERT_EQ(bytes.size(), 153u);
    EXPECT_EQ(bytes, golden.v);
    // Saving sets the versions too: no file has been loaded at this point.
    EXPECT_EQ(m_pPage->GetChartVersion(), CString("0004"));
    EXPECT_EQ(m_pPage->GetQuoteVersion(), CString("0002"));
    EXPECT_EQ(m_pPage->GetNewsVersion(), CString("0003"));
    // Read back and written again: the same bytes.
    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    CString strAgain = UserPath("again.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strAgain));
    EXPECT_EQ(ReadBytes(strAgain), bytes);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PageTest, PanesWithDataAndSharedClassRecords)
{
    ASSERT_NE(MakePage(1), nullptr);
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    CDataPane* pFirst = Put<CDataPane>(0, 0);
    CDataPane* pSecond = Put<CDataPane>(0, 1);
    ASSERT_TRUE(pFirst && pSecond);
    pFirst->m_nValue = 11;
    pFirst->m_strText = "甲";
    pSecond->m_nValue = 22;
    pSecond->m_strText = "bc";
    CString strPath = UserPath("data.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strPath));
    std::vector<unsigned char> bytes = ReadBytes(strPath);
    Bytes objects;
    // Three objects follow, the first with its full class record because CDataPane has not
    // occurred before.
    objects.U16(3).Class("CDataPane").U32(11).U8(2).U8(0xBC).U8(0xD7); // "甲" in GBK
    // A class already stored is named by its number with the high bit set: 0x8000 | 1 is the first
    // class of this archive, CDataPane, so the name is not repeated.
    objects.U16(0x8001).U32(22).Str("bc");
    objects.Class("CEmptyPane");
    // Offset 132, the object count: 88 head, 20 page, 12 for the child's style, pane count and
    // size, then 12 for three pane sizes.
    const size_t nAt = 88 + 20 + 12 + 12;
    ASSERT_GE(bytes.size(), nAt + objects.v.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + nAt, bytes.begin() + nAt + objects.v.size()), objects.v);

    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    // Loading builds new panes, so the pane is fetched again instead of going on with pSecond.
    CDataPane* pRead = DYNAMIC_DOWNCAST(CDataPane, m_pPage->GetPane(0, 1));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_nValue, 22);
    // Chart, quote and news version, as the pane found them while it was being read.
    EXPECT_EQ(pRead->m_strVersionsSeen, CString("0004/0002/0003"));
    EXPECT_TRUE(m_pPage->GetPane(0, 2)->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    EXPECT_FALSE(m_pPage->IsLoading());
    // Written again, the pane records are the same (the sizes are rescaled to the page).
    CString strAgain = UserPath("data2.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strAgain));
    std::vector<unsigned char> again = ReadBytes(strAgain);
    ASSERT_EQ(again.size(), bytes.size());
    // Compared from the object count to the end, which leaves out the sizes stored before it.
    EXPECT_EQ(std::vector<unsigned char>(again.begin() + nAt, again.end()),
              std::vector<unsigned char>(bytes.begin() + nAt, bytes.end()));

    // A pane reads the versions of the file it comes from.
    bytes[6] = '0';
    bytes[7] = '0';
    bytes[8] = '0';
    bytes[9] = '1';
    // Only the chart version at offsets 6 to 9 has changed, from 0004 to 0001. The pane must see
    // the new value, with the other two as before.
    WriteBytes(strPath, bytes);
    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    pRead = DYNAMIC_DOWNCAST(CDataPane, m_pPage->GetPane(0, 0));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_strVersionsSeen, CString("0001/0002/0003"));
    EXPECT_EQ(m_pPage->GetChartVersion(), CString("0001"));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

namespace
{
struct DamageCase
{
    const char* pszName;
    // Offset 126 is a special case: the file is cut there first, so the replacement is the last
    // thing in it.
    size_t nOffset;
    std::vector<unsigned char> bytes; // written at the offset
    bool bArchiveError;               // string 18 rather than the damaged-file message
};
} // namespace

TEST_F(PageTest, DamagedFilesChangeNothing)
{
    ASSERT_NE(MakePage(1), nullptr);
    // Two children, where the file describes one. The status bar, page kind and page text set
    // below also differ from the file, so a load that applied part of it before failing would be
    // noticed.
    ASSERT_TRUE(m_pPage->SplitActivePane(1));
    m_frameService.m_bStatusBar = TRUE;
    m_pPage->SetPageKind(11);
    m_pPage->m_strNewsQuery = "页面文字";
    Bytes golden = Golden();
    // Four bytes, low byte first, to put over a 32-bit field.
    auto Le = [](DWORD x)
    {
        return std::vector<unsigned char>{(unsigned char)x, (unsigned char)(x >> 8), (unsigned char)(x >> 16),
                                          (unsigned char)(x >> 24)};
    };
    // Damaged styles are built from real ones, so that the added WS_POPUP is the only thing wrong
    // with them.
    DWORD dwPaneStyle = m_pPage->GetPane(0, 0)->GetStyle();
    // Each case breaks one field of the golden file, at the offsets that Golden lays out. The last
    // names a class of ten letters that the loader does not know as a pane class; unlike
    // CMarketStatPane in the partial-load tests, it makes the file count as damaged.
    std::vector<DamageCase> cases = {
        {"bad header", 0, {'X'}, false},
        {"orientation 2", 88, Le(2), false},
        {"n 0", 96, Le(0), false},
        {"n 8", 96, Le(8), false},
        {"pane count 8", 112, Le(8), false},
        {"object count 2", 124, {2, 0}, false},
        {"popup child style", 108, Le(m_pPage->GetSplitterStyle(0) | WS_POPUP), false},
        {"popup pane style", 144, Le(dwPaneStyle | WS_POPUP), false},
        {"child style not a child", 108, Le(WS_VISIBLE), false},
        {"negative child size", 116, Le((DWORD)-5), false},
        {"negative pane size", 120, Le((DWORD)-1), false},
        {"ENX", 148, {'E', 'N', 'X'}, false},
        {"unknown class CFoo", 126, {0xFF, 0xFF, 0, 0, 10, 0, 'C', 'F', 'o', 'o', 'P', 'a', 'n', 'e', 'x', 'x'}, false},
    };
    // Taken before the first load, so every case is compared with the same original windows.
    std::vector<HWND> handles = PaneHandles();
    CString strPath = UserPath("damaged.pag");
    auto Check = [&](const char* pszName, const std::vector<unsigned char>& bytes, bool bArchiveError)
    {
        WriteBytes(strPath, bytes);
        // Emptied first, so that the one box expected below belongs to this load.
        m_recorder.m_boxes.clear();
        EXPECT_FALSE(m_pPage->LoadPageFile(strPath)) << pszName;
        ASSERT_EQ(m_recorder.m_boxes.size(), 1u) << pszName;
        CString strExpected = bArchiveError ? strPath + "-页面读取出错" : strPath + "-页面文件已损坏,无法打开!!";
        EXPECT_EQ(m_recorder.m_boxes[0].m_strText, strExpected) << pszName;
        EXPECT_EQ(PaneHandles(), handles) << pszName;
        EXPECT_EQ(m_pPage->GetSplitterCount(), 2) << pszName;
        EXPECT_EQ(m_pPage->GetPageKind(), 11) << pszName;
        EXPECT_EQ(m_pPage->m_strNewsQuery, CString("页面文字")) << pszName;
        EXPECT_EQ(m_frameService.m_nStatusBarSets, 0) << pszName;
        // The page has neither saved nor loaded a file yet, so its version is still empty and a
        // failed load must leave it so.
        EXPECT_EQ(m_pPage->GetChartVersion(), CString("")) << pszName;
    };
    for (const DamageCase& c : cases)
    {
        std::vector<unsigned char> bytes = golden.v;
        if (c.nOffset == 126)
            bytes.resize(126); // the class record replaces the rest
        // Overwrites bytes inside the file and appends those past its end. For offset 126 the
        // vector has just been cut to that length, so the whole record is appended.
        for (size_t k = 0; k < c.bytes.size(); k++)
        {
            if (c.nOffset + k < bytes.size())
                bytes[c.nOffset + k] = c.bytes[k];
            else
                bytes.push_back(c.bytes[k]);
        }
        Check(c.pszName, bytes, c.bArchiveError);
    }
    // Tries each length from 0 to 152, so the file ends once inside or before each field. The
    // complete 153 bytes are not among them.
    for (size_t nCut = 0; nCut < golden.v.size(); nCut++)
    {
        std::string strName = "cut at " + std::to_string(nCut);
        Check(strName.c_str(), std::vector<unsigned char>(golden.v.begin(), golden.v.begin() + nCut), true);
    }
    m_recorder.m_boxes.clear();
    // A missing file.
    EXPECT_FALSE(m_pPage->LoadPageFile(UserPath("none.pag")));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_recorder.m_boxes[0].m_strText, UserPath("none.pag") + "-页面不存在或者无法打开!!");
    m_recorder.m_boxes.clear();
}

TEST_F(PageTest, LowerCaseHeaderHiddenStatusBarAndActivePane)
{
    ASSERT_NE(MakePage(1), nullptr);
    Bytes golden = Golden(FALSE);
    // Changes the five letters only; the sixth byte of the field stays zero.
    memcpy(&golden.v[0], "tovan", 5);
    // The low byte of the active-child field. The file has one child, so 2 is out of range and the
    // load must fall back to pane (0, 0) instead of failing.
    golden.v[100] = 2; // active child 2 in the file
    memcpy(&golden.v[148], "end", 3);
    CString strPath = UserPath("lower.pag");
    WriteBytes(strPath, golden.v);
    m_frameService.m_bStatusBar = TRUE;
    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    EXPECT_FALSE(m_frameService.m_bStatusBar);
    // The bar was on and the file has it off, so it is set once.
    EXPECT_EQ(m_frameService.m_nStatusBarSets, 1);
    int i = -1, j = -1;
    ASSERT_TRUE(m_pPage->GetActivePanePos(i, j));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// Stored sizes keep their proportions within the new extent: 300 of 800 becomes 300 * 1000 / 800 =
// 375. The last size takes what truncation leaves over, as in 33, 33, 34, and zeros share equally,
// 101 giving 50 and 51. The two sizes of 2000000000 add up to more than 32 bits signed can hold.
// No page window is needed, as RescaleSizes is called on the class.
TEST(PageRescale, SizesTakeTheExtent)
{
    struct Case
    {
        std::vector<int> stored;
        int nExtent;
        std::vector<int> expected;
    } cases[] = {
        {{300, 500}, 1000, {375, 625}},
        {{1, 1, 1}, 100, {33, 33, 34}},
        {{0, 0}, 101, {50, 51}},
        {{0, 0, 0}, 90, {30, 30, 30}},
        {{5}, 77, {77}},
        {{2000000000, 2000000000}, 1000, {500, 500}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> result(c.stored.size());
        CPage::RescaleSizes(c.stored.data(), (int)c.stored.size(), c.nExtent, result.data());
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(PageTest, FilesWithPaneClassesThisProgramLacksAreReadInPart)
{
    ASSERT_NE(MakePage(1), nullptr);
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    CDataPane* pData = Put<CDataPane>(0, 0);
    ASSERT_NE(pData, nullptr);
    pData->m_nValue = 42;
    CString strPath = UserPath("later.pag");
    ASSERT_TRUE(m_pPage->SavePageFile(strPath));
    std::vector<unsigned char> bytes = ReadBytes(strPath);
    // The second cell becomes a market statistics pane with data of its own.
    const size_t nAt = 88 + 20 + 12 + 12;
    Bytes first;
    // The object count, the class record and one pane holding 42 and an empty string; this part of
    // the saved file is kept.
    first.U16(3).Class("CDataPane").U32(42).U8(0);
    ASSERT_EQ(std::vector<unsigned char>(bytes.begin() + nAt, bytes.begin() + nAt + first.v.size()), first.v);
    // Cuts the file after the first pane, so that the later panes can be replaced.
    bytes.resize(nAt + first.v.size());
    Bytes later;
    // The twelve bytes after the class name are data that only the missing class could read. The
    // archive stores no object lengths, so a reader cannot skip them to find the CEmptyPane
    // behind.
    later.Class("CMarketStatPane").U32(1).U32(2).U32(3).Class("CEmptyPane").U16(3).U32(0).U32(0).U32(0).Text("END", 5);
    bytes.insert(bytes.end(), later.v.begin(), later.v.end());
    WriteBytes(strPath, bytes);

    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    // The load succeeds but tells the user once, naming the class and the file.
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    CString strBox = m_recorder.m_boxes[0].m_strText;
    EXPECT_GE(strBox.Find("CMarketStatPane"), 0);
    EXPECT_GE(strBox.Find(strPath), 0);
    m_recorder.m_boxes.clear();
    ASSERT_EQ(m_pPage->GetPaneCount(0), 3);
    CDataPane* pRead = DYNAMIC_DOWNCAST(CDataPane, m_pPage->GetPane(0, 0));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_nValue, 42);
    // The unreadable cell and the one after it hold empty panes, while the pane count is the
    // file's.
    EXPECT_TRUE(m_pPage->GetPane(0, 1)->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    EXPECT_TRUE(m_pPage->GetPane(0, 2)->IsKindOf(RUNTIME_CLASS(CEmptyPane)));

    // Saving over it is refused, the file stays byte for byte; elsewhere works.
    EXPECT_FALSE(m_pPage->SavePageFile(strPath));
    // The refusal is reported in a box of its own. Writing would have replaced the pane data that
    // this program could not read.
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    m_recorder.m_boxes.clear();
    EXPECT_EQ(ReadBytes(strPath), bytes);
    CString strElsewhere = UserPath("elsewhere.pag");
    EXPECT_TRUE(m_pPage->SavePageFile(strElsewhere));
    // Loading a complete file is what lifts the refusal, so this has to come before the last save
    // over strPath.
    EXPECT_TRUE(m_pPage->LoadPageFile(strElsewhere));
    // The next load clears the mark.
    EXPECT_TRUE(m_pPage->GetPartialPath().IsEmpty());
    EXPECT_TRUE(m_pPage->SavePageFile(strPath));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PageTest, NullObjectKeepsTheEmptyPaneAndANewPageClearsThePartialMark)
{
    ASSERT_NE(MakePage(1), nullptr);
    Bytes b = Head();
    b.U32(1).U32(1).U32(1).U32(0).U32(0);
    // One child of size 300 with two panes of 100 each.
    b.U32(m_pPage->GetSplitterStyle(0)).U32(2).U32(300).U32(100).U32(100);
    // The file ends with the class record, without pane styles or an end mark: reading stops at
    // the class, so the load still succeeds in part.
    b.U16(2).U16(0).Class("CMarketStatPane"); // a null element, then a class this program does not link
    CString strPath = UserPath("null.pag");
    WriteBytes(strPath, b.v);
    ASSERT_TRUE(m_pPage->LoadPageFile(strPath));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    m_recorder.m_boxes.clear();
    ASSERT_EQ(m_pPage->GetPaneCount(0), 2);
    EXPECT_TRUE(m_pPage->GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    EXPECT_TRUE(m_pPage->GetPane(0, 1)->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    // The path of a partly read file is remembered, and SavePageFile refuses that path while it is
    // set.
    EXPECT_EQ(m_pPage->GetPartialPath(), strPath);
    m_pPage->NewPage(0);
    EXPECT_TRUE(m_pPage->GetPartialPath().IsEmpty());
    EXPECT_EQ(m_pPage->GetOrientation(), 0);
    // The same path can be written again, because the new page no longer stands for the partly
    // read file.
    EXPECT_TRUE(m_pPage->SavePageFile(strPath));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// The frame skips the page for pushed quotes while no pane takes them: the
// answer follows panes made and destroyed between packets at once.
TEST_F(PageTest, LivePanesFollowPanesMadeAndDestroyed)
{
    // Never given a window, so both questions must be answerable on a bare object.
    CPage bare;
    EXPECT_FALSE(bare.HasLivePanes()) << "a page without a window";
    EXPECT_FALSE(bare.TakesQuoteRecords());
    ASSERT_NE(MakePage(1), nullptr);
    EXPECT_TRUE(m_pPage->HasLivePanes());
    EXPECT_FALSE(m_pPage->TakesQuoteRecords()) << "an empty pane takes no quote record";
    // The second cell is then given the quote pane; the first stays empty.
    ASSERT_TRUE(m_pPage->SplitActivePane(0));
    CQuotePane* pQuote = Put<CQuotePane>(0, 1);
    ASSERT_NE(pQuote, nullptr);
    EXPECT_TRUE(m_pPage->HasLivePanes());
    EXPECT_TRUE(m_pPage->TakesQuoteRecords()) << "the quote pane put in after the last answer";
    CWnd* pOldMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = m_pFrame;
    char record[16] = {3};
    // Cleared so that the count below is for this one record.
    pQuote->m_received.clear();
    EXPECT_EQ(m_pPage->OnReceive(10, 30, record), 1);
    EXPECT_EQ(pQuote->m_received.size(), 1u) << "the pane made after the last answer";
    AfxGetApp()->m_pMainWnd = pOldMain;
    // The windows are destroyed directly, not through DeleteActivePane, so the page has to find
    // out from the panes themselves that they are gone. GetPane may give null and is checked.
    for (int i = 0; i < m_pPage->GetSplitterCount(); i++)
        for (int j = 0; j < m_pPage->GetPaneCount(i); j++)
            if (CWnd* pPane = m_pPage->GetPane(i, j))
                pPane->DestroyWindow();
    EXPECT_FALSE(m_pPage->HasLivePanes()) << "every pane destroyed";
    EXPECT_FALSE(m_pPage->TakesQuoteRecords());
}

// The panes that take quote records are the ones OnReceive passes them to.
TEST_F(PageTest, QuoteRecordsAreTakenByQuoteStatisticsAndChartPanes)
{
    ASSERT_NE(MakePage(1), nullptr);
    const char* const names[] = {"quote", "market statistics", "chart", "news"};
    for (int n = 0; n < 4; n++)
    {
        SCOPED_TRACE(names[n]);
        // Each in place of the one before.
        CWnd* pPane = n == 0   ? static_cast<CWnd*>(Put<CQuotePane>(0, 0))
                      : n == 1 ? static_cast<CWnd*>(Put<CTestMarketStatPane>(0, 0))
                      : n == 2 ? static_cast<CWnd*>(Put<CGraphPane>(0, 0))
                               : static_cast<CWnd*>(Put<CNewsPane>(0, 0));
        ASSERT_NE(pPane, nullptr);
        // Only the news pane, n = 3, is refused. It replaces the chart pane, so the answer also
        // has to change back from TRUE to FALSE.
        EXPECT_EQ(n < 3, m_pPage->TakesQuoteRecords() != FALSE);
    }
}
