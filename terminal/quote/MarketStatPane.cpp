/*
 * Shows nine ranking lists in one grid, all filled from a single block held in the pane. Set-up
 * runs from the data exchange: it formats the grid, shows the cached block if one loads, then asks
 * the server, whose reply replaces it. A pushed block replaces it too and is also written to the
 * cache. Serialize defines the layout of both the page file and the cache. FillGrid does nothing
 * until m_pData is set and the grid has its full size.
 */
#include "MarketStatPane.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "FormatHelpers.h"
#include "FrameWnd.h"
#include "GoodsManager.h"
#include "MemFile.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "ProgramDirectory.h"
#include "SafeFile.h"
#include "StoredObject.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CMarketStatPane, CPane, 0)

// clang-format off
BEGIN_MESSAGE_MAP(CMarketStatPane, CPane)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()
// clang-format on

const char* const g_pszMarketStatTitles[9] = {"今日涨幅排名",   "今日跌幅排名",   "今日震幅排名",
                                              "5分钟涨幅排名",  "5分钟跌幅排名",  "今日量比排名",
                                              "今日委比前六名", "今日委比后六名", "今日总金额排名"};
const char MARKETSTAT_BUSY_TEXT[] = "网络忙，请稍候！（一分钟后会自动刷新）";

namespace
{
const BYTE REQUEST_KIND_QUOTES = 'e';
const COLORREF COLOR_TITLE = RGB(0, 255, 255);
const COLORREF COLOR_NAME = RGB(255, 255, 0);
// Red stands for a rise and green for a fall, as is usual on Chinese markets.
const COLORREF COLOR_DOWN = RGB(0, 255, 0);
const COLORREF COLOR_UP = RGB(255, 0, 0);
const COLORREF COLOR_UNCHANGED = RGB(255, 255, 255);
const int MAX_DECIMALS = 8;

// The colour of a direction byte; FALSE for a value that leaves the colour.
BOOL DirectionColor(BYTE byDirection, COLORREF& cr)
{
    switch (byDirection)
    {
    case 0:
        cr = COLOR_DOWN;
        return TRUE;
    case 1:
        cr = COLOR_UP;
        return TRUE;
    case 2:
        cr = COLOR_UNCHANGED;
        return TRUE;
    default:
        return FALSE;
    }
}

MarketStatRecord RecordAt(const BYTE* p)
{
    // Copying the bytes out lets a list be read from any address, whatever its alignment.
    MarketStatRecord record;
    memcpy(&record, p, sizeof(record));
    return record;
}
} // namespace

int Gf_MarketStatDecimals(const MarketStatRecord& record)
{
    // The server's decimals are used only from 0 to 8.
    return record.m_byDecimals > MAX_DECIMALS ? MAX_DECIMALS : record.m_byDecimals;
}

BOOL Gf_FormatMarketStatValue(const MarketStatRecord& record, CString& strText, COLORREF& crText)
{
    const int nDecimals = Gf_MarketStatDecimals(record);
    char szValue[64];
    switch (record.m_wKind)
    {
    case 5:
    case 8:
        // These two kinds are plain numbers in the name colour, without a percent sign, and the
        // direction byte plays no part.
        Gf_ScaledIntToStr(record.m_nValue, szValue, nDecimals, record.m_byBase, TRUE);
        strText = szValue;
        crText = COLOR_NAME;
        return TRUE;
    case 4:
    case 7:
        Gf_ScaledIntToStr(record.m_nValue, szValue, nDecimals, record.m_byBase, TRUE);
        // The value keeps its own sign here; the direction only adds a plus for 1 and a space
        // otherwise. strText is set even when an unknown direction makes the result FALSE.
        strText.Format("%c%s%%", record.m_byValueDir == 1 ? '+' : ' ', szValue);
        return DirectionColor(record.m_byValueDir, crText);
    default:
    {
        // A magnitude behind the direction's sign.
        const long long nMagnitude = llabs((long long)record.m_nValue);
        // Widening to 64 bits first makes the absolute value of -2147483648 representable; it is
        // then cut to 2147483647. Taking the magnitude avoids a double sign: -523 with direction 0
        // is passed on as 523 behind a single minus.
        const int nValue = nMagnitude > 0x7FFFFFFF ? 0x7FFFFFFF : int(nMagnitude);
        Gf_ScaledIntToStr(nValue, szValue, nDecimals, record.m_byBase, TRUE);
        const char chLead = record.m_byValueDir == 0 ? '-' : (record.m_byValueDir == 1 ? '+' : ' ');
        strText.Format("%c%s%%", chLead, szValue);
        return DirectionColor(record.m_byValueDir, crText);
    }
    }
}

