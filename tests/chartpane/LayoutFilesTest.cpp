// The pane's body (page files and Display_<n>.gra), its graph names, the
// refusal of damaged bodies, the layout slots and their files.
#include "ChartPaneTestSupport.h"

#include "Archive.h"
#include "Exception.h"
#include "LiveBlocks.h"

#include <algorithm>
#include <string.h>

using namespace panetest;
using charttest::CForeignObject;
using charttest::CTestGraph;

namespace
{
// These tests take a chart pane's stored form through memory and through the files in the graph
// folder. BodyOf turns a pane into bytes, the tests inspect, cut or alter those bytes, and
// LoadBody hands them to another pane and reports a thrown exception as false. The disk tests work
// through the pane's lifetime instead: the constructor fills the layout slots from the files
// present, and the destructor writes the file of the slot, so files and slot number must be in
// place beforehand.
class LayoutFiles : public PaneFixture
{
};

// Serialize is called directly, so the bytes hold the body alone, without the class tag that an
// archive writes before an object stored through a pointer.
std::vector<BYTE> BodyOf(CGraphPane& pane)
{
    return StoredBytes([&](CArchive& ar) { pane.Serialize(ar); });
}

// Loads a body; whether the load was refused (an exception).
bool LoadBody(CGraphPane& pane, const std::vector<BYTE>& bytes)
{
    // Writing leaves the file position at the end, hence the rewind before loading. An empty
    // vector skips the write, and the load then meets the end of the file at once.
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), (UINT)bytes.size());
    file.SeekToBegin();
    try
    {
        // The archive lives inside the try block, so an exception from Serialize destroys it
        // before the handler runs, while the memory file it refers to still exists.
        CArchive ar(&file, CArchive::load);
        pane.Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // MFC throws exceptions by pointer and leaves their release to the handler. Without this,
        // each refused load would leak a block and upset the live-block comparison in the damage
        // test.
        e->Delete();
        return false;
    }
    return true;
}

CString FormulaNameMacd(CGraph*)
{
    return CString("MACD");
}

// Copies the bytes because an offset such as n - 11 need not be aligned for an INT32. The caller
// must make sure that four bytes follow the offset.
INT32 Int32At(const std::vector<BYTE>& v, size_t n)
{
    INT32 x;
    memcpy(&x, &v[n], 4);
    return x;
}
} // namespace

