#pragma once
// What the price-table tests share: the chart fixture with a user directory
// of the test's own, a formatted price table grid window, and layout files
// built byte by byte from the file form (not through the code under test).
#include "ChartTestSupport.h"
#include "FormPriTableGrid.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include "DataManagers.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace pritabletest
{
// The price manager of the test: one goods with its record.
class CTestPrices : public CGoodsPriceManager
{
public:
    CTestPrices(WORD wGoodsId, BYTE byExchange, BYTE byStock) : m_pOld(GpGoodsPriceManager)
    {
        GpGoodsPriceManager = this;
        m_goods.m_wGoodsId = wGoodsId;
        m_goods.m_byExchange = byExchange;
        m_goods.m_byStockFlag = byStock;
        m_item.m_PriceItem.m_wGoodsId = wGoodsId;
        m_item.m_pGoods = &m_goods;
    }
    ~CTestPrices() override { GpGoodsPriceManager = m_pOld; }
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        return wGoodsId == m_goods.m_wGoodsId ? &m_item : NULL;
    }
    CGoodsMainInfo m_goods;
    CGoodsPriceExItem m_item;

private:
    CGoodsPriceManager* m_pOld;
};

// The item names of the drop-down list in their order (GBK at run time).
inline const std::vector<std::string>& ItemNames()
{
    static const std::vector<std::string> names = {
        "委比 %", "委  差", "卖价五", "卖量五", "卖价四", "卖量四", "买价五", "买量五", "买价四", "买量四", "卖价三",
        "卖量三", "卖价二", "卖量二", "卖价一", "卖量一", "买  价", "卖  价", "买价一", "买量一", "买价二", "买量二",
        "买价三", "买量三", "最新价", "均  价", "涨  跌", "开盘价", "涨跌 %", "最高价", "总  量", "最低价", "现  量",
        "昨收价", "总金额", "量  比", "换手 %", "手 /笔", "内  盘", "外  盘", "市盈率", "市净率", "持仓量", "总持仓",
        "开  仓", "平  仓", "结算价", "现结算", "卖  量", "买  量", "前价一"};
    return names;
}

struct FileCell
{
    int nColumn = 0, nRow = 0, nId = 0;
    unsigned nValue = 0; // the byte written
    std::string strName; // at most 8 bytes, padded with zeros
};

struct FileSpec
{
    int nRows = 0, nColumns = 0, nReserved1 = 0;
    unsigned nReserved2 = 0, crColor = 0;
    std::vector<FileCell> cells = std::vector<FileCell>(400);
    std::vector<unsigned char> horz = std::vector<unsigned char>(51, 0);
    std::vector<unsigned char> vert = std::vector<unsigned char>(9, 0);
    bool bLongCountForm = false; // the horizontal flags' count as 0xFFFF and a 32-bit count
};

inline std::vector<unsigned char> FileBytes(const FileSpec& spec)
{
    charttest::Bytes b;
    b.U32((unsigned)spec.nRows).U32((unsigned)spec.nColumns).U32((unsigned)spec.nReserved1).U32(spec.nReserved2);
    b.U32(spec.crColor);
    for (const FileCell& cell : spec.cells)
    {
        b.U32((unsigned)cell.nColumn).U32((unsigned)cell.nRow).U32((unsigned)cell.nId).U8(cell.nValue);
        std::string strName = cell.strName;
        strName.resize(8, '\0');
        b.Raw(strName.data(), 8);
    }
    if (spec.bLongCountForm)
        b.U16(0xFFFF).U32((unsigned)spec.horz.size());
    else
        b.U16((unsigned)spec.horz.size());
    b.Raw(spec.horz.data(), spec.horz.size());
    b.U16((unsigned)spec.vert.size());
    b.Raw(spec.vert.data(), spec.vert.size());
    return b.v;
}

