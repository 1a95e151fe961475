// The chart pane's colour-style presets, the formatted table's info file, the
// tick table's columns, the text export (temp.txt and Notepad), the bar and
// picture copies to the clipboard, one graph's settings commands, and the
// interval's statistics, table, tips and trend-line alarm.
#include "ChartPaneTestSupport.h"

#include "AppMode.h"
#include "BitmapToDib.h"
#include "ChartIds.h"
#include "ChartTip.h"
#include "ColorDialog.h"
#include "FormulaRecord.h"
#include "GoodsMainInfo.h"
#include "GraphDataMgr.h"
#include "GraphDataRequestPath.h"
#include "GraphOptionDlg.h"
#include "IndicatorDlgs.h"
#include "Launcher.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "NewPriceLine.h"
#include "RangeDataDlgs.h"
#include "SelfGraph.h"
#include "SmallChartDlgs.h"
#include "TimePriVolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <set>
#include <string>

using namespace panetest;
using charttest::CTestGraph;

namespace
{
// A bar at a local time with scaled prices.
CPeriodRecord Bar(CTime time, INT32 nOpen, INT32 nHigh, INT32 nLow, INT32 nClose, INT32 nVolume, INT32 nAmount)
{
    // The time is narrowed to 32-bit seconds and the prices stay plain integers. Their decimal
    // point is chosen later by the decimals of each export, so 12345 comes out as 1.2345 with four
    // decimals and as 1234.50 with one.
    CPeriodRecord bar;
    bar.m_time = (INT32)time.GetTime();
    bar.m_nOpen = nOpen;
    bar.m_nHigh = nHigh;
    bar.m_nLow = nLow;
    bar.m_nClose = nClose;
    bar.m_nVolume = nVolume;
    bar.m_nAmount = nAmount;
    return bar;
}

// A tick carries the running total of the volume, not the volume of one trade. The tick export
// subtracts neighbours, so totals of 1000 and 1012 give a row with 12.
CTickRecord Tick(CTime time, INT32 nPrice, INT32 nVolume)
{
    CTickRecord tick;
    tick.m_time = (INT32)time.GetTime();
    tick.m_nPrice = nPrice;
    tick.m_nVolume = nVolume;
    return tick;
}

// Packs goods and records for ExportText. The records are passed as a bare pointer, so the
// caller's array must outlive the export. They are untyped too: the tick test passes period 0 with
// tick records, the other exports pass a bar period with bars.
CGraphPane::ExportRequest Request(const CGoodsMainInfo& goods, const void* pRecords, int nCount, int nPeriod,
                                  int nDecimals)
{
    CGraphPane::ExportRequest request;
    request.nCount = nCount;
    request.pRecords = pRecords;
    request.nPeriod = nPeriod;
    request.nDecimals = nDecimals;
    // The size is that of the destination, so request.goods must not be larger than
    // CGoodsMainInfo, or the copy would read past the goods.
    memcpy(request.goods, &goods, sizeof(request.goods));
    request.nGoodsValue = goods.m_nCategory;
    return request;
}

// Keeps the bytes one for one, including the carriage returns, so the comparisons check the exact
// line ends of a file.
std::string Text(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// What the clipboard holds as text; empty when it holds none.
std::string ClipboardText()
{
    // A clipboard that cannot be opened gives the same empty string as one without text. A test
    // that planted a text then fails on the comparison.
    std::string strText;
    if (!::OpenClipboard(NULL))
        return strText;
    if (HANDLE h = ::GetClipboardData(CF_TEXT))
        if (const char* p = (const char*)::GlobalLock(h))
        {
            // Copied while the block is locked and the clipboard open: the handle belongs to the
            // clipboard and may go once it is closed.
            strText = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return strText;
}

// Plants a known text, so that a test can tell a copy command that did nothing from one that
// wrote. The assertion inside ends only this helper and not the calling test, though it still
// marks the test as failed.
void SetClipboardText(const char* pszText)
{
    ASSERT_TRUE(::OpenClipboard(NULL));
    ::EmptyClipboard();
    // The clipboard wants a movable block and takes it over when the call succeeds, so it is not
    // freed here. One byte more than the length holds the closing zero.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, strlen(pszText) + 1);
    memcpy(::GlobalLock(h), pszText, strlen(pszText) + 1);
    ::GlobalUnlock(h);
    ::SetClipboardData(CF_TEXT, h);
    ::CloseClipboard();
}

// Holds the clipboard open from another thread while it lives.
class CClipboardHolder
{
public:
    // Returns once the thread has tried to open the clipboard, or after five seconds. Run writes
    // m_bOpened before it signals m_hOpened, so the result can be read as soon as that wait
    // succeeds.
    CClipboardHolder()
    {
        // Both events must exist before the thread starts, since Run signals one and waits on the
        // other. They are manual-reset and begin unsignalled.
        m_hOpened = ::CreateEventW(NULL, TRUE, FALSE, NULL);
        m_hRelease = ::CreateEventW(NULL, TRUE, FALSE, NULL);
        m_hThread = ::CreateThread(NULL, 0, &CClipboardHolder::Run, this, 0, NULL);
        ::WaitForSingleObject(m_hOpened, 5000);
    }
    // The thread is released and waited for before the handles are closed. The clipboard is
    // thereby free again when the scope ends, and Run does not use a closed event.
    ~CClipboardHolder()
    {
        ::SetEvent(m_hRelease);
        ::WaitForSingleObject(m_hThread, 5000);
        ::CloseHandle(m_hThread);
        ::CloseHandle(m_hOpened);
        ::CloseHandle(m_hRelease);
    }
    // Tests check this before they rely on the hold, because another program may have had the
    // clipboard at that moment.
    BOOL m_bOpened = FALSE;

private:
    static DWORD WINAPI Run(LPVOID p)
    {
        CClipboardHolder* pThis = (CClipboardHolder*)p;
        // The window is made on this thread because a window can be destroyed only by the thread
        // that created it. Opening the clipboard for a window of another thread is what keeps the
        // pane's own open from succeeding.
        HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
        pThis->m_bOpened = ::OpenClipboard(hWnd);
        ::SetEvent(pThis->m_hOpened);
        ::WaitForSingleObject(pThis->m_hRelease, 5000);
        // Closed by the thread that opened it, and only if the open succeeded. The wait before it
        // ends after five seconds at the latest, so code under a holder has to finish within that
        // time.
        if (pThis->m_bOpened)
            ::CloseClipboard();
        ::DestroyWindow(hWnd);
        return 0;
    }
    HANDLE m_hOpened, m_hRelease, m_hThread;
};

// The current directory moved to a folder for the scope.
class CCurrentDirScope
{
public:
    // The exports name temp.txt without a folder, so the current directory decides where it lands.
    // The directory belongs to the whole process, which is why the old one is put back at the end
    // of the scope.
    explicit CCurrentDirScope(const std::string& strDir)
    {
        char sz[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, sz);
        m_strOld = sz;
        ::SetCurrentDirectoryA(strDir.c_str());
    }
    ~CCurrentDirScope() { ::SetCurrentDirectoryA(m_strOld.c_str()); }

private:
    std::string m_strOld;
};

// Formula store of one indicator with eight output lines and two parameters.
class CEightLineFormulas : public CFormulaStoreService
{
public:
    // The old store is remembered before this one takes its place, and the destructor puts it
    // back. Graphs look up their formula through the global pointer, so this object has to exist
    // before such a graph is made and outlast it.
    CEightLineFormulas() : m_pOld(GpFormulaStoreService)
    {
        GpFormulaStoreService = this;
        for (int i = 0; i < 8; i++)
            sprintf(m_lines[i].m_szName, "L%d", i + 1);
        // Zeroed before the names are set, so the parameter entries after N and M stay empty. The
        // parameter test expects the dialog to show a count of two.
        memset(&m_record, 0, sizeof(m_record));
        strcpy(m_record.m_szName, "EIGHT");
        strcpy(m_record.m_szParamNames[0], "N");
        strcpy(m_record.m_szParamNames[1], "M");
        m_record.m_nValue[0] = 5;
        m_record.m_nValue[1] = 9;
    }
    ~CEightLineFormulas() override { GpFormulaStoreService = m_pOld; }
    // Matches the name without regard to case and ignores m_bStored, so the lines are still given
    // after the formula has been taken from the store. The count pointer is required, the largest
    // may be NULL.
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        *pwCount = lstrcmpiA(lpszName, "EIGHT") == 0 ? 8 : 0;
        if (pwLargest != NULL)
            *pwLargest = 0;
        return *pwCount ? m_lines : NULL;
    }
    // Works out nothing: it returns 0 and leaves the output buffers untouched, so the tests using
    // this store must not depend on indicator values.
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override { return 0; }
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        if (byKind == FORMULA_KIND_INDICATOR && m_bStored)
            arNames.Add("EIGHT");
    }
    CBaseIndexSet* GetFormulas(BYTE byKind, WORD* pwCount) override
    {
        *pwCount = byKind == FORMULA_KIND_INDICATOR && m_bStored ? 1 : 0;
        return *pwCount ? &m_record : NULL;
    }
    // Hands out the record itself and not a copy. A caller that writes through the pointer changes
    // m_record, which is where the parameter test looks for the new value.
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override
    {
        return m_bStored && byKind == FORMULA_KIND_INDICATOR && lstrcmpiA(lpszName, "EIGHT") == 0 ? &m_record : NULL;
    }
    FormulaLineInfo m_lines[8] = {};
    CBaseIndexSet m_record;
    // Cleared to play a formula deleted from the store: the three lookups by kind then find
    // nothing, while GetFormulaLines still answers.
    bool m_bStored = true;

private:
    CFormulaStoreService* m_pOld;
};

// What the trend-line alarm hook was handed.
struct AlarmCall
{
    CWnd* pPane;
    WORD wGoods;
    float fPrice1, fPrice2;
    // The bars between the line's two points, the period, and the bars from the second point on to
    // the last visible one.
    int nBetween, nPeriod, nToNewest;
};
// Global because the hook is a plain function pointer without a context argument.
// PaneIntervalCommands clears it in SetUp, so calls do not leak from one test into the next.
std::vector<AlarmCall> g_alarmCalls;
int RecordAlarm(CWnd* pPane, WORD wGoods, float f1, float f2, int nBetween, int nPeriod, int nToNewest)
{
    g_alarmCalls.push_back(AlarmCall{pPane, wGoods, f1, f2, nBetween, nPeriod, nToNewest});
    return 1;
}

// Base of the tests here that need a pane. Each dialog the pane opens is handed to the recorder,
// which notes its template and lets the test answer in the user's place; a command therefore runs
// through without waiting for input.
class PaneExportSettings : public PaneFixture
{
protected:
    std::unique_ptr<historytest::AppModeScope> m_mode;
    // Plays the user for the next dialogs. It is called with the dialog, its template and the
    // place for the result, and it stays set until replaced, so it can serve several commands.
    std::function<BOOL(CWnd*, LPCTSTR, INT_PTR*)> m_answer;
    // Template numbers in the order the dialogs came. An empty list proves that a command opened
    // none, so tests clear it before a second check of that kind.
    std::vector<UINT> m_templates;