TEST_F(LayoutFiles, BodyWithTwoGraphsWrittenAndRead)
{
    // Declared outside the block so that the writing pane and its graphs are gone before the
    // second pane reads the bytes.
    std::vector<BYTE> body;
    {
        CGraphPane pane;
        pane.m_nPeriod = 1440;
        pane.m_nBarCount = 150;
        pane.m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), &pane, GRAPH_KLINE));
        pane.m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), &pane, GRAPH_VOLUME));
        pane.m_GoodsList.m_strName = "组";
        pane.m_GoodsList.m_aIds.Add(5);
        pane.m_GoodsList.m_aIds.Add(6);
        pane.m_nGoodsListPos = 1;
        pane.m_wGoodsId = 6;
        pane.SetLinked(TRUE);
        pane.m_nCycleInterval = 30;
        body = BodyOf(pane);
    }
    // Stops before the fixed offsets index a body that is too short: the head checks use bytes 0
    // to 9 and the tail checks the last 11.
    ASSERT_GT(body.size(), 19u);
    EXPECT_EQ(Int32At(body, 0), 1440);
    EXPECT_EQ(Int32At(body, 4), 150);
    // The graph count takes two bytes, low byte first, so two graphs give 02 00.
    EXPECT_EQ(body[8], 2);
    EXPECT_EQ(body[9], 0);
    // The tail: position, goods, link flag, cycle interval.
    const size_t n = body.size();
    // The tail is 4 + 2 + 1 + 4 = 11 bytes, so the fields start at n - 11, n - 7, n - 5 and n - 4.
    // Measuring from the end keeps the checks independent of the graphs' size.
    EXPECT_EQ(Int32At(body, n - 11), 1);
    EXPECT_EQ(body[n - 7] | (body[n - 6] << 8), 6);
    EXPECT_EQ(body[n - 5], 1);
    EXPECT_EQ(Int32At(body, n - 4), 30);

    // Read under the current page version ("0004"): everything comes back.
    CGraphPane pane;
    ASSERT_TRUE(LoadBody(pane, body));
    EXPECT_EQ(pane.m_nPeriod, 1440);
    EXPECT_EQ(pane.m_nBarCount, 150);
    ASSERT_EQ(pane.GetGraphCount(), 2);
    EXPECT_EQ(pane.GetGraph(0)->m_wGraphType, GRAPH_KLINE);
    EXPECT_EQ(pane.GetGraph(1)->m_wGraphType, GRAPH_VOLUME);
    // The owner must be the pane that read the graph, since the one that wrote it no longer
    // exists.
    EXPECT_EQ(pane.GetGraph(1)->GetOwnerPane(), &pane);
    EXPECT_TRUE(pane.GetGraph(0)->IsShowPeriodTitle());
    EXPECT_FALSE(pane.GetGraph(1)->IsShowPeriodTitle());
    EXPECT_EQ(pane.m_GoodsList.m_strName, "组");
    EXPECT_EQ(pane.m_GoodsList.m_aIds.GetSize(), 2);
    EXPECT_EQ(pane.m_nGoodsListPos, 1);
    EXPECT_EQ(pane.m_wGoodsId, 6);
    EXPECT_TRUE(pane.IsLinked());
    EXPECT_EQ(pane.m_nCycleInterval, 30);
    EXPECT_STREQ(pane.m_szGraphNames[0], "K");
    EXPECT_STREQ(pane.m_szGraphNames[1], "VOLUME"); // a volume chart leaves its entry
    // Written again: the same bytes.
    EXPECT_EQ(BodyOf(pane), body);
}

TEST_F(LayoutFiles, GraphNamesByType)
{
    // The hook table is shared by the whole process, so the old function is kept and put back at
    // the end of the test.
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    auto pfnOld = hooks.pfnGetFormulaName;
    hooks.pfnGetFormulaName = &FormulaNameMacd;
    // Each row pairs a graph type with the name expected after a load. The formula row gets its
    // name from the hook, and the time chart yields the same "K" as the K-line.
    struct Case
    {
        WORD wType;
        const char* pszName;
    } const cases[] = {{GRAPH_CLOSE_PRICE, "CLOSEPRI"}, {GRAPH_KLINE, "K"},         {GRAPH_BAR, "BAR"},
                       {GRAPH_TOWER, "TOWER"},          {GRAPH_FORMULA, "MACD"},    {GRAPH_PRICE_ADD, "ADDPRI"},
                       {GRAPH_PRICE_SUBTRACT, "SUBTRACTPRI"}, {GRAPH_PRICE_MULTIPLY, "MULTIPLYPRI"},
                       {GRAPH_PRICE_DIVIDE, "DIVIDEPRI"}, {GRAPH_TIME, "K"}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> body;
        {
            CGraphPane source;
            source.m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), &source, c.wType));
            body = BodyOf(source);
        }
        CGraphPane pane;
        ASSERT_TRUE(LoadBody(pane, body)) << c.wType;
        EXPECT_STREQ(pane.m_szGraphNames[0], c.pszName) << c.wType;
    }
    // The main graph's last child, a formula chart, names the main indicator.
    std::vector<BYTE> body;
    {
        CGraphPane source;
        CTestGraph* pMain = new CTestGraph(CRect(0, 0, 1, 1), &source, GRAPH_KLINE);
        pMain->AddOverlay(new CTestGraph(CRect(0, 0, 1, 1), &source, GRAPH_FORMULA));
        source.m_arGraphs.Add(pMain);
        body = BodyOf(source);
    }
    CGraphPane pane;
    // Emptied first, so that "MACD" can only come from the load.
    pane.m_strMainIndicator = "";
    ASSERT_TRUE(LoadBody(pane, body));
    EXPECT_EQ(pane.m_strMainIndicator, "MACD");
    EXPECT_EQ(pane.GetGraph(0)->GetOverlay(0)->GetOwnerPane(), &pane);
    hooks.pfnGetFormulaName = pfnOld;
}