// A record whose every cell differs: column i % 5, row i / 5, id i - 200,
// value flag i % 2, name "C<i>".
inline PriTableLayout MakeRecord(int nRows, int nColumns, COLORREF crColor = RGB(1, 2, 3))
{
    PriTableLayout layout;
    memset(&layout, 0, sizeof(layout));
    layout.nRows = nRows;
    layout.nColumns = nColumns;
    layout.nReserved1 = 7;
    layout.nReserved2 = 0xFFFFFFFE;
    layout.crText = crColor;
    for (int i = 0; i < 400; i++)
    {
        layout.cells[i].nColumn = i % 5;
        layout.cells[i].nRow = i / 5;
        layout.cells[i].nTitleId = i - 200;
        layout.cells[i].bValue = i % 2;
        snprintf(layout.cells[i].szLabel, sizeof(layout.cells[i].szLabel), "C%d", i);
    }
    return layout;
}

// The file form of such a record, written independently.
inline FileSpec SpecOf(const PriTableLayout& layout)
{
    FileSpec spec;
    spec.nRows = layout.nRows;
    spec.nColumns = layout.nColumns;
    spec.nReserved1 = layout.nReserved1;
    spec.nReserved2 = layout.nReserved2;
    spec.crColor = layout.crText;
    for (int i = 0; i < 400; i++)
    {
        spec.cells[i].nColumn = layout.cells[i].nColumn;
        spec.cells[i].nRow = layout.cells[i].nRow;
        spec.cells[i].nId = layout.cells[i].nTitleId;
        spec.cells[i].nValue = (unsigned)layout.cells[i].bValue & 0xFF;
        spec.cells[i].strName = layout.cells[i].szLabel;
    }
    return spec;
}

inline std::vector<unsigned char> Flags(const CByteArray& flags)
{
    return std::vector<unsigned char>(flags.GetData(), flags.GetData() + flags.GetSize());
}
inline void SetFlags(CByteArray& flags, const std::vector<unsigned char>& values)
{
    flags.SetSize((INT_PTR)values.size());
    for (size_t i = 0; i < values.size(); i++)
        flags[(INT_PTR)i] = values[i];
}

// The chart fixture with a user directory of its own (Data\Graph made).
class PriTableFixture : public charttest::ChartFixture
{
protected:
    std::unique_ptr<testsupport::UserDirScope> m_userDir;

    void SetUp() override
    {
        charttest::ChartFixture::SetUp();
        m_userDir.reset(new testsupport::UserDirScope(L"pritable", {L"Data\\Graph"}));
        ASSERT_TRUE(m_userDir->IsValid());
    }
    void TearDown() override
    {
        charttest::ChartFixture::TearDown();
        m_userDir.reset();
    }
    std::string GraphPath(const char* pszName) const
    {
        return m_userDir->PathOf((std::string("Data\\Graph\\") + pszName).c_str());
    }
    static bool WriteBytes(const std::string& strPath, const std::vector<unsigned char>& bytes)
    {
        return testsupport::WriteWholeFile(strPath, std::string(bytes.begin(), bytes.end()));
    }
    static std::vector<unsigned char> ReadBytes(const std::string& strPath)
    {
        std::string s = testsupport::ReadWholeFile(strPath);
        return std::vector<unsigned char>(s.begin(), s.end());
    }
    // A grid window in the frame (no owner pane, as in the table and the dialog).
    std::unique_ptr<CFormPriTableGrid> MakeGrid(int nRows, int nColumns, int nWidth = 40, int nHeight = 20)
    {
        std::unique_ptr<CFormPriTableGrid> pGrid(new CFormPriTableGrid);
        EXPECT_TRUE(pGrid->Create(CRect(0, 0, 400, 300), m_pFrame, 89, WS_CHILD | WS_VISIBLE));
        pGrid->SetRowCount(nRows);
        pGrid->SetColumnCount(nColumns);
        for (int r = 0; r < nRows; r++)
            pGrid->SetRowHeight(r, nHeight);
        for (int c = 0; c < nColumns; c++)
            pGrid->SetColumnWidth(c, nWidth);
        return pGrid;
    }
};
} // namespace pritabletest