    void SetUp() override
    {
        // The mode is set before the base fixture builds the pane and reset after the pane is torn
        // down, so the pane lives in one mode from start to end.
        m_mode.reset(new historytest::AppModeScope(APPMODE_ONLINE));
        PaneFixture::SetUp();
        m_pApp->m_pMainWnd = m_pFrame;
        // The recorder takes a plain function pointer, so the lambda captures nothing and finds
        // the fixture through pContext, which is set just below.
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL {
            PaneExportSettings* pThis = (PaneExportSettings*)pContext;
            // The template is a resource number carried in a pointer, not a text. The cast gets
            // the number back, and it must not be read as a string.
            pThis->m_templates.push_back((UINT)(UINT_PTR)lpszTemplate);
            // With no answer set the dialog counts as cancelled. A test can therefore drop its
            // answer to check the cancel path, as the range export does.
            if (pThis->m_answer)
                return pThis->m_answer(pDialog, lpszTemplate, pnResult);
            *pnResult = IDCANCEL;
            return TRUE;
        };
        m_recorder.m_pDialogContext = this;
    }
    void TearDown() override
    {
        PaneFixture::TearDown();
        m_mode.reset();
    }
    // Sent and not posted: the handler, with the dialog in it, has finished when this returns, and
    // the results can be checked on the next line.
    void Command(UINT nID) { m_pPane->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }
    CTestGraph* KLine()
    {
        // Chart rectangles have the larger y at the top, so top is kClientHeight and bottom is 0.
        // The plot leaves 50 at the left, 10 at the top and 20 at the bottom.
        CTestGraph* p = AddGraph(CRect(0, kClientHeight, kClientWidth, 0));
        p->m_rectPlot = CRect(50, kClientHeight - 10, kClientWidth, 20);
        return p;
    }
};

// ---- Colour-style presets ----------------------------------------------------------------------------

TEST_F(PaneExportSettings, StylePresetCopiedOverGraphListOnlyForStylesTwoToFive)
{
    // Three bytes that match none of the presets, so both a copy and its absence show in the file.
    const std::vector<BYTE> list = {1, 2, 3};
    WriteFileBytes(GraphFile("graph.lst"), list);
    for (int k = 1; k <= 4; k++)
        WriteFileBytes(GraphFile(("GraphSysStyle" + std::to_string(k) + ".dis").c_str()),
                       std::vector<BYTE>(825, (BYTE)(0x10 * k)));
    // Styles outside 2..5 change nothing.
    Gf_CopyGraphSysStyle(1);
    // One and six lie just outside the range on either side. Style 1 must change nothing although
    // GraphSysStyle1.dis exists, since the file number is the style less one.
    Gf_CopyGraphSysStyle(6);
    EXPECT_EQ(ReadFileBytes(GraphFile("graph.lst")), list);
    // Style 5 takes file 4, whose 825 bytes are all 0x40.
    Gf_CopyGraphSysStyle(5);
    EXPECT_EQ(ReadFileBytes(GraphFile("graph.lst")), ReadFileBytes(GraphFile("GraphSysStyle4.dis")));
    // A missing preset leaves graph.lst as it was.
    ::DeleteFileA(GraphFile("GraphSysStyle2.dis").c_str());
    // Style 3 would take file 2, which was just deleted. The list must still hold the 0x40 bytes
    // of style 5, not an empty or shortened file.
    Gf_CopyGraphSysStyle(3);
    EXPECT_EQ(ReadFileBytes(GraphFile("graph.lst")), std::vector<BYTE>(825, 0x40));
    // No work file may be left beside the list, neither by the copy that succeeded nor by the one
    // without a preset.
    EXPECT_FALSE(FileExists(GraphFile("graph.lst.tmp")));
}

// The preset is written from the pane's own settings, so its layout always fits the pane. The
// changed values are put back afterwards, and only the file still carries them.
TEST_F(PaneExportSettings, ColourStyleLoadsThePresetAndKeepsTheBarCount)
{
    // A preset with a blue background and 300 bars, made from a pane's own settings.
    KLine();
    // The axis is on before the style is applied, so the later check that no graph shows one tests
    // the style change and not a default.
    KLine()->SetShowTimeAxis(TRUE);
    const COLORREF crOld = m_pPane->m_crBackground;
    m_pPane->m_crBackground = RGB(0, 0, 128);
    m_pPane->m_nBarCount = 300;
    WriteFileBytes(GraphFile("GraphSysStyle1.dis"), DisplayBytes(*m_pPane));
    m_pPane->m_crBackground = crOld;
    // Different from the 300 in the preset, so the test can tell a kept bar count from a loaded
    // one.
    m_pPane->m_nBarCount = 120;

    for (int nStyle : {1, 6})
    {
        // Neither style has a preset, so the background must stay although GraphSysStyle1.dis is
        // there to be read.
        m_pPane->SetColorStyle(nStyle);
        EXPECT_EQ(m_pPane->m_crBackground, crOld) << nStyle;
    }
    m_pPane->SetColorStyle(2);
    // Style 2 reads GraphSysStyle1.dis. The colour comes from the file, while the bar count
    // remains the pane's 120.
    EXPECT_EQ(m_pPane->m_crBackground, RGB(0, 0, 128));
    EXPECT_EQ(m_pPane->m_nBarCount, 120);
    EXPECT_EQ(m_pPane->m_bDisplayOnly, 0);
    for (int i = 0; i < 2; i++)
        EXPECT_FALSE(m_pPane->GetGraph(i)->IsShowTimeAxis()) << i;
    EXPECT_FALSE(m_pPane->GetGraph(1)->IsShowPeriodTitle());
    // A style whose preset is missing keeps the settings.
    m_pPane->SetColorStyle(3);
    // Style 3 asks for GraphSysStyle2.dis, which this test never wrote, so the blue of style 2
    // stays.
    EXPECT_EQ(m_pPane->m_crBackground, RGB(0, 0, 128));
}

// The file is 128 bytes: one font at 0, the other at 60, the rows at 120 and the columns at 124. A
// NULL font or a zero count means that its part is left as it is on disk.
TEST_F(PaneExportSettings, FormPriInfoWritesOnlyTheGivenParts)
{
    // Each of the 128 bytes gets a different value, because 7 * i stays distinct modulo 256. A
    // part written at a shifted offset would therefore be noticed.
    std::vector<BYTE> old(128);
    for (size_t i = 0; i < old.size(); i++)
        old[i] = (BYTE)(i * 7 + 1);
    WriteFileBytes(GraphFile("FormPriInfo.dat"), old);
    m_pPane->SaveFormPriInfo(NULL, NULL, 20, 8);
    std::vector<BYTE> now = ReadFileBytes(GraphFile("FormPriInfo.dat"));
    ASSERT_EQ(now.size(), 128u);
    // Both fonts were NULL, so the first 120 bytes must be those of the old file.
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 120, now.begin()));
    INT32 nRows = 0, nColumns = 0;
    memcpy(&nRows, &now[120], 4);
    memcpy(&nColumns, &now[124], 4);
    EXPECT_EQ(nRows, 20);
    EXPECT_EQ(nColumns, 8);

    // The second font goes to offset 60 as the narrow 60-byte LOGFONT.
    LOGFONTA lf = {};
    lf.lfHeight = -17;
    lf.lfWeight = FW_BOLD;
    strcpy(lf.lfFaceName, "Arial");
    HFONT hFont = ::CreateFontIndirectA(&lf);
    // Only the second font is given. The two zeros must not overwrite the rows and columns saved
    // before.
    m_pPane->SaveFormPriInfo(NULL, hFont, 0, 0);
    ::DeleteObject(hFont);
    now = ReadFileBytes(GraphFile("FormPriInfo.dat"));
    ASSERT_EQ(now.size(), 128u);
    // The first font's place keeps the old pattern, which shows that the second font did not start
    // before offset 60.
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 60, now.begin()));
    LOGFONTA written;
    // The narrow LOGFONT is five longs, eight bytes and a 32-byte face name: 20 + 8 + 32 = 60. A
    // wide one would run over the rows and columns.
    memcpy(&written, &now[60], 60);
    EXPECT_EQ(written.lfHeight, -17);
    EXPECT_EQ(written.lfWeight, FW_BOLD);
    EXPECT_STREQ(written.lfFaceName, "Arial");
    memcpy(&nRows, &now[120], 4);
    // Still the 20 of the first save, since the second one passed zero.
    EXPECT_EQ(nRows, 20);
}

// ---- Tick table columns ------------------------------------------------------------------------------

