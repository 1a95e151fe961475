// The formatted price table's layout record, its item list and its files.
#include "PriTableTestSupport.h"

#include "GoodsMainInfo.h"
#include "MemFile.h"

using namespace pritabletest;

namespace
{
// Checks the price table's layout from its item and file names through its bytes on disk and back
// into a grid. A record from MakeRecord enters a grid with SetLayoutData, SerializeLayoutFile
// writes it, and the result is compared with the bytes FileBytes builds from a FileSpec; load
// tests go the other way, from built bytes to the grid. Refused loads are judged by a StateOf
// snapshot taken beforehand. The fixture's m_recorder collects message boxes, which tells
// LoadLayoutFile, reporting a failure to the user, from SerializeLayoutFile, which stays silent.
class PriTableFileTest : public PriTableFixture
{
};

// Loads bytes through the grid's archive form; whether it took them.
bool LoadFromBytes(CFormPriTableGrid& grid, const std::vector<unsigned char>& bytes)
{
    CMemFile file;
    // An empty vector may give a null data pointer, so the zero-length case leaves the file empty
    // instead of writing.
    if (!bytes.empty())
        file.Write(bytes.data(), (UINT)bytes.size());
    // Writing left the position at the end; without the rewind the archive would find nothing to
    // read.
    file.SeekToBegin();
    try
    {
        // Declared inside the try block so that a throwing load destroys the archive before the
        // file it reads from.
        CArchive ar(&file, CArchive::load);
        grid.Serialize(ar);
        ar.Close();
        return true;
    }
    catch (CException* e)
    {
        // MFC throws its exceptions by pointer, so the handler has to release them itself.
        e->Delete();
    }
    return false;
}

// What the grid holds: record and both flag arrays.
struct GridState
{
    PriTableLayout layout;
    std::vector<unsigned char> horz, vert;
    bool operator==(const GridState& o) const
    {
        // The record is compared as raw bytes, so cells beyond the rows and columns in use count
        // too: a refused load that touched cell 399 of a small table would show.
        return memcmp(&layout, &o.layout, sizeof(layout)) == 0 && horz == o.horz && vert == o.vert;
    }
};
GridState StateOf(const CFormPriTableGrid& grid)
{
    GridState state;
    grid.GetLayoutData(&state.layout);
    // MFC's CByteArray can be neither copied nor compared with ==, so the flags are taken out into
    // vectors.
    CByteArray horz, vert;
    grid.GetLineFlags(PRITABLE_LINES_HORZ, &horz);
    grid.GetLineFlags(PRITABLE_LINES_VERT, &vert);
    state.horz = Flags(horz);
    state.vert = Flags(vert);
    return state;
}
} // namespace

TEST(PriTableRecordTest, ItemListNamesIdsAndFileNames)
{
    ASSERT_EQ(51, PRITABLE_ITEM_COUNT);
    const std::vector<std::string>& names = ItemNames();
    for (int i = 0; i < PRITABLE_ITEM_COUNT; i++)
        EXPECT_EQ(names[i], g_priTableItems[i].pszName) << i;
    // Two names share id 28, so an id does not lead back to one name; lookups go by name.
    EXPECT_EQ(28, Gf_FindPriTableItem("总金额")->nTitleId);
    EXPECT_EQ(28, Gf_FindPriTableItem("总持仓")->nTitleId);
    // Negative ids are valid entries. A name that is not in the list is told by the null pointer,
    // not by the id.
    EXPECT_EQ(-1, Gf_FindPriTableItem("委比 %")->nTitleId);
    EXPECT_EQ(-17, Gf_FindPriTableItem("前价一")->nTitleId);
    EXPECT_EQ(58, Gf_FindPriTableItem("卖价五")->nTitleId);
    EXPECT_EQ(nullptr, Gf_FindPriTableItem("委 差")); // the blanks are part of the name
    EXPECT_EQ(nullptr, Gf_FindPriTableItem(""));

    // Exchange 17 decides before the stock flag does: with flag 1 it still gives the Cash file.
    // For the other exchanges here flag 1 gives STK, and 0 and 2 both give Fut.
    struct Case
    {
        BYTE byExchange, byStock;
        const char* pszFile;
    } cases[] = {{17, 1, "CashPriTable.dat"},
                 {17, 0, "CashPriTable.dat"},
                 {3, 1, "STKPriTable.dat"},
                 {3, 0, "FutPriTable.dat"},
                 {0, 2, "FutPriTable.dat"}};
    for (const Case& c : cases)
    {
        CGoodsMainInfo goods;
        goods.m_byExchange = c.byExchange;
        goods.m_byStockFlag = c.byStock;
        EXPECT_STREQ(c.pszFile, (LPCTSTR)Gf_GetPriTableFileName(&goods, FALSE));
        EXPECT_STREQ((std::string("Sys") + c.pszFile).c_str(), (LPCTSTR)Gf_GetPriTableFileName(&goods, TRUE));
    }
}