// Code -1 means that none is chosen yet. m_pData doubles as the mark that a block is present: it
// is NULL at first, later points at m_block and owns nothing.
CMarketStatPane::CMarketStatPane() : CPane(MARKETSTAT_TEMPLATE), m_nExchange(-1), m_pData(NULL)
{
    memset(&m_block, 0, sizeof(m_block));
    m_nPaneType = PANE_TYPE_MARKETSTAT;
}

CMarketStatPane::~CMarketStatPane() {}

BOOL CMarketStatPane::SetExchange(BYTE byCode)
{
    if (byCode < MARKETSTAT_FIRST_CODE || byCode > MARKETSTAT_LAST_CODE)
        return FALSE;
    m_nExchange = byCode;
    return TRUE;
}

CString CMarketStatPane::GetCachePath() const
{
    CString strPath;
    strPath.Format("%s\\Data\\System\\%dDragonTiger.dat", (LPCTSTR)AfxGetProgramDirectory(), m_nExchange);
    return strPath;
}

void CMarketStatPane::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_nExchange;
        // Without a block, zeros of the same size are written, so the record keeps its fixed
        // length of 868 bytes and whatever follows it in a page file stays readable.
        if (m_pData != NULL)
            ar.Write(&m_block, sizeof(m_block));
        else
        {
            static const MarketStatBlock kZeros = {};
            ar.Write(&kZeros, sizeof(kZeros));
        }
        return;
    }
    int nExchange = 0;
    ar >> nExchange;
    // Read into locals first, so that an exception on a short archive leaves the pane as it was.
    MarketStatBlock block;
    if (ar.Read(&block, sizeof(block)) != (UINT)sizeof(block))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
    m_nExchange = nExchange;
    m_block = block;
    // Set after any complete read, so a block stored as zeros also counts as present from now on.
    m_pData = &m_block;
}

void CMarketStatPane::DoDataExchange(CDataExchange* pDX)
{
    CPane::DoDataExchange(pDX);
    DDX_Control(pDX, MARKETSTAT_GRID_ID, m_grid);
    // The grid must be attached by the line above before set-up can use it. Every exchange towards
    // the controls repeats the whole set-up, including the request to the server.
    if (!pDX->m_bSaveAndValidate)
        InitStatistics();
}

void CMarketStatPane::InitStatistics()
{
    m_grid.SetGridLines(GVL_NONE);
    m_grid.SetRowResize(FALSE);
    m_grid.SetColumnResize(FALSE);
    m_grid.EnableSelection(FALSE);

    m_grid.SetGridColumns(MARKETSTAT_COLUMNS);
    // Flags come after the column count, which clears them. Columns 2 and 5 are the last of the
    // first two column groups.
    m_grid.SetColumnLine(2, 1);
    m_grid.SetColumnLine(5, 1);
    m_grid.SetGridRows(MARKETSTAT_ROWS);
    for (int nCol = 0; nCol < MARKETSTAT_COLUMNS; nCol++)
        m_grid.SetItemText(0, nCol, "        ");
    for (int nRow = 0; nRow < MARKETSTAT_ROWS; nRow++)
    {
        for (int nCol = 0; nCol < MARKETSTAT_COLUMNS; nCol++)
        {
            m_grid.SetItemBkColour(nRow, nCol, RGB(0, 0, 0));
            // Each list takes three columns and seven rows, the first row for its title in the
            // middle column. Row 7, column 4 is therefore a title cell. Prices and values get
            // their colours later, from the records.
            const bool bTitle = (nCol % 3 == 1) && (nRow % 7 == 0);
            if (bTitle)
                m_grid.SetItemFgColour(nRow, nCol, COLOR_TITLE);
            else if (nCol % 3 == 0)
                m_grid.SetItemFgColour(nRow, nCol, COLOR_NAME);
            if (nCol % 3 == 1)
                m_grid.SetItemFormat(nRow, nCol, 1);
            else if (nCol % 3 == 2)
                m_grid.SetItemFormat(nRow, nCol, 2);
        }
    }
    // Rows 0, 7 and 14 are the title rows; 6 and 13 are the last rows of the first two row groups.
    for (int nRow : {0, 6, 7, 13, 14})
        m_grid.SetRowLine(nRow, 1);

    // The cached block is shown before the request, so the pane has content even if no valid reply
    // comes.
    if (LoadCache() && m_pData != NULL)
    {
        FillGrid();
        m_grid.AutoSize();
    }
    RequestStatistics();
}