TEST_F(PaneExportSettings, HidingAColumnIsKeptInTvpAndByTheNextTable)
{
    CTimePriVolTable* pTable = new CTimePriVolTable(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
    // Flag 0 makes it a futures table. It is set before the command, as the dialog enables its
    // boxes by this flag.
    pTable->m_byStockFlag = 0;
    m_pPane->m_arGraphs.Add(pTable);
    std::vector<bool> enabled(13);
    // The answer runs when the dialog's window and controls exist, so the state of the boxes can
    // be read and a tick removed by message, as a user would.
    m_answer = [&](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL {
        EXPECT_EQ((UINT)(UINT_PTR)lpszTemplate, (UINT)IDD_GRAPH_OPTION);
        for (int i = 0; i < 13; i++)
            enabled[i] = ::IsWindowEnabled(::GetDlgItem(pDialog->m_hWnd, CGraphOptionDlg::s_nControls[i])) != FALSE;
        // The user unticks the volume column and presses OK.
        ::SendMessageW(::GetDlgItem(pDialog->m_hWnd, IDC_GRAPH_OPTION_VOLUME), BM_SETCHECK, BST_UNCHECKED, 0);
        // OnOK is called so that the dialog itself takes over the state of its boxes. Setting the
        // result alone would end it with the old choice.
        static_cast<CDialog*>(pDialog)->OnOK();
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_TICK_COLUMNS);
    ASSERT_EQ(m_templates.size(), 1u);
    // A futures table: the ten futures boxes enabled, the three stock boxes not.
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(enabled[i], i < 10) << i;
    // Column 3 is the volume column that was unticked.
    EXPECT_EQ(pTable->m_aColumns[3].bVisible, 0);
    const std::vector<BYTE> file = ReadFileBytes(GraphFile("TVP.dat"));
    // The shown flags of columns 2 and 3 lie at 56 and 76, so a column takes 20 bytes with its
    // flag at 16: 3 * 20 + 16 = 76. The 200 bytes thus hold ten columns.
    ASSERT_EQ(file.size(), 200u);
    EXPECT_EQ(file[76], 0);
    EXPECT_EQ(file[56], 1); // column 2 still shown
    // A new table takes its columns from the file while it is constructed. It is never added to
    // the pane, so the test frees it itself.
    std::unique_ptr<CTimePriVolTable> pReopened(new CTimePriVolTable(CRect(0, 10, 10, 0), m_pPane));
    EXPECT_EQ(pReopened->m_aColumns[3].bVisible, 0);
    EXPECT_EQ(pReopened->m_aColumns[4].bVisible, 1);
}

TEST_F(PaneExportSettings, ColumnDialogOfAStockTableAndOtherTables)
{
    CTimePriVolTable* pTable = new CTimePriVolTable(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
    pTable->m_byStockFlag = 1;
    m_pPane->m_arGraphs.Add(pTable);
    std::vector<bool> enabled(13);
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        for (int i = 0; i < 13; i++)
            enabled[i] = ::IsWindowEnabled(::GetDlgItem(pDialog->m_hWnd, CGraphOptionDlg::s_nControls[i])) != FALSE;
        *pnResult = IDCANCEL;
        return TRUE;
    };
    Command(ID_GRAPH_TICK_COLUMNS);
    // The boxes a stock table offers. Each box of the dialog that is not in this set must be
    // disabled.
    const std::set<UINT> expected = {1046, 1047, 1048, 1049, 1056, 1057, 1058};
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(enabled[i], expected.count(CGraphOptionDlg::s_nControls[i]) == 1) << CGraphOptionDlg::s_nControls[i];
    EXPECT_FALSE(FileExists(GraphFile("TVP.dat"))); // cancelled

    // A price/volume table is no tick table: no dialog.
    m_templates.clear();
    // The same object only changes its type, so nothing but the type can be the reason that no
    // dialog comes.
    pTable->m_wGraphType = GRAPH_PRICE_VOLUME_TABLE;
    Command(ID_GRAPH_TICK_COLUMNS);
    EXPECT_TRUE(m_templates.empty());
}

// The dialog starts from the table's 500, but the accepted 1000 goes to the pane's filter. The
// table's own minimum keeps its value, so the two numbers must not be taken for one setting.
TEST_F(PaneExportSettings, LargeTradeThresholdGoesToThePaneOnly)
{
    CTimePriVolTable* pTable = new CTimePriVolTable(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
    pTable->m_dwMinVolume = 500;
    m_pPane->m_arGraphs.Add(pTable);
    // No graph is active, so the command has to find its table by itself. It falls back to the
    // first graph and makes that one active, which is checked below.
    m_pPane->m_nActiveGraph = -1;
    m_answer = [&](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL {
        EXPECT_EQ(static_cast<CMinVolumeDlg*>(pDialog)->m_dwMinVolume, 500u);
        ::SetDlgItemTextW(pDialog->m_hWnd, 1247, L"1000");
        static_cast<CDialog*>(pDialog)->OnOK();
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_BIG_TRADE_VOLUME);
    ASSERT_EQ(m_templates.size(), 1u);
    EXPECT_EQ(m_templates[0], 292u);
    EXPECT_EQ(m_pPane->m_nActiveGraph, 0);
    EXPECT_EQ(m_pPane->m_nTickFilterVolume, 1000);
    EXPECT_EQ(pTable->m_dwMinVolume, 500u);
}

// ---- temp.txt ---------------------------------------------------------------------------------------

struct ExportCase
{
    const char* pszName;
    // Kind and value go into the goods made for the case, period and decimals into the request.
    // Together they decide which columns, time format and price places are written.
    BYTE byKind;
    short nValue;
    int nPeriod;
    int nDecimals;
    // The whole file with its line ends, not an extract. An empty text stands for a kind that
    // still gets a file but no content.
    const char* pszExpected;
};

TEST_F(PaneExportSettings, ExportWritesTempTxtAndStartsNotepad)
{
    const CTime t1(2003, 5, 6, 9, 35, 0), t2(2003, 5, 7, 9, 40, 0), t3(2003, 5, 8, 9, 45, 0);
    // Chosen for the edges: 12345 with three decimals is 12.345 and is rounded to 12.35. The
    // volume -5 must keep its sign, and the amount 268435455 times ten is 2684354550, which no
    // longer fits a signed 32-bit integer and has to be written unsigned.
    const CPeriodRecord bars[3] = {Bar(t1, 12345, 13000, 12000, 12500, 100, 2000),
                                   Bar(t2, 12500, 13500, 12400, 13400, 200, 4000),
                                   Bar(t3, 13400, 14000, 13000, 13900, -5, 0xFFFFFFF)};
    // The stock and futures cases write two places whatever the decimals are: 12345 at one decimal
    // is 1234.50. Kind 2 writes the places of the goods, so four decimals give 1.2345. Volume and
    // the last column appear only where the expected heading names them.
    const ExportCase cases[] = {
        // A stock with 3 decimals: 2-decimal prices, volume and amount x 10.
        {"stock day", 1, 0, 1440, 3, "N\tC\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n"
                                     "2003-05-06\t12.35\t13.00\t12.00\t12.50\t100\t20000\r\n"
                                     "2003-05-07\t12.50\t13.50\t12.40\t13.40\t200\t40000\r\n"
                                     "2003-05-08\t13.40\t14.00\t13.00\t13.90\t-5\t2684354550\r\n"},
        // Kind 2: five fields, the goods' 4 decimals.
        {"kind 2", 2, 0, 1440, 4, "N\tC\r\n时间\t开盘价\t最高价\t最低价\t收盘价\r\n"
                                  "2003-05-06\t1.2345\t1.3000\t1.2000\t1.2500\r\n"
                                  "2003-05-07\t1.2500\t1.3500\t1.2400\t1.3400\r\n"
                                  "2003-05-08\t1.3400\t1.4000\t1.3000\t1.3900\r\n"},
        // Futures at five minutes: the first bar left out, open interest.
        {"futures 5 minutes", 0, 3, 5, 2, "N\tC\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t持仓量\r\n"
                                          "05-07 09:40:00\t125.00\t135.00\t124.00\t134.00\t200\t40000\r\n"
                                          "05-08 09:45:00\t134.00\t140.00\t130.00\t139.00\t-5\t2684354550\r\n"},
        // Futures of goods value 44: five fields.
        {"futures 44", 0, 44, 1440, 1, "N\tC\r\n时间\t开盘价\t最高价\t最低价\t收盘价\r\n"
                                       "2003-05-06\t1234.50\t1300.00\t1200.00\t1250.00\r\n"
                                       "2003-05-07\t1250.00\t1350.00\t1240.00\t1340.00\r\n"
                                       "2003-05-08\t1340.00\t1400.00\t1300.00\t1390.00\r\n"},
        // Decimals beyond 8 are held to 8 (seven digits of the float quotient written).
        {"kind 2 twelve decimals", 2, 0, 1440, 12, "N\tC\r\n时间\t开盘价\t最高价\t最低价\t收盘价\r\n"
                                                   "2003-05-06\t0.0001234\t0.0001300\t0.0001200\t0.0001250\r\n"
                                                   "2003-05-07\t0.0001250\t0.0001350\t0.0001240\t0.0001340\r\n"
                                                   "2003-05-08\t0.0001340\t0.0001400\t0.0001300\t0.0001390\r\n"},
        // Any other kind: an empty file.
        {"kind 3", 3, 0, 1440, 2, ""},
    };
    // The recorder takes the place of the real launcher for the scope, so no Notepad opens and the
    // command line can be inspected.
    CLaunchRecorder launcher;
    CLauncherScope launch(&launcher);
    // Set before the first export, so that temp.txt is written into the test folder where it is
    // read back.
    CCurrentDirScope dir(m_model->PathOf(""));
    for (const ExportCase& c : cases)
    {
        // Emptied for each case, since each export must start exactly one program.
        launcher.m_calls.clear();
        CGoodsMainInfo goods = historytest::MakeGoods(7, "C", 2, 0, c.nValue, c.byKind, "N");
        // The result is 1 for the unknown kind too: an empty file counts as written, and Notepad
        // is started for it.
        EXPECT_EQ(m_pPane->ExportText(Request(goods, bars, 3, c.nPeriod, c.nDecimals)), 1) << c.pszName;
        EXPECT_EQ(Text(ReadFileBytes(m_model->PathOf("temp.txt"))), std::string(c.pszExpected)) << c.pszName;
        // Asserted and not just expected, because the lines below read the first call.
        ASSERT_EQ(launcher.m_calls.size(), 1u) << c.pszName;
        EXPECT_FALSE(launcher.m_calls[0].m_bShellExecute);
        // The name has no folder, so the started program finds the file only through the current
        // directory it inherits.
        EXPECT_STREQ((LPCTSTR)launcher.m_calls[0].m_strFile, "notepad.exe temp.txt");
        EXPECT_EQ(launcher.m_calls[0].m_nShowCmd, SW_SHOWNORMAL);
    }
    EXPECT_FALSE(FileExists(m_model->PathOf("temp.txt.tmp")));
}

TEST_F(PaneExportSettings, TickExportWritesOneRowFewerWithVolumeDifferences)
{
    // The first tick serves only as the base of the first difference and gets no row. The totals
    // 1000, 1012 and 1010 give 12 and then -2: a falling total is written as a negative volume.
    const CTickRecord ticks[3] = {Tick(CTime(2003, 5, 6, 9, 30, 1), 123456, 1000),
                                  Tick(CTime(2003, 5, 6, 9, 30, 7), 123500, 1012),
                                  Tick(CTime(2003, 5, 6, 9, 31, 0), 123400, 1010)};
    CLaunchRecorder launcher;
    CLauncherScope launch(&launcher);
    CCurrentDirScope dir(m_model->PathOf(""));
    CGoodsMainInfo goods = historytest::MakeGoods(7, "CU0501", 2, 0, 0, 0, "铜");
    // Period 0 selects the tick layout, which is why tick records may be passed here. The price
    // 123500 with three decimals becomes 123.500.
    ASSERT_EQ(m_pPane->ExportText(Request(goods, ticks, 3, 0, 3)), 1);
    EXPECT_EQ(Text(ReadFileBytes(m_model->PathOf("temp.txt"))),
              "铜\tCU0501\r\n时间\t最新价\t成交量\r\n05-06 09:30:07\t123.500\t12\r\n05-06 09:31:00\t123.400\t-2\r\n");
}

TEST_F(PaneExportSettings, ExportThatCannotWriteStartsNothing)
{
    CLaunchRecorder launcher;
    CLauncherScope launch(&launcher);
    CCurrentDirScope dir(m_model->PathOf(""));
    // A folder of the work file's name: the file cannot be created.
    ::CreateDirectoryA(m_model->PathOf("temp.txt.tmp").c_str(), NULL);
    // An older export is there already, so the test can see whether a failed one damages it.
    WriteFileBytes(m_model->PathOf("temp.txt"), {'o', 'l', 'd'});
    const CPeriodRecord bar = Bar(CTime(2003, 5, 6, 0, 0, 0), 1, 1, 1, 1, 1, 1);
    CGoodsMainInfo goods = historytest::MakeGoods(7, "C", 2, 0, 0, 1, "N");
    // The export has to return 0 before anything is launched. Otherwise Notepad would show the old
    // text as if it were the new one.
    EXPECT_EQ(m_pPane->ExportText(Request(goods, &bar, 1, 1440, 2)), 0);
    EXPECT_TRUE(launcher.m_calls.empty());
    // The new text goes to the work file first, so a failure there leaves temp.txt as it was.
    EXPECT_EQ(Text(ReadFileBytes(m_model->PathOf("temp.txt"))), "old");
    EXPECT_FALSE(m_recorder.m_boxes.empty()); // the file error is reported
    ::RemoveDirectoryA(m_model->PathOf("temp.txt.tmp").c_str());
}

// ---- The clipboard -------------------------------------------------------------------------------------

TEST_F(PaneExportSettings, BarCopyOfTheSelectedGraphAndOfAnOverlay)
{
    // 30 day bars of 2003-04-07 on; visible the 11 bars from 30 to 20 back from the newest.
    m_bars.clear();
    // Each field steps by one per bar, so a row taken from a wrong bar cannot match. The closing
    // price starts at 1234 to keep it apart from the other prices.
    for (int i = 0; i < 30; i++)
        m_bars.push_back(Bar(CTime(2003, 4, 7 + i, 0, 0, 0), 1000 + i, 1100 + i, 900 + i, 1234 + i, 10 * i, i));
    CTestGraph* pGraph = KLine();
    pGraph->m_wDecimals = 2;
    // Positions count back from the newest bar at -1. With 30 bars, -30 is index 0 and -20 is
    // index 10, which makes eleven rows.
    pGraph->m_nFirstIndex = -30;
    pGraph->m_nLastIndex = -20;
    m_pPane->m_nActiveGraph = 0;
    m_pPane->m_nActiveChild = -1;

    // Neither the graph nor an overlay selected: nothing.
    SetClipboardText("before");
    // The graph is active but not selected. Being active is not enough for a copy, so the planted
    // text must survive.
    Command(ID_GRAPH_COPY_BARS);
    EXPECT_EQ(ClipboardText(), "before");

    pGraph->m_bSelected = 1;
    Command(ID_GRAPH_COPY_BARS);
    std::string strExpected = "G\tCU0501\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n";
    for (int i = 0; i <= 10; i++) // bars 0..10: the visible ones, first to last (20 back from the newest)
    {
        char sz[128];
        // The stored amount is i and is written times ten, while the stored volume is already 10 *
        // i. Both columns therefore show the same number. The decimals are 2, hence the division
        // by 100.
        sprintf(sz, "2003-04-%02d\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%u\r\n", 7 + i, (1000 + i) / 100.0, (1100 + i) / 100.0,
                (900 + i) / 100.0, (1234 + i) / 100.0, 10 * i, 10u * i);
        strExpected += sz;
    }
    EXPECT_EQ(ClipboardText(), strExpected);
    // A row spelled out by hand for bar 1, where 1001 gives 10.01 and 1235 gives 12.35. It does
    // not depend on the formatting used to build the expected text.
    EXPECT_NE(ClipboardText().find("2003-04-08\t10.01\t11.01\t9.01\t12.35"), std::string::npos);

    // An overlay selected: its goods' name and code.
    pGraph->m_bSelected = 0;
    // The overlay shares the bars of the fixture but has goods 8, so the first line must show
    // CU0502 and not the code of the graph below it.
    CTestGraph* pChild = new CTestGraph(pGraph->m_rectGraph, m_pPane);
    pChild->m_pBars = &m_bars;
    pChild->m_wOverlayGoodsId = 8;
    pChild->m_wDecimals = 2;
    // Positions -5, -4 and -3 are three bars. With the two heading lines that makes the five line
    // ends counted below.
    pChild->m_nFirstIndex = -5;
    pChild->m_nLastIndex = -3;
    pChild->m_bSelected = 1;
    pGraph->AddOverlay(pChild);
    m_pPane->m_nActiveChild = 0;
    Command(ID_GRAPH_COPY_BARS);
    const std::string strOverlay = ClipboardText();
    EXPECT_EQ(strOverlay.substr(0, strOverlay.find("\r\n")), "G\tCU0502");
    EXPECT_EQ(std::count(strOverlay.begin(), strOverlay.end(), '\n'), 5); // its three visible bars

    // No visible bar copies nothing.
    SetClipboardText("kept");
    // The first index lies after the last, so the range is empty. The copy must leave the
    // clipboard alone instead of writing only the headings.
    pChild->m_nFirstIndex = -2;
    pChild->m_nLastIndex = -3;
    Command(ID_GRAPH_COPY_BARS);
    EXPECT_EQ(ClipboardText(), "kept");
}

TEST_F(PaneExportSettings, BarCopyTextOfFiveMinutesAndDecimals)
{
    CGoodsMainInfo goods = historytest::MakeGoods(7, "CU0501", 2, 0, 0, 0, "铜");
    // The copy text differs from the file export: its time has no seconds, 09:35, and futures keep
    // the amount column, where the stored 3 is written as 30.
    const CPeriodRecord bar = Bar(CTime(2003, 5, 6, 9, 35, 0), 1234, 1300, 1200, 1234, 7, 3);
    EXPECT_EQ(std::string(CGraphPane::FormatBarCopyText(goods, &bar, 1, 5, 2)),
              "铜\tCU0501\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n"
              "05-06 09:35\t12.34\t13.00\t12.00\t12.34\t7\t30\r\n");
    // Decimals past 8 are held to 8.
    EXPECT_NE(std::string(CGraphPane::FormatBarCopyText(goods, &bar, 1, 1440, 11)).find("\t0.00001234\t"),
              std::string::npos);
    // No bars give an empty text without the heading lines, which lets the command see that there
    // is nothing to copy.
    EXPECT_TRUE(CGraphPane::FormatBarCopyText(goods, &bar, 0, 1440, 2).IsEmpty());
}

TEST_F(PaneExportSettings, BarCopyLeavesAClipboardHeldElsewhere)
{
    // The values do not matter; there just have to be bars that would be copied if the clipboard
    // could be opened.
    m_bars = {Bar(CTime(2003, 5, 6, 0, 0, 0), 1, 2, 3, 4, 5, 6), Bar(CTime(2003, 5, 7, 0, 0, 0), 1, 2, 3, 4, 5, 6),
              Bar(CTime(2003, 5, 8, 0, 0, 0), 1, 2, 3, 4, 5, 6)};
    CTestGraph* pGraph = KLine();
    pGraph->m_nFirstIndex = -3;
    pGraph->m_nLastIndex = -1;
    pGraph->m_bSelected = 1;
    m_pPane->m_nActiveGraph = 0;
    SetClipboardText("unchanged");
    {
        // The text was planted before the holder took the clipboard, and it is read after the
        // inner scope has released it. Reading inside the scope would give an empty text, as
        // ClipboardText could not open it either.
        CClipboardHolder holder;
        ASSERT_TRUE(holder.m_bOpened);
        Command(ID_GRAPH_COPY_BARS);
    }
    EXPECT_EQ(ClipboardText(), "unchanged");
}

TEST_F(PaneExportSettings, IntervalPictureGoesToTheClipboardAsDib)
{
    ShowOnTopWithFocus();
    // Pending paint messages are handled first. Left in the queue, they could later paint over the
    // picture drawn straight on the window.
    testsupport::PumpFor(0);
    // A known picture in the pane: red left of x = 100, blue from there.
    {
        HDC hDC = ::GetDC(m_pPane->m_hWnd);
        RECT rcRed = {0, 0, 100, kClientHeight}, rcBlue = {100, 0, kClientWidth, kClientHeight};
        HBRUSH hRed = ::CreateSolidBrush(RGB(255, 0, 0)), hBlue = ::CreateSolidBrush(RGB(0, 0, 255));
        ::FillRect(hDC, &rcRed, hRed);
        ::FillRect(hDC, &rcBlue, hBlue);
        ::DeleteObject(hRed);
        ::DeleteObject(hBlue);
        ::ReleaseDC(m_pPane->m_hWnd, hDC);
    }
    // The selection dragged from right to left, its rectangle not on the screen.
    m_pPane->m_ptRangeAnchor = CPoint(140, 90);
    // The end lies left of and above the anchor, so the command has to put the corners in order:
    // 140 - 80 = 60 wide and 90 - 50 = 40 high.
    m_pPane->m_ptRangeEnd = CPoint(80, 50);
    m_pPane->m_bNeedRefresh = 0;
    Command(ID_GRAPH_COPY_INTERVAL_BITMAP);
    ASSERT_TRUE(::OpenClipboard(NULL));
    HANDLE h = ::GetClipboardData(CF_DIB);
    ASSERT_NE(h, nullptr);
    const BITMAPINFOHEADER* pHeader = (const BITMAPINFOHEADER*)::GlobalLock(h);
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->biWidth, 60);
    EXPECT_EQ(pHeader->biHeight, 40);
    ASSERT_EQ(pHeader->biBitCount, 24);
    // The pixels follow the header and the colour table. The table's size is asked for instead of
    // being taken as zero, since it depends on the header.
    const BYTE* pBits = (const BYTE*)pHeader + pHeader->biSize + Gf_DIBPaletteSize(pHeader);
    // Rows of a DIB are padded to a multiple of four bytes. Here 60 * 3 = 180 already is one, so
    // the stride is 180.
    const int nStride = ((60 * 3) + 3) & ~3;
    // Bottom-up rows: column 0..19 red (x 80..99), 20..59 blue.
    for (int y : {0, 39})
    {
        const BYTE* pRow = pBits + y * nStride;
        // A 24-bit pixel is stored as blue, green, red, so offset 2 is the red byte. Columns 19
        // and 20 are x = 99 and x = 100, the two sides of the colour border; a shift by one pixel
        // would fail here.
        EXPECT_EQ(pRow[19 * 3 + 2], 255) << y;
        EXPECT_EQ(pRow[19 * 3 + 0], 0) << y;
        EXPECT_EQ(pRow[20 * 3 + 0], 255) << y;
        EXPECT_EQ(pRow[20 * 3 + 2], 0) << y;
    }
    ::GlobalUnlock(h);
    ::CloseClipboard();
}

// ---- One graph's settings --------------------------------------------------------------------------------

TEST_F(PaneExportSettings, ColourCommandsCancelledKeepTheColourAndNeedATarget)
{
    CTestGraph* pGraph = KLine();
    // An unusual colour, so the answer can check that the dialog opens with the graph's present
    // one.
    pGraph->m_crDown = RGB(1, 2, 3);
    m_pPane->m_nActiveGraph = 0;
    // No selected graph or overlay: no dialog.
    Command(ID_GRAPH_COLOR_SECOND);
    EXPECT_TRUE(m_templates.empty());
    pGraph->m_bSelected = 1;
    m_answer = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        EXPECT_EQ(static_cast<CColorDialog*>(pDialog)->m_cc.rgbResult, RGB(1, 2, 3));
        *pnResult = IDCANCEL;
        return TRUE;
    };
    Command(ID_GRAPH_COLOR_SECOND);
    EXPECT_EQ(m_templates.size(), 1u);
    EXPECT_EQ(pGraph->m_crDown, RGB(1, 2, 3));

    // Pairs each command with the member it may change, so one loop can check all three colours.
    struct
    {
        UINT nID;
        COLORREF CGraph::*pMember;
    } table[] = {{ID_GRAPH_COLOR_FIRST, &CGraph::m_crUp},
                 {ID_GRAPH_COLOR_SECOND, &CGraph::m_crDown},
                 {ID_GRAPH_COLOR_THIRD, &CGraph::m_crFlat}};
    m_answer = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        static_cast<CColorDialog*>(pDialog)->m_cc.rgbResult = RGB(9, 8, 7);
        *pnResult = IDOK;
        return TRUE;
    };
    for (auto& row : table)
    {
        // Set to zero before each command. The sum below then equals the chosen colour only if the
        // other two members were left alone.
        pGraph->m_crUp = pGraph->m_crDown = pGraph->m_crFlat = 0;
        Command(row.nID);
        EXPECT_EQ(pGraph->*row.pMember, RGB(9, 8, 7)) << row.nID;
        EXPECT_EQ(pGraph->m_crUp + pGraph->m_crDown + pGraph->m_crFlat, RGB(9, 8, 7)) << row.nID;
    }
}

TEST_F(PaneExportSettings, FlagCommandsGoToThePaneOrToTheOverlay)
{
    CTestGraph* pGraph = KLine();
    m_pPane->m_nActiveGraph = 0;
    pGraph->m_bSelected = 1;
    pGraph->m_bSolidUp = 1;
    // The dialog must open with the present state, which is on in both halves of the test, and it
    // then answers with off.
    m_answer = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        EXPECT_TRUE(static_cast<CGraphFlagDlg*>(pDialog)->m_bFlag);
        static_cast<CGraphFlagDlg*>(pDialog)->m_bFlag = FALSE;
        *pnResult = IDOK;
        return TRUE;
    };
    // The graph itself is the target here, so the command has to clear the switch of the pane as
    // well as that of the graph.
    m_pPane->m_bSolidRiseBars = 1;
    Command(ID_GRAPH_FLAG_FIRST);
    EXPECT_EQ(m_pPane->m_bSolidRiseBars, 0);
    EXPECT_EQ(pGraph->m_bSolidUp, 0);

    // An overlay target: only its own switch.
    pGraph->m_bSelected = 0;
    pGraph->m_bSolidDown = 1;
    CTestGraph* pChild = new CTestGraph(pGraph->m_rectGraph, m_pPane);
    pChild->m_bSelected = 1;
    pChild->m_bSolidDown = 1;
    pGraph->AddOverlay(pChild);
    m_pPane->m_nActiveChild = 0;
    // On before the command, so the last check can show that an overlay's change does not reach
    // the pane.
    m_pPane->m_bSolidFallBars = 1;
    Command(ID_GRAPH_FLAG_SECOND);
    EXPECT_EQ(pChild->m_bSolidDown, 0);
    EXPECT_EQ(m_pPane->m_bSolidFallBars, 1);
}