TEST_F(LayoutFiles, DamagedBodiesLeaveThePaneAsItWas)
{
    // One source pane yields all four bodies, changed a step at a time so that each bad body has a
    // single defect.
    std::vector<BYTE> good, seven, foreign, negative;
    {
        CGraphPane source;
        source.m_nPeriod = 60;
        source.m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), &source, GRAPH_KLINE));
        good = BodyOf(source);
        for (int i = 0; i < 6; i++)
            source.m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), &source, GRAPH_VOLUME));
        seven = BodyOf(source);
        source.m_nPeriod = -1;
        // Brings the pane back to its K-line, so this body differs from the good one in its period
        // alone. RemoveAt drops just the pointer, so the graph is deleted first.
        while (source.GetGraphCount() > 1)
        {
            delete source.GetGraph(1);
            source.m_arGraphs.RemoveAt(1);
        }
        negative = BodyOf(source);
        source.m_nPeriod = 60;
        // The test owns this object and takes it out of the array before deleting it, so the
        // pane's destructor never meets the freed pointer.
        CForeignObject* pForeign = new CForeignObject;
        source.m_arGraphs.Add(pForeign);
        foreign = BodyOf(source);
        source.m_arGraphs.RemoveAt(1);
        delete pForeign;
    }
    // An unknown class: the class name changed in place.
    std::vector<BYTE> unknown = good;
    const char kName[] = "CTestGraph";
    // The archive stores the class name without a terminator, so the search uses strlen. Changing
    // one letter gives "CQestGraph", of equal length, and every later byte keeps its place.
    auto it = std::search(unknown.begin(), unknown.end(), kName, kName + strlen(kName));
    ASSERT_NE(it, unknown.end());
    *(it + 1) = 'Q';

    CGraphPane pane;
    pane.m_nPeriod = 15;
    pane.m_wGoodsId = 3;
    CTestGraph* pKept = new CTestGraph(CRect(0, 0, 1, 1), &pane, GRAPH_TOWER);
    pane.m_arGraphs.Add(pKept);
    // Counted once the pane holds its own graph and before the first refused load. An equal count
    // at the end shows that the refused loads freed what they had made.
    const long long nBlocks = testsupport::LiveBlockCount();
    struct Case
    {
        const char* pszWhat;
        const std::vector<BYTE>* pBody;
    } const cases[] = {{"seven graphs", &seven}, {"no graph", &foreign}, {"unknown class", &unknown},
                       {"negative period", &negative}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(LoadBody(pane, *c.pBody)) << c.pszWhat;
        ASSERT_EQ(pane.GetGraphCount(), 1) << c.pszWhat;
        EXPECT_EQ(pane.GetGraph(0), pKept);
        EXPECT_EQ(pane.m_nPeriod, 15);
        EXPECT_EQ(pane.m_wGoodsId, 3);
    }
    // Tries every proper prefix of the good body, from no bytes to all but the last one.
    for (size_t n = 0; n < good.size(); n++)
    {
        if (LoadBody(pane, std::vector<BYTE>(good.begin(), good.begin() + n)))
        {
            ADD_FAILURE() << "a body cut at " << n << " was taken";
            break;
        }
        ASSERT_EQ(pane.GetGraph(0), pKept) << n;
    }
    EXPECT_EQ(pane.m_nPeriod, 15);
    EXPECT_EQ(testsupport::LiveBlockCount(), nBlocks);
    // Through a file: FALSE.
    WriteFileBytes(GraphFile("Display_7.gra"), seven);
    EXPECT_FALSE(pane.SerializeToFile(TRUE, "Display_7.gra", FALSE));
    EXPECT_EQ(pane.GetGraph(0), pKept);
    // A whole body is taken, its bar count bounded.
    ASSERT_TRUE(LoadBody(pane, good));
    EXPECT_EQ(pane.m_nPeriod, 60);
    // The writer never set a bar count and the load yields 100, while the 150 of the round-trip
    // test comes back unchanged.
    EXPECT_EQ(pane.m_nBarCount, 100);
}