BOOL CMarketStatPane::LoadCache()
{
    // Only a whole record is taken: a short, long or unreadable file counts as missing.
    CFile file;
    if (!file.Open(GetCachePath(), CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // One byte more than a record is asked for, so that a longer file shows itself by 869 bytes
    // read instead of 868.
    BYTE record[sizeof(MarketStatCacheFile) + 1];
    UINT nRead = 0;
    try
    {
        nRead = file.Read(record, sizeof(record));
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    file.Close();
    if (nRead != (UINT)MARKETSTAT_RECORD_SIZE)
        return FALSE;
    // Serialize overwrites the code with the one in the file. The pane's own code is kept here and
    // put back below, on success and on failure.
    const int nOwn = m_nExchange;
    BOOL bLoaded = TRUE;
    CMemFile memory(record, MARKETSTAT_RECORD_SIZE);
    {
        CArchive ar(&memory, CArchive::load);
        try
        {
            Serialize(ar);
        }
        catch (CException* e)
        {
            e->Delete();
            bLoaded = FALSE;
        }
        // Detaches the archive from the memory file without throwing, before both go out of scope.
        ar.Abort();
    }
    m_nExchange = nOwn;
    return bLoaded;
}

BOOL CMarketStatPane::SaveCache()
{
    return Gf_StoreObject(*this, GetCachePath()) == STORE_DONE;
}

void CMarketStatPane::RequestStatistics()
{
    if (GpKelvora == NULL)
        return;
    char* pRequest = static_cast<char*>(NetMemAlloc(4, 1));
    if (pRequest == NULL)
        return;
    pRequest[0] = char(REQUEST_KIND_QUOTES);
    pRequest[1] = char(BYTE(m_nExchange));
    pRequest[2] = char(BYTE(m_nExchange));
    pRequest[3] = 1;
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    const int nResult = GpKelvora->SendReq(this, pRequest, 4, pReply, nReplyLength, 20, 1);
    // The request buffer is freed before the result is tested, so every later return is covered.
    NetMemFree(pRequest);
    // A failed request ends without a message and leaves the block shown so far.
    if (nResult != KELVORA_OK)
        return;
    // A reply of another kind or code, or one too short for a whole block, is a wrong reply.
    if (pReply == NULL || nReplyLength < (unsigned long)(MARKETSTAT_REPLY_HEADER + MARKETSTAT_BLOCK_SIZE) ||
        BYTE(pReply[0]) != REQUEST_KIND_QUOTES || BYTE(pReply[1]) != BYTE(m_nExchange))
    {
        AfxMessageBox(MARKETSTAT_BUSY_TEXT);
        return;
    }
    memcpy(&m_block, pReply + MARKETSTAT_REPLY_HEADER, sizeof(m_block));
    m_pData = &m_block;
    FillGrid();
    m_grid.AutoSize();
}

void CMarketStatPane::OnReceive(BYTE byType, void* pRecord)
{
    // Compared as 16-bit values, the unset code -1 becomes 65535, which no byte equals, so a pane
    // without a code takes no pushed block. The caller must supply at least 864 readable bytes.
    if (WORD(byType) != WORD(m_nExchange) || pRecord == NULL)
        return;
    memcpy(&m_block, pRecord, sizeof(m_block));
    // Must precede SaveCache, since Serialize writes zeros while the pointer is NULL.
    m_pData = &m_block;
    SaveCache(); // a cache that cannot be written is skipped
    // A pane whose form is not set up yet shows the block at its set-up (from the cache).
    if (m_grid.GetSafeHwnd() == NULL)
        return;
    FillGrid();
    m_grid.AutoSize();
}

void CMarketStatPane::FillList(int nGroup, int nRowGroup, const BYTE* pList)
{
    for (int i = 0; i < MARKETSTAT_LIST_RECORDS; i++)
    {
        const MarketStatRecord record = RecordAt(pList + i * sizeof(MarketStatRecord));
        // Row 0 of each row group holds the title, hence the 1. Column group 2, row group 1,
        // record 3 lands in row 11, columns 6 to 8.
        const int nRow = 7 * nRowGroup + 1 + i;
        const int nCol = 3 * nGroup;
        // Zero-filled, so the name is blank when there is no goods manager.
        char szName[GOODS_NAME_SIZE] = {};
        if (GpGoodsManager != NULL)
            GpGoodsManager->GetGoodsName(record.m_wGoodsId, szName);
        m_grid.SetItemText(nRow, nCol, szName);

        const int nDecimals = Gf_MarketStatDecimals(record);
        char szPrice[64];
        Gf_ScaledIntToStr(record.m_nPrice, szPrice, nDecimals, record.m_byBase, TRUE);
        m_grid.SetItemText(nRow, nCol + 1, szPrice);
        COLORREF cr;
        // For an unknown direction cr is not set and the cell keeps its colour; the text is
        // written all the same.
        if (DirectionColor(record.m_byPriceDir, cr))
            m_grid.SetItemFgColour(nRow, nCol + 1, cr);

        CString strValue;
        if (Gf_FormatMarketStatValue(record, strValue, cr))
            m_grid.SetItemFgColour(nRow, nCol + 2, cr);
        m_grid.SetItemText(nRow, nCol + 2, strValue);
    }
}

void CMarketStatPane::FillGrid()
{
    if (m_pData == NULL || m_grid.GetRowCount() < MARKETSTAT_ROWS || m_grid.GetColumnCount() < MARKETSTAT_COLUMNS)
        return;
    // Lists are stored by column group first: g = 2 and k = 1 give list 7, whose title goes to row
    // 7, column 7 below.
    for (int g = 0; g < 3; g++)
        for (int k = 0; k < 3; k++)
            FillList(g, k, reinterpret_cast<const BYTE*>(m_pData->m_aLists[3 * g + k]));
    for (int g = 0; g < 3; g++)
    {
        for (int k = 0; k < 3; k++)
        {
            m_grid.SetItemText(7 * k, 3 * g + 1, g_pszMarketStatTitles[3 * g + k]);
            m_grid.RedrawCell(7 * k, 3 * g + 1);
        }
    }
}

void CMarketStatPane::OnSize(UINT nType, int cx, int cy)
{
    CPane::OnSize(nType, cx, cy);
    // Size messages can arrive before the data exchange has attached the grid.
    if (m_grid.m_hWnd == NULL)
        return;
    CRect rect;
    GetClientRect(&rect);
    m_grid.MoveWindow(&rect);
    m_grid.AutoSize();
}

BOOL CMarketStatPane::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids flicker, as the grid is sized to cover the
    // whole client area.
    return TRUE;
}

void CMarketStatPane::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CPane::OnChar(nChar, nRepCnt, nFlags);
}

void CMarketStatPane::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Goes to the default window procedure and so bypasses any key handling in CPane.
    Default();
}

BOOL CMarketStatPane::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_CHAR)
    {
        // Characters typed while a child such as the grid has the focus are sent to the pane's own
        // OnChar; TRUE then stops their normal dispatch.
        SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    return PreTranslateToFrames(pMsg);
}