// Adds a formula graph to the pane that gets its lines and parameters from CEightLineFormulas. The
// graph is active and selected, so the settings commands have a target.
class PaneFormulaSettings : public PaneExportSettings
{
protected:
    std::unique_ptr<CEightLineFormulas> m_formulas;
    CSelfGraph* m_pFormula = nullptr;
    void SetUp() override
    {
        // The store is put in place first, because the graph made below looks up EIGHT by name.
        m_formulas.reset(new CEightLineFormulas);
        PaneExportSettings::SetUp();
        m_pFormula = new CSelfGraph(CRect(0, kClientHeight, kClientWidth, 0), m_pPane, "EIGHT");
        m_pPane->m_arGraphs.Add(m_pFormula);
        m_pPane->m_nActiveGraph = 0;
        m_pFormula->m_bSelected = 1;
    }
    void TearDown() override
    {
        // The pane goes with its graphs before the store does, so no graph is left that could ask
        // a store already freed.
        PaneExportSettings::TearDown();
        m_formulas.reset();
    }
};

TEST_F(PaneFormulaSettings, LineColoursOfferSixLinesAndStoreTheSettings)
{
    // The formula has eight lines but the dialog offers six, so the checks use 0 and 5, the first
    // and the last one offered.
    m_pFormula->m_crLine[0] = RGB(1, 1, 1); // not in the table: index 0
    m_pFormula->m_crLine[1] = g_crChartColors[5];
    int nOffered = -1, nFirst = -1, nSecond = -1;
    m_answer = [&](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL {
        CLineColorDlg* pDlg = static_cast<CLineColorDlg*>(pDialog);
        nOffered = pDlg->m_nCount;
        nFirst = pDlg->m_nValues[0];
        nSecond = pDlg->m_nValues[1];
        pDlg->m_nValues[0] = 3;
        pDlg->m_nValues[5] = 10;
        // The choice is written straight into the values, so the dialog is ended without OnOK,
        // which could read the controls over them.
        pDlg->EndDialog(IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_LINE_COLORS);
    ASSERT_EQ(m_templates.size(), 1u);
    EXPECT_EQ(m_templates[0], 233u);
    EXPECT_EQ(nOffered, 6);
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nSecond, 5);
    EXPECT_EQ(m_pFormula->m_crLine[0], g_crChartColors[3]);
    EXPECT_EQ(m_pFormula->m_crLine[5], g_crChartColors[10]);
    // A new line colour goes to the pane's own indicator colours as well as to the graph.
    EXPECT_EQ(m_pPane->m_crIndicatorLines[5], g_crChartColors[10]);
    // The stored file must equal what the pane would write now, which shows that it was saved
    // after the colours were changed and not before.
    EXPECT_EQ(ReadFileBytes(GraphFile("graph.lst")), DisplayBytes(*m_pPane));

    // Styles change the graph and store nothing.
    ::DeleteFileA(GraphFile("graph.lst").c_str());
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        CLinePenStyleDlg* pDlg = static_cast<CLinePenStyleDlg*>(pDialog);
        pDlg->m_nValues[2] = 3;
        pDlg->EndDialog(IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_LINE_STYLES);
    EXPECT_EQ(m_pFormula->m_nLineStyle[2], 3);
    EXPECT_FALSE(FileExists(GraphFile("graph.lst")));
}

TEST_F(PaneFormulaSettings, ParametersGoToTheGraphAndToTheStoredFormulaWhileItExists)
{
    ASSERT_STREQ(m_pFormula->m_szParamNames[0], "N");
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        CIndicatorParamDlg* pDlg = static_cast<CIndicatorParamDlg*>(pDialog);
        EXPECT_EQ(pDlg->m_nCount, 2);
        ::SetDlgItemTextW(pDlg->m_hWnd, IDC_INDICATOR_PARAM_EDIT1, L"12");
        // OnOK has the dialog read the edit box, so the path from typed text to number is tested
        // too.
        pDlg->OnOK();
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_FORMULA_PARAMS);
    EXPECT_EQ(m_pFormula->m_nParams[0], 12);
    // The new value also reaches the stored record, the very object that FindFormula hands out.
    EXPECT_EQ(m_formulas->m_record.m_nValue[0], 12);
    // The indicator's values depend on its parameters, so the graph must be marked to be filled
    // again.
    EXPECT_EQ(m_pFormula->m_bRefill, 1);

    // The formula deleted from the store: only the graph changes.
    m_formulas->m_bStored = false;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        ::SetDlgItemTextW(pDialog->m_hWnd, IDC_INDICATOR_PARAM_EDIT1, L"30");
        static_cast<CIndicatorParamDlg*>(pDialog)->OnOK();
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_FORMULA_PARAMS);
    EXPECT_EQ(m_pFormula->m_nParams[0], 30);
    // Still the 12 of the first half. Without a stored formula the 30 has nowhere to go but the
    // graph.
    EXPECT_EQ(m_formulas->m_record.m_nValue[0], 12);
}