TEST_F(LayoutFiles, DisplayFileOfTheSlotOnDestruction)
{
    const std::string strFile = GraphFile("Display_5.gra");
    {
        CGraphPane* pPane = new CGraphPane;
        pPane->m_byLayoutSlot = 5;
        pPane->m_nPeriod = 1440;
        pPane->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pPane, GRAPH_KLINE));
        // The delete is what writes the file, so slot, period and graph are set before it.
        delete pPane;
    }
    ASSERT_TRUE(FileExists(strFile));
    {
        CGraphPane pane;
        pane.m_bDisplayOnly = 0;
        ASSERT_TRUE(pane.SerializeToFile(TRUE, "Display_5.gra", FALSE));
        ASSERT_EQ(pane.GetGraphCount(), 1);
        EXPECT_EQ(pane.GetGraphType(), GRAPH_KLINE);
        EXPECT_EQ(pane.m_nPeriod, 1440);
        pane.m_byLayoutSlot = 0; // no file of its own
    }
    ::DeleteFileA(strFile.c_str());
    // A pane whose main chart became a tower chart writes nothing.
    {
        // The first pane's file was deleted just above, so a file found after this block would
        // have to come from this pane.
        CGraphPane* pPane = new CGraphPane;
        pPane->m_byLayoutSlot = 5;
        pPane->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pPane, GRAPH_TOWER));
        delete pPane;
    }
    EXPECT_FALSE(FileExists(strFile));
    // The order-book slot 10 has no file.
    {
        CGraphPane* pPane = new CGraphPane;
        pPane->m_byLayoutSlot = 10;
        pPane->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pPane, GRAPH_ASK_BID_QUEUE));
        delete pPane;
    }
    EXPECT_FALSE(FileExists(GraphFile("Display_10.gra")));
    EXPECT_TRUE(FileExists(GraphFile("graph.lst")));
}

TEST_F(LayoutFiles, ASlotWhoseFileExistsIsInUseFromTheStart)
{
    // Four bytes are too short for a body. The slot state checked below follows from the file
    // being there, not from its content.
    const std::vector<BYTE> kept = {'k', 'e', 'p', 't'};
    WriteFileBytes(GraphFile("Display_5.gra"), kept);
    // The file has to exist before this line, because the slots are already filled when the
    // constructor returns.
    CGraphPane* pPane = new CGraphPane;
    CDisplayNameStruct* pSlot = (CDisplayNameStruct*)pPane->m_arLayoutSlots[5];
    EXPECT_EQ(pSlot->m_bNew, 0);
    EXPECT_EQ(pSlot->m_bFileExists, 1);
    EXPECT_STREQ(pSlot->m_szFileName, "Display_5.gra");
    EXPECT_STREQ(pSlot->m_szSlotName, "K线图");
    CDisplayNameStruct* pOther = (CDisplayNameStruct*)pPane->m_arLayoutSlots[6];
    EXPECT_EQ(pOther->m_bNew, 1);
    EXPECT_STREQ(pOther->m_szFileName, "");
    // A tower chart in slot 5 leaves the stored layout alone.
    pPane->m_byLayoutSlot = 5;
    pPane->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pPane, GRAPH_TOWER));
    delete pPane;
    EXPECT_EQ(ReadFileBytes(GraphFile("Display_5.gra")), kept);

    // The record's own form: 65 + 65 bytes and the stored flag.
    CDisplayNameStruct record;
    lstrcpynA(record.m_szFileName, "Display_2.gra", 65);
    record.m_bFileExists = 1;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
        ar.Close();
    }
    // 65 + 65 + 1 = 131. The 13 characters of "Display_2.gra" still take their full 65 bytes.
    EXPECT_EQ(file.GetLength(), 131u);
}