TEST_F(PriTableFileTest, PathsLieInTheUserDirectorysGraphFolder)
{
    CGoodsMainInfo goods;
    goods.m_byStockFlag = 1;
    EXPECT_STREQ(GraphPath("STKPriTable.dat").c_str(), (LPCTSTR)Gf_GetPriTableLayoutPath(&goods, FALSE));
    EXPECT_STREQ(GraphPath("SysSTKPriTable.dat").c_str(), (LPCTSTR)Gf_GetPriTableLayoutPath(&goods, TRUE));
}

TEST_F(PriTableFileTest, ANewGridsFileIsTheRecordRowsFirstAndReadsBackWhole)
{
    CFormPriTableGrid grid;
    PriTableLayout layout = MakeRecord(3, 4);
    grid.SetLayoutData(&layout);
    std::string strPath = GraphPath("FutPriTable.dat");
    ASSERT_TRUE(grid.SerializeLayoutFile(TRUE, strPath.c_str()));
    std::vector<unsigned char> written = ReadBytes(strPath);
    std::vector<unsigned char> expected = FileBytes(SpecOf(layout));
    // 20 bytes before the cells, 400 cells (50 rows by 8 columns) of 21 bytes, then two flag
    // arrays with a two-byte count each: 20 + 8400 + (2 + 51) + (2 + 9) = 8484. The cell block has
    // this size however few cells the table uses.
    ASSERT_EQ(8484u, expected.size());
    EXPECT_EQ(expected, written);
    // Rows before columns; the value flag of cell 1 is one byte.
    EXPECT_EQ(3, written[0]);
    EXPECT_EQ(4, written[4]);
    EXPECT_EQ(1, written[20 + 21 + 12]);
    EXPECT_EQ('C', written[20 + 21 + 13]);
    EXPECT_FALSE(testsupport::ReadWholeFile(strPath + ".tmp").size() > 0);

    CFormPriTableGrid loaded;
    ASSERT_TRUE(loaded.SerializeLayoutFile(FALSE, strPath.c_str()));
    PriTableLayout back;
    loaded.GetLayoutData(&back);
    EXPECT_EQ(0, memcmp(&layout, &back, sizeof(layout))); // cells 12..399 carried too
    EXPECT_EQ(1, back.cells[1].bValue);
    // A grid whose flags were not set writes one flag more than the row and column limits, 50 + 1
    // and 8 + 1, all zero.
    EXPECT_EQ(std::vector<unsigned char>(51, 0), StateOf(loaded).horz);
    EXPECT_EQ(std::vector<unsigned char>(9, 0), StateOf(loaded).vert);
    // Written again: the same bytes.
    std::string strAgain = GraphPath("STKPriTable.dat");
    ASSERT_TRUE(loaded.SerializeLayoutFile(TRUE, strAgain.c_str()));
    EXPECT_EQ(written, ReadBytes(strAgain));
}

TEST_F(PriTableFileTest, TheFileFollowsTheFlagArrays)
{
    CFormPriTableGrid grid;
    PriTableLayout layout = MakeRecord(2, 2);
    grid.SetLayoutData(&layout);
    CByteArray horz, vert;
    SetFlags(horz, {1, 0, 1});
    SetFlags(vert, {0, 1, 1});
    grid.SetLineFlags(PRITABLE_LINES_HORZ, &horz, FALSE);
    grid.SetLineFlags(PRITABLE_LINES_VERT, &vert, FALSE);
    std::string strPath = GraphPath("CashPriTable.dat");
    ASSERT_TRUE(grid.SerializeLayoutFile(TRUE, strPath.c_str()));
    FileSpec spec = SpecOf(layout);
    spec.horz = {1, 0, 1};
    spec.vert = {0, 1, 1};
    std::vector<unsigned char> expected = FileBytes(spec);
    // The arrays are written at their own length: 8420 bytes up to the end of the cells, then 2 +
    // 3 twice, makes 8430.
    EXPECT_EQ(8430u, expected.size());
    EXPECT_EQ(expected, ReadBytes(strPath));
}