TEST_F(PaneExportSettings, NewPriceLineCountOfZeroChangesNothing)
{
    CNewPriceLine* pLine = new CNewPriceLine(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pLine);
    const int nOld = pLine->m_nBreakLines;
    // Captured by reference, so one answer serves both commands and gives 0 first and 7 after the
    // change below.
    int nAnswer = 0;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        static_cast<CNewPriceLineDlg*>(pDialog)->m_nLineCount = nAnswer;
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_NEW_PRICE_COUNT);
    EXPECT_EQ(pLine->m_nBreakLines, nOld);
    nAnswer = 7;
    // Cleared so that the final check shows this command setting it, and not an earlier step.
    pLine->m_bRefill = 0;
    Command(ID_GRAPH_NEW_PRICE_COUNT);
    EXPECT_EQ(pLine->m_nBreakLines, 7);
    // A list belonging to the old count must not remain. With the refill flag set, the graph gets
    // its data anew for seven lines.
    EXPECT_EQ(pLine->m_pBreakList, nullptr);
    EXPECT_EQ(pLine->m_bRefill, 1);
}

// ---- The interval ------------------------------------------------------------------------------------------

// The cache's answers from the fixture's bars: positions count back from the newest (-1).
class CBarsPath : public IHisDataRequestPath
{
public:
    // Installs itself as the request path and keeps the old one for the destructor. The bars are
    // read through the pointer at each call, so later changes to the fixture's prices are seen,
    // and the vector must outlive this object.
    explicit CBarsPath(const std::vector<CPeriodRecord>* pBars) : m_pBars(pBars), m_pOld(Gf_SetHisDataRequestPath(this))
    {
    }
    ~CBarsPath() override { Gf_SetHisDataRequestPath(m_pOld); }
    // The position is that of the last bar wanted, and the count reaches back from it. With 100
    // bars, position -11 and count 5, nLast is 89 and the answer starts at index 85.
    void* GetData(CGraphData*, int* pnPos, int* pnCount, WORD, int, CWnd*) override
    {
        const int n = (int)m_pBars->size();
        // Positions of zero and above are taken as the newest bar. One before the oldest bar makes
        // nLast negative, and the answer is then NULL with a count of 0.
        const int nLast = n + std::min(*pnPos, -1);
        // Cut to the bars that exist up to nLast, so the caller has to use the count it gets back
        // and not the one it asked for.
        int nCount = std::min(*pnCount, nLast + 1);
        if (nLast < 0 || nCount <= 0)
        {
            *pnCount = 0;
            return NULL;
        }
        *pnCount = nCount;
        // Points into the fixture's own vector: the caller must not free it, and resizing the bars
        // makes it invalid.
        return (void*)&(*m_pBars)[nLast - nCount + 1];
    }
    // Both ends of the range are included. The two scans rely on the bars being in ascending order
    // of time.
    void* GetTimeRangeData(CGraphData*, WORD, int, CTime timeFrom, CTime timeTo, int* pnCount) override
    {
        // Kept so that a test can check which range the pane asked for, besides the bars it
        // received.
        m_ranges.push_back({timeFrom, timeTo});
        size_t nFirst = 0;
        while (nFirst < m_pBars->size() && (*m_pBars)[nFirst].m_time < timeFrom.GetTime32())
            nFirst++;
        size_t nEnd = nFirst;
        while (nEnd < m_pBars->size() && (*m_pBars)[nEnd].m_time <= timeTo.GetTime32())
            nEnd++;
        *pnCount = (int)(nEnd - nFirst);
        return *pnCount > 0 ? (void*)&(*m_pBars)[nFirst] : NULL;
    }
    void* GetTimeRangeDataEx(CGraphData* p, WORD w, int n, CTime a, CTime b, int* pnCount, CWnd*) override
    {
        return GetTimeRangeData(p, w, n, a, b, pnCount);
    }
    int OnHisDataReply(CGraphData*, const BYTE*, int) override { return 0; }
    void OnRealTimeData(CGraphData*, int, int) override {}
    std::vector<std::pair<CTime, CTime>> m_ranges;

private:
    const std::vector<CPeriodRecord>* m_pBars;
    IHisDataRequestPath* m_pOld;
};

