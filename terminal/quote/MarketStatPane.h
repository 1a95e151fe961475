#pragma once
// CMarketStatPane: the market statistics pane (pane type 5). Nine ranking
// lists of six goods of one statistics code (41 to 48): today's rise, fall and
// amplitude, the five-minute rise and fall, the volume ratio, the best and
// worst order ratios and the total amount. The whole content is one 864-byte
// block that the server answers on request and pushes whenever it changes;
// the last block is kept in a cache file per code and in the page file.
#include "MarketStatGrid.h"
#include "Pane.h"
#include "PaneOperations.h"

#include <stddef.h>

// The pane's template and its grid.
const UINT MARKETSTAT_TEMPLATE = 232; // IDD_MARKETSTAT
const UINT MARKETSTAT_GRID_ID = 1085;
// The statistics codes a pane can show.
const int MARKETSTAT_FIRST_CODE = 41;
const int MARKETSTAT_LAST_CODE = 48;
// Bytes of the reply's header before the block.
const int MARKETSTAT_REPLY_HEADER = 10;
// Grid shape: three column groups of three, three row groups of seven.
const int MARKETSTAT_COLUMNS = 9;
const int MARKETSTAT_ROWS = 21;
const int MARKETSTAT_LIST_RECORDS = 6;

#pragma pack(push, 1)
struct MarketStatRecord
{
    WORD m_wGoodsId;
    WORD m_wKind;      // selects the value format
    INT32 m_nPrice;    // scaled
    INT32 m_nValue;    // scaled
    BYTE m_byPriceDir; // 0 down, 1 up, 2 unchanged
    BYTE m_byValueDir;
    BYTE m_byBase;     // number base of both values (10 decimal)
    BYTE m_byDecimals; // decimal places of both values
};
#pragma pack(pop)
static_assert(sizeof(MarketStatRecord) == 16, "market statistics record");

#pragma pack(push, 1)
// The whole statistics content: nine lists of six records; the list of column
// group g and row group k (0..2 each) is m_aLists[3 * g + k], at g * 288 + k * 96.
struct MarketStatBlock
{
    MarketStatRecord m_aLists[9][MARKETSTAT_LIST_RECORDS];
};
// Data\System\<code>DragonTiger.dat, and the pane's record in the page file:
// the code (32-bit), then the block.
struct MarketStatCacheFile
{
    INT32 m_nExchange;
    MarketStatBlock m_block;
};
#pragma pack(pop)
static_assert(sizeof(MarketStatBlock) == 864, "market statistics block");
static_assert(sizeof(MarketStatCacheFile) == 868, "market statistics cache file");
static_assert(offsetof(MarketStatCacheFile, m_block) == 4, "market statistics cache file layout");

const int MARKETSTAT_BLOCK_SIZE = (int)sizeof(MarketStatBlock);
const int MARKETSTAT_RECORD_SIZE = (int)sizeof(MarketStatCacheFile);

// The text and colour of a statistic value by its kind; FALSE leaves the colour.
BOOL Gf_FormatMarketStatValue(const MarketStatRecord& record, CString& strText, COLORREF& crText);
// The decimals of a record as the pane uses them (0 to 8).
int Gf_MarketStatDecimals(const MarketStatRecord& record);
// The titles of the nine lists, by list offset / 96.
extern const char* const g_pszMarketStatTitles[9];
// The message of a reply of the wrong kind, statistics code or size.
extern const char MARKETSTAT_BUSY_TEXT[];

class CMarketStatPane : public CPane, public IMarketStatPaneOperations
{
    DECLARE_SERIAL(CMarketStatPane)
public:
    CMarketStatPane();
    virtual ~CMarketStatPane();

    // 41..48: TRUE; any other code changes nothing.
    virtual BOOL SetExchange(BYTE byCode) override;
    int GetExchange() const { return m_nExchange; }
    const BYTE* GetBlock() const { return reinterpret_cast<const BYTE*>(m_pData); }
    CMarketStatGrid& GetGrid() { return m_grid; }
    // Data\System\<code>DragonTiger.dat of the program directory.
    CString GetCachePath() const;

    virtual void Serialize(CArchive& ar) override;
    virtual void OnReceive(BYTE byType, void* pRecord) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    void InitStatistics();
    void FillGrid();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    // The cache file read into the pane (code kept); FALSE when missing, short or damaged.
    BOOL LoadCache();
    // The code and block written to a work file that then replaces the cache.
    BOOL SaveCache();
    void RequestStatistics();
    void FillList(int nGroup, int nRowGroup, const BYTE* pList);

    MarketStatBlock m_block;
    int m_nExchange;
    MarketStatBlock* m_pData;
    CMarketStatGrid m_grid;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