TEST_F(PriTableFileTest, LoadingPadsShortFlagArraysToTheGridWithLinesDrawn)
{
    std::unique_ptr<CFormPriTableGrid> pGrid = MakeGrid(10, 4);
    FileSpec spec = SpecOf(MakeRecord(10, 4));
    spec.horz = {0, 0, 1};
    spec.vert = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string strPath = GraphPath("FutPriTable.dat");
    ASSERT_TRUE(WriteBytes(strPath, FileBytes(spec)));
    ASSERT_TRUE(pGrid->LoadLayoutFile(strPath.c_str()));
    GridState state = StateOf(*pGrid);
    // Ten rows have eleven horizontal lines. The three flags from the file stay in front and eight
    // ones are added behind them.
    EXPECT_EQ(std::vector<unsigned char>({0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}), state.horz);
    // Four columns need five flags; the nine from the file are kept, not cut down.
    EXPECT_EQ(spec.vert, state.vert); // long enough already
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    // Empty arrays: every line drawn.
    spec.horz.clear();
    spec.vert.clear();
    ASSERT_TRUE(WriteBytes(strPath, FileBytes(spec)));
    ASSERT_TRUE(pGrid->LoadLayoutFile(strPath.c_str()));
    EXPECT_EQ(std::vector<unsigned char>(11, 1), StateOf(*pGrid).horz);
    // Five flags, not the nine of the load before: the file's array replaces the held one before
    // the padding.
    EXPECT_EQ(std::vector<unsigned char>(5, 1), StateOf(*pGrid).vert);
}

TEST_F(PriTableFileTest, DamagedFilesAreRefusedAndTheGridKeepsWhatItHad)
{
    CFormPriTableGrid grid;
    // Size, colour and flags all differ from the record loaded below, so a partly applied load
    // cannot pass for the kept state.
    PriTableLayout before = MakeRecord(5, 6, RGB(9, 9, 9));
    grid.SetLayoutData(&before);
    CByteArray horz, vert;
    SetFlags(horz, {1, 1, 0});
    SetFlags(vert, {0, 1});
    grid.SetLineFlags(PRITABLE_LINES_HORZ, &horz, FALSE);
    grid.SetLineFlags(PRITABLE_LINES_VERT, &vert, FALSE);
    GridState kept = StateOf(grid);

    FileSpec good = SpecOf(MakeRecord(3, 4));
    const std::vector<unsigned char> goodBytes = FileBytes(good);
    // Every cut length.
    for (size_t nLength = 0; nLength < goodBytes.size(); nLength++)
    {
        std::vector<unsigned char> cut(goodBytes.begin(), goodBytes.begin() + nLength);
        EXPECT_FALSE(LoadFromBytes(grid, cut)) << nLength;
        ASSERT_TRUE(StateOf(grid) == kept) << nLength;
    }
    // Each case damages one copy of the good spec. 51 x 4 and 3 x 9 cells would fit into the 400
    // of the record, so these cases show that rows and columns are limited separately, not by
    // their product. A name of eight characters fills its field and leaves no room for the
    // terminating zero.
    struct Case
    {
        const char* pszWhat;
        void (*pfnDamage)(FileSpec& spec);
    } cases[] = {
        {"rows -1", [](FileSpec& s) { s.nRows = -1; }},
        {"columns -1", [](FileSpec& s) { s.nColumns = -1; }},
        {"51 rows", [](FileSpec& s) { s.nRows = 51; }},
        {"9 columns", [](FileSpec& s) { s.nColumns = 9; }},
        {"50 x 9", [](FileSpec& s) { s.nRows = 50, s.nColumns = 9; }},
        {"long count form", [](FileSpec& s) { s.bLongCountForm = true; }},
        {"name of cell 0 without end", [](FileSpec& s) { s.cells[0].strName = "ABCDEFGH"; }},
        {"name of cell 399 without end", [](FileSpec& s) { s.cells[399].strName = "最新价卖"; }},
    };
    std::string strPath = GraphPath("FutPriTable.dat");
    for (const Case& c : cases)
    {
        FileSpec spec = good;
        c.pfnDamage(spec);
        std::vector<unsigned char> bytes = FileBytes(spec);
        EXPECT_FALSE(LoadFromBytes(grid, bytes)) << c.pszWhat;
        ASSERT_TRUE(WriteBytes(strPath, bytes));
        // The same bytes again through the file form, which has to refuse them and keep the grid
        // just as the archive form does.
        EXPECT_FALSE(grid.SerializeLayoutFile(FALSE, strPath.c_str())) << c.pszWhat;
        EXPECT_TRUE(StateOf(grid) == kept) << c.pszWhat;
    }
    // The limits themselves load.
    FileSpec edge = good;
    edge.nRows = 50;
    edge.nColumns = 8;
    // These loads succeed and replace the grid's content, so they come after the last comparison
    // with the kept state.
    EXPECT_TRUE(LoadFromBytes(grid, FileBytes(edge)));
    edge.nRows = 0;
    edge.nColumns = 0;
    EXPECT_TRUE(LoadFromBytes(grid, FileBytes(edge)));
    EXPECT_TRUE(m_recorder.m_boxes.empty()); // the file operations themselves say nothing
}