// A chart whose x maps to bar positions: 5 pixels a bar from x = 50 at the first visible bar.
class CRangeGraph : public CTestGraph
{
public:
    CRangeGraph(const CRect& rect, CGraphPane* pPane) : CTestGraph(rect, pPane) {}
    void YToValue(const POINT* pSrc, AnalysisPoint* pDst, int nCount, int) override
    {
        for (int i = 0; i < nCount; i++)
        {
            // Undoes what Select does: bar 90 gives x = 52 + 450 = 502, and (502 - 50) / 5 is 90
            // again, which is position -10 with the first bar at -100. Points beyond the last
            // visible bar are not held back here, so clamping them is left to the pane.
            pDst[i].m_nPosition = m_nFirstIndex + (pSrc[i].x - 50) / 5;
            pDst[i].m_fValue = (float)pSrc[i].y;
        }
    }
};

// The fixture with a history cache that answers from the fixture's bars.
class PaneCachedBars : public PaneExportSettings
{
protected:
    CGraphDataMgr m_cache;
    CGraphDataMgr* m_pOldCache = nullptr;
    std::unique_ptr<CBarsPath> m_path;
    void SetUp() override
    {
        PaneExportSettings::SetUp();
        m_pOldCache = GpGraphDataMgr;
        // The fixture's cache replaces the global one after the pane is built, and the path is
        // installed after that, so a request finds both.
        GpGraphDataMgr = &m_cache;
        m_path.reset(new CBarsPath(&m_bars));
    }
    void TearDown() override
    {
        // The pane goes first, while the cache and its path still answer; then the path, then the
        // old cache is put back.
        PaneExportSettings::TearDown();
        m_path.reset();
        GpGraphDataMgr = m_pOldCache;
    }
};

class PaneIntervalCommands : public PaneCachedBars
{
protected:
    CRangeGraph* m_pGraph = nullptr;
    void SetUp() override
    {
        PaneCachedBars::SetUp();
        m_pGraph = new CRangeGraph(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
        m_pGraph->m_pBars = &m_bars;
        m_pGraph->m_rectPlot = CRect(50, kClientHeight - 10, kClientWidth, 20);
        m_pPane->m_arGraphs.Add(m_pGraph);
        // One hundred visible bars, so offset k from the left is position -100 + k and offset 99
        // is the newest bar.
        m_pGraph->m_nFirstIndex = -100;
        m_pGraph->m_nLastIndex = -1;
        m_pPane->m_nActiveGraph = 0;
        g_alarmCalls.clear();
    }
    void TearDown() override
    {
        // The hook is global, so it is removed here and cannot act in a later test.
        g_NeighbourServices.pfnRunTrendAlarm = nullptr;
        PaneCachedBars::TearDown();
    }
    // The selection between two visible bars (offsets from the first visible one).
    void Select(int nFromBar, int nToBar)
    {
        // The 2 beyond the left edge of 50 puts the point in the middle of a bar's five pixels
        // instead of on its border.
        m_pPane->m_ptRangeAnchor = CPoint(52 + 5 * nFromBar, 100);
        m_pPane->m_ptRangeEnd = CPoint(52 + 5 * nToBar, 100);
    }
};

TEST_F(PaneIntervalCommands, StatisticsNeedTwoBarsAPeriodAndAChart)
{
    Select(90, 99); // the last ten bars, up to the newest
    // Each of the first three cases breaks one condition: no period, a table instead of a chart,
    // and a selection of a single bar. Only the last one meets them all.
    struct
    {
        int nPeriod;
        WORD wType;
        int nFrom, nTo;
        bool bDialog;
    } cases[] = {{0, GRAPH_KLINE, 90, 99, false},
                 {1440, GRAPH_FORM_PRICE_TABLE, 90, 99, false},
                 {1440, GRAPH_KLINE, 99, 99, false},
                 {1440, GRAPH_KLINE, 90, 99, true}};
    for (auto& c : cases)
    {
        m_templates.clear();
        m_pPane->m_nPeriod = c.nPeriod;
        m_pGraph->m_wGraphType = c.wType;
        Select(c.nFrom, c.nTo);
        int nCount = -1;
        CPeriodRecord first = {}, last = {};
        m_answer = [&](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL {
            CRangeStatDlg* pDlg = static_cast<CRangeStatDlg*>(pDialog);
            nCount = pDlg->m_nCount;
            // The dialog frees the records once it has its figures: their time range is kept.
            first.m_time = pDlg->m_timeStart.GetTime32();
            last.m_time = pDlg->m_timeEnd.GetTime32();
            *pnResult = IDOK;
            return TRUE;
        };
        Command(ID_GRAPH_INTERVAL_STATS);
        EXPECT_EQ(!m_templates.empty(), c.bDialog) << c.nPeriod << " " << c.wType;
        if (c.bDialog)
        {
            EXPECT_EQ(m_templates[0], 285u);
            // Offsets 90 to 99 with both ends counted are ten bars, and the time range of the
            // dialog must be that of the first and the last of them.
            EXPECT_EQ(nCount, 10);
            EXPECT_EQ(first.m_time, m_bars[m_bars.size() - 10].m_time);
            EXPECT_EQ(last.m_time, m_bars.back().m_time);
        }
    }
}

TEST_F(PaneIntervalCommands, StatisticsWithExRightsAtTheNewestBarStayInTheCache)
{
    // Ex-rights on: the adjustment ends just after the newest bar (nothing read beyond it).
    m_pPane->m_byPowerMode = 1;
    Select(95, 99);
    int nCount = -1;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        nCount = static_cast<CRangeStatDlg*>(pDialog)->m_nCount;
        *pnResult = IDOK;
        return TRUE;
    };
    Command(ID_GRAPH_INTERVAL_STATS);
    EXPECT_EQ(nCount, 5);
    // Inside the history the bar after the interval is read.
    nCount = -1;
    // Positions -90 to -81. The bar at -80 follows the interval, and reading it must not add to
    // the ten bars counted.
    Select(10, 19);
    Command(ID_GRAPH_INTERVAL_STATS);
    EXPECT_EQ(nCount, 10);
}

TEST_F(PaneIntervalCommands, IntervalDataShowsTheClampedBars)
{
    // Dragged past the last visible bar: clamped to it.
    m_pGraph->m_nLastIndex = -11;
    // The visible bars are -110 to -11. Offset 95 is position -15, while 130 would be position 20
    // and is held to -11. That leaves -15 to -11, five bars.
    m_pGraph->m_nFirstIndex = -110;
    Select(95, 130);
    int nCount = -1;
    CPeriodRecord last = {};
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL {
        CViewDataDlg* pDlg = static_cast<CViewDataDlg*>(pDialog);
        nCount = pDlg->m_nCount;
        // Copied while the dialog is open, since the pointer is not to be used once the command
        // has returned.
        last = pDlg->m_pRecords[pDlg->m_nCount - 1];
        *pnResult = IDCANCEL;
        return TRUE;
    };
    Command(ID_GRAPH_INTERVAL_DATA);
    ASSERT_EQ(m_templates.size(), 1u);
    EXPECT_EQ(m_templates[0], 128u);
    EXPECT_EQ(nCount, 5);
    EXPECT_EQ(last.m_time, m_bars[m_bars.size() - 11].m_time);
}

TEST_F(PaneIntervalCommands, TipsOfALeftwardDragSitSideBySide)
{
    ShowOnTopWithFocus();
    Select(60, 58); // from right to left, two bars apart: closer than the tips' width
    m_pPane->ShowIntervalTips(TRUE);
    CChartTip* pStart = m_pPane->m_pRangeTip[0];
    CChartTip* pEnd = m_pPane->m_pRangeTip[1];
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pEnd, nullptr);
    ASSERT_TRUE(pStart->IsWindowVisible());
    ASSERT_TRUE(pEnd->IsWindowVisible());
    CRect rcStart, rcEnd;
    pStart->GetWindowRect(&rcStart);
    pEnd->GetWindowRect(&rcEnd);
    // Tip rectangles are in screen coordinates and the anchor in the pane's, so it is converted
    // before they are compared.
    CPoint ptAnchor = m_pPane->m_ptRangeAnchor;
    m_pPane->ClientToScreen(&ptAnchor);
    EXPECT_EQ(rcStart.left, ptAnchor.x);
    // The end lies left of the start: its tip goes to the start tip's left.
    EXPECT_EQ(rcEnd.left, rcStart.left - rcStart.Width() - 2);
    EXPECT_EQ(rcEnd.top, rcStart.top);

    // Hidden again; far apart the end tip sits at its own point.
    m_pPane->ShowIntervalTips(FALSE);
    EXPECT_FALSE(pStart->IsWindowVisible());
    EXPECT_FALSE(pEnd->IsWindowVisible());
    // Eighty bars of five pixels put the points 400 pixels apart, enough for both tips side by
    // side.
    Select(0, 80);
    m_pPane->ShowIntervalTips(TRUE);
    pEnd->GetWindowRect(&rcEnd);
    CPoint ptEnd = m_pPane->m_ptRangeEnd;
    m_pPane->ClientToScreen(&ptEnd);
    EXPECT_EQ(rcEnd.left, ptEnd.x);
}

// Needs no pane, as the formatter is static. The bars always come oldest first. For a leftward
// drag only the two dates change places, while the words for start and end keep theirs. Five
// minutes show the time without the year, the other two periods a full date.
TEST(IntervalTips, TextsAndTheLaterDateFirstForALeftwardDrag)
{
    const CPeriodRecord bars[2] = {Bar(CTime(2003, 5, 6, 9, 35, 0), 1, 1, 1, 1, 0, 0),
                                   Bar(CTime(2003, 6, 9, 14, 5, 0), 1, 1, 1, 1, 0, 0)};
    struct
    {
        int nPeriod;
        BOOL bForward;
        const char* pszStart;
        const char* pszEnd;
    } cases[] = {{1440, TRUE, "起:2003年05月06日", "止:2003年06月09日"},
                 {1440, FALSE, "起:2003年06月09日", "止:2003年05月06日"},
                 {5, TRUE, "起:05月06日09点35分", "止:06月09日14点05分"},
                 {28800, FALSE, "起:2003年06月09日", "止:2003年05月06日"}};
    for (auto& c : cases)
    {
        CString strStart, strEnd;
        CGraphPane::FormatIntervalTips(bars, 2, c.nPeriod, c.bForward, &strStart, &strEnd);
        EXPECT_STREQ((LPCTSTR)strStart, c.pszStart) << c.nPeriod << c.bForward;
        EXPECT_STREQ((LPCTSTR)strEnd, c.pszEnd) << c.nPeriod << c.bForward;
    }
}