TEST_F(PriTableFileTest, AMissingOrBadFileIsReportedWithItsPath)
{
    std::unique_ptr<CFormPriTableGrid> pGrid = MakeGrid(2, 2);
    PriTableLayout before = MakeRecord(2, 2);
    pGrid->SetLayoutData(&before);
    GridState kept = StateOf(*pGrid);
    const std::string strMissing = GraphPath("STKPriTable.dat");
    const std::string strCut = GraphPath("CashPriTable.dat");
    std::vector<unsigned char> bytes = FileBytes(SpecOf(MakeRecord(1, 2)));
    // Cuts inside the cells: three cells end at byte 20 + 3 * 21 = 83, so the fourth is
    // incomplete.
    bytes.resize(100);
    ASSERT_TRUE(WriteBytes(strCut, bytes));
    for (const std::string& strPath : {strMissing, strCut})
    {
        m_recorder.m_boxes.clear();
        EXPECT_FALSE(pGrid->LoadLayoutFile(strPath.c_str()));
        // Exactly one box, and an assert because the next check reads the first entry. A damaged
        // file gets the same text as a missing one.
        ASSERT_EQ(1u, m_recorder.m_boxes.size());
        EXPECT_EQ("文件: " + strPath + " 不存在, 请重新安装或者设置格式报价表的格式!",
                  std::string((LPCTSTR)m_recorder.m_boxes[0].m_strText));
        EXPECT_TRUE(StateOf(*pGrid) == kept);
    }
    // The goods-change path says nothing.
    m_recorder.m_boxes.clear();
    EXPECT_FALSE(pGrid->SaveLayout(FALSE, strMissing.c_str()));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PriTableFileTest, ASaveThatCannotBeWrittenKeepsTheOldFile)
{
    std::string strPath = GraphPath("FutPriTable.dat");
    std::vector<unsigned char> old = FileBytes(SpecOf(MakeRecord(1, 2)));
    ASSERT_TRUE(WriteBytes(strPath, old));
    // The work file's name is taken by a folder: nothing can be written beside the file.
    ASSERT_TRUE(::CreateDirectoryA((strPath + ".tmp").c_str(), NULL));
    CFormPriTableGrid grid;
    // Differs from the 1 x 2 table on disk, so an overwritten file would show in the byte
    // comparison.
    PriTableLayout layout = MakeRecord(4, 4);
    grid.SetLayoutData(&layout);
    EXPECT_FALSE(grid.SerializeLayoutFile(TRUE, strPath.c_str()));
    EXPECT_EQ(old, ReadBytes(strPath));
    ::RemoveDirectoryA((strPath + ".tmp").c_str());
    // A folder that does not exist.
    EXPECT_FALSE(grid.SerializeLayoutFile(TRUE, GraphPath("NoFolder\\FutPriTable.dat").c_str()));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PriTableFileTest, TheSystemLayoutsLoadAndNameItemsOfTheList)
{
    std::string strFolder = testsupport::LanguageScope::ProgramFolder() + "Data\\Graph\\";
    for (const char* pszKind : {"Fut", "STK", "Cash"})
    {
        std::string strUser = strFolder + pszKind + "PriTable.dat";
        std::string strSystem = strFolder + "Sys" + pszKind + "PriTable.dat";
        EXPECT_EQ(ReadBytes(strUser), ReadBytes(strSystem)) << pszKind;
        // Starts without rows or columns, so the size checked below comes from the file.
        std::unique_ptr<CFormPriTableGrid> pGrid = MakeGrid(0, 0);
        ASSERT_TRUE(pGrid->LoadLayoutFile(strSystem.c_str())) << pszKind;
        PriTableLayout layout;
        pGrid->GetLayoutData(&layout);
        EXPECT_GT(layout.nRows, 0);
        EXPECT_EQ(4, layout.nColumns);
        for (int i = 0; i < layout.nRows * layout.nColumns; i++)
        {
            const PriTableCell& cell = layout.cells[i];
            // Cells lie row by row: with four columns, cell 5 is row 1, column 1. Odd columns hold
            // values and even ones labels, so cell 5 has its value flag set and cell 4 has not.
            EXPECT_EQ(i / layout.nColumns, cell.nRow);
            EXPECT_EQ(i % layout.nColumns, cell.nColumn);
            EXPECT_EQ(cell.nColumn % 2, cell.bValue);
            const PriTableItemName* pItem = Gf_FindPriTableItem(cell.szLabel);
            // An assert, since the next line reads through the pointer. Value cells must carry a
            // listed name too, not just the label cells.
            ASSERT_NE(nullptr, pItem) << pszKind << " cell " << i;
            EXPECT_EQ(pItem->nTitleId, cell.nTitleId);
        }
        CByteArray horz;
        pGrid->GetLineFlags(PRITABLE_LINES_HORZ, &horz);
        // Loading keeps arrays longer than the grid needs, so this also shows that the file holds
        // no more than rows + 1 flags.
        EXPECT_EQ(std::vector<unsigned char>(layout.nRows + 1, 1), Flags(horz));
    }
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}