TEST_F(PaneIntervalCommands, TimeRangeExportWritesTheRangeThroughTempTxt)
{
    CLaunchRecorder launcher;
    CLauncherScope launch(&launcher);
    CCurrentDirScope dir(m_model->PathOf(""));
    // Taken from bars that exist, so that the chosen end falls exactly on a bar that has to be in
    // the file.
    const CTime from = CTime::FromTime32(m_bars[10].m_time), to = CTime::FromTime32(m_bars[12].m_time);
    m_answer = [&](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL {
        EXPECT_EQ((UINT)(UINT_PTR)lpszTemplate, 368u);
        CTimeRangeDlg* pDlg = static_cast<CTimeRangeDlg*>(pDialog);
        pDlg->m_timeStart = from;
        pDlg->m_timeEnd = to;
        pDlg->EndDialog(IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    m_pPane->m_nActiveGraph = 5; // out of range: the first graph
    Command(ID_GRAPH_EXPORT_RANGE);
    EXPECT_EQ(m_pPane->m_nActiveGraph, 0);
    ASSERT_EQ(launcher.m_calls.size(), 1u);
    const std::string strText = Text(ReadFileBytes(m_model->PathOf("temp.txt")));
    // Goods 7 (futures) at days: the title lines and the rows. The cache gives
    // the bars before the end it is asked for: the end asked lies a day after
    // the chosen one, so the chosen end day is exported too.
    ASSERT_FALSE(m_path->m_ranges.empty());
    // The last request is looked at, because the pane may have asked for other ranges before it.
    EXPECT_EQ(from, m_path->m_ranges.back().first);
    EXPECT_EQ(to.GetTime() + 86400, m_path->m_ranges.back().second.GetTime());
    EXPECT_EQ(strText.substr(0, strText.find("\r\n")), "G\tCU0501");
    EXPECT_NE(strText.find(std::string(CTime::FromTime32(m_bars[12].m_time).Format("%Y-%m-%d"))), std::string::npos);

    // Cancelled: nothing written or started.
    m_answer = nullptr;
    // With no answer set, the fixture cancels the dialog. The list is emptied so that the earlier
    // launch is not counted again.
    launcher.m_calls.clear();
    Command(ID_GRAPH_EXPORT_RANGE);
    EXPECT_TRUE(launcher.m_calls.empty());
}

TEST_F(PaneIntervalCommands, TrendAlarmHandsTheLineToTheHook)
{
    // Placement new builds the record inside a block from the analysis allocator. It did not come
    // from the ordinary heap, so it must not be given to a plain delete.
    AnalysisLineRecord* pRecord = new (Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord))) AnalysisLineRecord;
    pRecord->m_points[0].m_fValue = 10.5f;
    pRecord->m_points[0].m_nPosition = -30;
    pRecord->m_points[1].m_fValue = 12.25f;
    pRecord->m_points[1].m_nPosition = -12;
    m_pGraph->AddAnalysisRecord(pRecord, 1);
    // Index and kind together choose the current line; kind 1 matches the kind the record was
    // added with.
    m_pGraph->m_nCurLine = 0;
    m_pGraph->m_byCurLineKind = 1;
    m_pGraph->m_nLastIndex = -3;
    m_pPane->m_nActiveGraph = 7; // out of range: the first graph
    // Checked first, because without a current line the test of the missing hook would pass for
    // the wrong reason.
    ASSERT_NE(m_pGraph->GetCurrentLine(), nullptr);
    // Without the hook nothing happens.
    Command(ID_GRAPH_TREND_ALARM);
    EXPECT_TRUE(g_alarmCalls.empty());
    g_NeighbourServices.pfnRunTrendAlarm = &RecordAlarm;
    Command(ID_GRAPH_TREND_ALARM);
    ASSERT_EQ(g_alarmCalls.size(), 1u);
    const AlarmCall& call = g_alarmCalls[0];
    EXPECT_EQ(call.pPane, m_pPane);
    EXPECT_EQ(call.wGoods, 7);
    EXPECT_FLOAT_EQ(call.fPrice1, 10.5f);
    EXPECT_FLOAT_EQ(call.fPrice2, 12.25f);
    // The points lie at -30 and -12, and -12 - (-30) = 18.
    EXPECT_EQ(call.nBetween, 18);
    EXPECT_EQ(call.nPeriod, m_pGraph->GetPeriod());
    // Counted to the last visible bar and not to the newest one: -3 - (-12) = 9, where the newest
    // bar at -1 would give 11.
    EXPECT_EQ(call.nToNewest, 9);
    EXPECT_EQ(m_pPane->m_nActiveGraph, 0);
}

// ---- Keyboard line drawing ---------------------------------------------------------------------------------

std::vector<std::vector<AnalysisPoint>> g_storedLines;
BOOL RecordStoredLine(WORD, int, AnalysisLineRecord* pRecord, AnalysisPoint*, int nKind)
{
    // The two points are copied at once, since the record remains the pane's and may be freed or
    // changed after the call.
    g_storedLines.push_back(std::vector<AnalysisPoint>(pRecord->m_points, pRecord->m_points + 2));
    return FALSE; // refused: the blocks stay the pane's to free
}

// Starts the trend-line tool in keyboard mode on a K-line, with the cross on the first visible bar
// and its opening price. The tests then only press keys and look at the pane, the graph's records
// and the lines given to the store.
class PaneKeyboardLines : public PaneCachedBars
{
protected:
    CTestGraph* m_pGraph = nullptr;
    void SetUp() override
    {
        PaneCachedBars::SetUp();
        // Bars of distinct prices: open 100 + i, high 300 + i, low 50 + i, close 200 + i.
        for (size_t i = 0; i < m_bars.size(); i++)
        {
            // The prices step by one per bar and the four fields start at different values, so a
            // point taken from the wrong bar or price shows. With one decimal, 1000 is a price of
            // 100.0.
            m_bars[i].m_nOpen = 1000 + (INT32)i;
            m_bars[i].m_nHigh = 1300 + (INT32)i;
            m_bars[i].m_nLow = 900 + (INT32)i;
            m_bars[i].m_nClose = 1200 + (INT32)i;
        }
        m_pGraph = KLine();
        m_pGraph->m_wDecimals = 1;
        g_storedLines.clear();
        g_NeighbourServices.pfnAddAnalysisLine = &RecordStoredLine;
        // The pane is brought to the front, as the key messages need its window and the Escape
        // test reads its pixels.
        ShowOnTopWithFocus();
        // Set before the tool is started, so that the tool begins with the keyboard cross.
        m_pPane->m_bKeyboardDrawing = 1;
        Command(ID_GRAPH_LINE_TOOL_FIRST); // the trend line
        testsupport::PumpFor(0);
    }
    void TearDown() override
    {
        // The hook is global and must not stay behind for other tests.
        g_NeighbourServices.pfnAddAnalysisLine = nullptr;
        PaneCachedBars::TearDown();
    }
    void Key(UINT nKey, int nTimes = 1)
    {
        // Posted, so the keys pass through the message queue like typed ones. The pump after the
        // loop handles them before the caller checks anything.
        for (int i = 0; i < nTimes; i++)
            ::PostMessageW(m_pPane->m_hWnd, WM_KEYDOWN, nKey, 1);
        testsupport::PumpFor(0);
    }
    // Takes a position counted back from the end: -1 is the newest bar and minus the size the
    // oldest. Zero or more would lie outside the vector.
    const CPeriodRecord& BarAt(int nPosition) { return m_bars[m_bars.size() + nPosition]; }
};

TEST_F(PaneKeyboardLines, EnterRightFiveEnterAddsATrendLineAtTheBarsPrices)
{
    // The mode that the tool command in SetUp must have left; without it the keys below would draw
    // nothing.
    ASSERT_EQ(m_pPane->m_nMouseMode, 2);
    const int nFirst = m_pGraph->m_nFirstIndex;
    Key(VK_RETURN);
    Key(VK_RIGHT, 5);
    Key(VK_UP); // the high of the second bar
    Key(VK_RETURN);
    // The trend line's records are in list 0, and bit 0 of the line kinds, checked below, marks
    // that the graph has such lines.
    ASSERT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 1);
    const AnalysisLineRecord* pRecord = (const AnalysisLineRecord*)m_pGraph->m_arrLineRecords[0][0];
    EXPECT_EQ(pRecord->m_points[0].m_nPosition, nFirst);
    EXPECT_EQ(pRecord->m_points[1].m_nPosition, nFirst + 5);
    // One decimal means a division by 10. The first point was set without an up or down key, so it
    // has the opening price.
    EXPECT_FLOAT_EQ(pRecord->m_points[0].m_fValue, BarAt(nFirst).m_nOpen / 10.0f);
    EXPECT_FLOAT_EQ(pRecord->m_points[1].m_fValue, BarAt(nFirst + 5).m_nHigh / 10.0f);
    EXPECT_TRUE(m_pGraph->m_dwLineKinds & 1);
    // The line was also offered to the store. Its refusal does not take the line off the graph.
    ASSERT_EQ(g_storedLines.size(), 1u);
    EXPECT_FLOAT_EQ(g_storedLines[0][1].m_fValue, BarAt(nFirst + 5).m_nHigh / 10.0f);
    // Back to zero, so the next Enter begins a new line instead of continuing this one.
    EXPECT_EQ(m_pPane->m_nKeyPointCount, 0);
}

TEST_F(PaneKeyboardLines, LeftAtTheFirstBarGoesToTheLastVisibleOne)
{
    ASSERT_EQ(m_pPane->m_nCrossBar, 0);
    Key(VK_LEFT);
    // The bar is counted from the first visible one, so the last one is the difference of the two
    // indexes. Right from there wraps round to 0.
    EXPECT_EQ(m_pPane->m_nCrossBar, m_pGraph->m_nLastIndex - m_pGraph->m_nFirstIndex);
    Key(VK_RIGHT);
    EXPECT_EQ(m_pPane->m_nCrossBar, 0);
    Key(VK_DOWN);
    // The cross starts at price 0, the open, and down wraps to the last of the four prices, 3.
    EXPECT_EQ(m_pPane->m_byCrossPrice, 3);
}

TEST_F(PaneKeyboardLines, EscapeTakesThePreviewOff)
{
    Key(VK_RIGHT, 3);
    // The reference picture: the cross three bars to the right, with no start point set.
    const std::vector<DWORD> crossOnly = WindowPixels();
    Key(VK_LEFT, 3);
    Key(VK_RETURN);
    // Brings the cross back to the place it has in the reference picture, so the two pictures can
    // differ only by the preview line.
    Key(VK_RIGHT, 3);
    EXPECT_NE(WindowPixels(), crossOnly); // the preview line shows
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pPane->m_nKeyPointCount, 0);
    // Equal pixels show that the preview was removed without a trace and that the cross stayed
    // where it was.
    EXPECT_EQ(WindowPixels(), crossOnly);
    EXPECT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 0);
}

// ---- Cursor keys ----------------------------------------------------------------------------------------------

class CMarkGraph : public CTestGraph
{
public:
    CMarkGraph(const CRect& rect, CGraphPane* pPane, WORD wType) : CTestGraph(rect, pPane, wType) {}
    std::vector<std::pair<int, int>> m_marks; // bar and flag of each price-cross mark
    // Notes the mark instead of painting it, so the order of erasing and drawing can be compared
    // as plain numbers.
    void DrawExtra(CDC*, int nPos, int nFlag) override { m_marks.push_back({nPos, nFlag}); }
};

TEST_F(PaneKeyboardLines, CursorKeysMoveThePriceCrossMarksOfDayKLines)
{
    // The fixture's line mode left; a cursor over a day K-line and a formula chart below it.
    Command(ID_GRAPH_LEAVE_LINE_MODES);
    m_pPane->m_bKeyboardDrawing = 0;
    // The fixture's graph is freed here and the array emptied right after it. From this point
    // m_pGraph points to a deleted object and must not be used.
    for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
        delete (CGraph*)m_pPane->m_arGraphs[i];
    m_pPane->m_arGraphs.RemoveAll();
    // The two charts share the height: the K-line has the upper half and the formula chart the
    // lower one.
    CMarkGraph* pKLine = new CMarkGraph(CRect(0, kClientHeight, kClientWidth, kClientHeight / 2), m_pPane, GRAPH_KLINE);
    CMarkGraph* pOther = new CMarkGraph(CRect(0, kClientHeight / 2, kClientWidth, 0), m_pPane, GRAPH_FORMULA);
    for (CMarkGraph* p : {pKLine, pOther})
    {
        p->m_pBars = &m_bars;
        p->m_nFirstIndex = -50;
        p->m_nLastIndex = -1;
        m_pPane->m_arGraphs.Add(p);
    }
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_bCursorValues = TRUE;
    m_pPane->m_nCursorBar = 10;
    m_pPane->m_bShowCostDistribution = 1;
    // Agrees with the cursor: bar 10 from the first visible position -50 is -40. The two values
    // have to be kept in step.
    m_pPane->m_nHoverBar = -40;
    for (int nPeriod : {1440, 5})
    {
        pKLine->m_marks.clear();
        pOther->m_marks.clear();
        m_pPane->m_nPeriod = nPeriod;
        // Read anew for each period, since the cursor stays where the last round left it: first
        // -40 to -41, then -41 to -42.
        const int nHover = m_pPane->m_nHoverBar;
        Key(VK_LEFT);
        EXPECT_EQ(m_pPane->m_nHoverBar, nHover - 1) << nPeriod;
        if (nPeriod == 1440)
        {
            // The mark of the old bar comes first with flag 0, then the new bar's with flag 1, so
            // the old mark is dealt with before the new one appears.
            const std::vector<std::pair<int, int>> expected = {{nHover, 0}, {nHover - 1, 1}};
            EXPECT_EQ(pKLine->m_marks, expected);
        }
        else
            EXPECT_TRUE(pKLine->m_marks.empty());
        // A chart that is no K-line gets no mark in either period, though the cursor moves over it
        // too.
        EXPECT_TRUE(pOther->m_marks.empty()) << nPeriod;
    }
}

} // namespace
