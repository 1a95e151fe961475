// CBarDataWnd: the values of the bar under the chart pane's cursor in a
// two-column grid, a close box in the corner, dragged by the mouse, keys
// handed on to the pane.
#include "BarDataWnd.h"

#include "ChartIds.h"
#include "DialogHelpers.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "WinApp.h"
#include "GoodsPriceExItem.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "NeighbourServices.h"
#include "PeriodRecord.h"

#include <math.h>
#include <windowsx.h>

CPoint CBarDataWnd::s_ptAnchor(0, 0);

namespace
{
const char* const kTime = "时 间";
const char* const kOpen = "开盘价";
const char* const kHigh = "最高价";
const char* const kLow = "最低价";
const char* const kClose = "收盘价";
const char* const kVolume = "成交量";
const char* const kAmount = "金额(万)";
const char* const kPercent = "涨跌幅";
const char* const kChange = "涨 跌";
const char* const kRatio = "量 比";
const char* const kTurnover = "换手率";
const char* const kOpenInterest = "持 仓";

// Stocks of exchanges 14 and 15 and of kind 17 show no turnover.
BOOL IsStockWithoutTurnover(const CGoodsMainInfo* pInfo)
{
    return pInfo->m_byExchange == 14 || pInfo->m_byExchange == 15 || pInfo->m_byKind == 17;
}

// "*" in place of the decimal point (the last ".") of a price in eighths and the like.
CString WithNotation(CString strText, BYTE byNotation)
{
    // Unit 10 is plain decimal notation; with another unit "12.16" becomes "12*16", and a text
    // without a point stays as it is.
    if (byNotation != 10)
    {
        int n = strText.ReverseFind('.');
        if (n >= 0)
            strText.SetAt(n, '*');
    }
    return strText;
}

// The window's grid: keys go past it to the window (which hands them to the pane).
class CBarDataGrid : public CQuoteGridCtrl
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // FALSE lets MFC carry the key on to the parent window, whose PreTranslateMessage posts it
        // to the pane.
        if (pMsg->message == WM_KEYDOWN)
            return FALSE;
        return CQuoteGridCtrl::PreTranslateMessage(pMsg);
    }
};

LOGFONT CellFont()
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A positive height asks for the whole character cell, not just the glyph height.
    lf.lfHeight = 17;
    lstrcpyA(lf.lfFaceName, "宋体");
    return lf;
}
} // namespace

// Intraday periods count as themselves, longer ones in trading minutes. The time matters for the
// month period alone, where it gives the month's length.
int Gf_BarMinutes(int nPeriod, const CTime& time)
{
    const int nDay = (11 * 60 + 30 - 9 * 60) + (15 * 60 - 13 * 60); // 270
    switch (nPeriod)
    {
    case 1: case 3: case 5: case 10: case 15: case 30: case 60: case 90: case 120:
        return nPeriod;
    case 1440:
        return nDay;
    case 7200:
        // A week is five trading days: 5 * 270 = 1350 minutes.
        return 5 * nDay;
    case 28800:
    {
        // A month is taken at its calendar days, not its trading days: February 2024 gives 29 *
        // 270 = 7830.
        static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int nMonth = time.GetMonth(), nYear = time.GetYear();
        int nDays = kDays[(nMonth - 1) % 12];
        if (nMonth == 2 && ((nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0))
            nDays = 29;
        return nDay * nDays;
    }
    default:
        // Other periods above a day are scaled from 1440 clock minutes to 270 trading minutes, so
        // 2880 gives 540; the product is formed in 64 bits.
        return nPeriod <= 1440 ? nPeriod : (int)((long long)nDay * nPeriod / 1440);
    }
}

BEGIN_MESSAGE_MAP(CBarDataWnd, CDialog)
    ON_WM_KEYDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBarDataWnd::CBarDataWnd(CGraphPane* pOwner)
    : m_bFirstMove(0), m_bDragging(0), m_bReleased(0), m_pOwnerPane(pOwner), m_pGrid(new CBarDataGrid), m_nRows(0)
{
    memset(m_pszLabels, 0, sizeof(m_pszLabels));
    // The grid object exists from here on, but it has no window until OnInitDialog creates one.
    m_pGrid->SetOwnerPane(this);
}

CBarDataWnd::~CBarDataWnd()
{
    // After a normal destroy OnDestroy has already freed the grid and set the pointer to NULL;
    // this covers a dialog whose window was never made.
    delete m_pGrid;
    m_pGrid = NULL;
}

BOOL CBarDataWnd::Create()
{
    return CDialog::Create(IDD_BAR_DATA, NULL);
}

CRect CBarDataWnd::GetCloseBox() const
{
    CRect rc;
    GetClientRect(&rc);
    // The box keeps five pixels clear of the right and bottom edges: a 200 x 180 client area gives
    // 180..195 by 160..175.
    return CRect(rc.right - 20, rc.bottom - 20, rc.right - 5, rc.bottom - 5);
}

BOOL CBarDataWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a caption the window is moved through its client area, in PreTranslateMessage;
    // SWP_FRAMECHANGED makes the new frame take effect.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    int w = 8, h = 16;
    {
        CClientDC dc(this);
        w = dc.GetTextExtent("X", 1).cx;
        h = dc.GetTextExtent("价").cy;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    const int nClientWidth = rcClient.Width();
    rcClient.right += w;
    m_pGrid->Create(rcClient, this, 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    m_pGrid->SetColumnCount(2);
    m_pGrid->SetGridLines(GVL_NONE);
    m_pGrid->EnableScrollBars(0, FALSE);
    m_pGrid->EnableScrollBars(1, FALSE);

    CGoodsPriceExItem* pItem = m_pOwnerPane != NULL ? m_pOwnerPane->GetPriceItem() : NULL;
    CGoodsMainInfo* pInfo =
        pItem != NULL && GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_pOwnerPane->m_wGoodsId) : NULL;
    // With no goods to show, the window cancels itself. The row count stays 0, which makes later
    // DrawBarValues calls return at once.
    if (pItem == NULL || pInfo == NULL)
    {
        OnCancel();
        return TRUE;
    }
    const char* const kCommon[6] = {kTime, kOpen, kHigh, kLow, kClose, kVolume};
    for (int i = 0; i < 6; i++)
        m_pszLabels[i] = kCommon[i];
    // The row order chosen here is repeated as fixed row numbers in DrawBarValues, so the two must
    // change together. The row count matters as well: 11 is what tells the drawing code that there
    // is a turnover row.
    if (pInfo->m_byStockFlag == 1)
    {
        m_pszLabels[6] = kAmount;
        m_pszLabels[7] = kPercent;
        m_pszLabels[8] = kChange;
        m_pszLabels[9] = kRatio;
        m_nRows = 10;
        if (!IsStockWithoutTurnover(pInfo))
        {
            m_pszLabels[10] = kTurnover;
            m_nRows = 11;
        }
    }
    else if (pInfo->m_byExchange == 17)
    {
        m_pszLabels[6] = kChange;
        m_pszLabels[7] = kPercent;
        m_nRows = 8;
    }
    else
    {
        m_pszLabels[6] = kOpenInterest;
        m_pszLabels[7] = kPercent;
        m_pszLabels[8] = kChange;
        m_nRows = 9;
    }
    m_pGrid->SetRowCount(m_nRows);
    for (int i = 0; i < m_nRows; i++)
        m_pGrid->SetRowHeight(i, h + 2);

    // Every row shown: the client area holds them all, whatever frame the window has;
    // the window opens in the bottom-right corner of its chart, wholly on the screen.
    const int H = (h + 2) * m_nRows + 5;
    // H is a client height, for example 18 * 10 + 5 = 185 for ten rows with 16-pixel text.
    // AdjustWindowRectEx adds the frame of the styles left after the caption was removed.
    CRect rcWindow(0, 0, nClientWidth + w, H);
    ::AdjustWindowRectEx(&rcWindow, GetStyle(), FALSE, GetExStyle());
    Gf_PlaceToolWindow(this, m_pOwnerPane, TOOL_WINDOW_BOTTOM_RIGHT, rcWindow.Width(), rcWindow.Height(), 10);
    // The window has a new size by now, so the client area is read again before the grid is fitted
    // to it.
    GetClientRect(&rcClient);
    m_pGrid->MoveWindow(&rcClient);
    DrawBarValues(m_pOwnerPane->m_nCursorBar);
    return TRUE;
}

// Refills the grid on each call: widths and labels first, then the values from the main graph, the
// price item and the stored bar record. Colours are taken from the pane every time, so a changed
// colour shows at the next draw. The guard covers calls before the rows are chosen and after
// OnDestroy has freed the grid.
void CBarDataWnd::DrawBarValues(int nBar)
{
    if (m_pOwnerPane == NULL || m_pGrid == NULL || m_nRows == 0 || !::IsWindow(GetSafeHwnd()))
        return;
    CGraphPane* pPane = m_pOwnerPane;
    const LOGFONT lf = CellFont();
    {
        CClientDC dc(this);
        const int nGold = dc.GetTextExtent("金").cx;
        const int nX = dc.GetTextExtent("X", 1).cx;
        m_pGrid->SetColWidth(0, 6 * nGold - 5);
        m_pGrid->SetColWidth(1, (Gf_GetOsVersion() == 5 ? 12 : 11) * nX);
    }
    m_pGrid->SetGridBkColor(pPane->m_crBackground);

    CGoodsPriceExItem* pItem = pPane->GetPriceItem();
    CGoodsMainInfo* pInfo = pItem != NULL && GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(pPane->m_wGoodsId) : NULL;
    CGraph* pMain = pPane->GetGraph(0);
    // Goods or chart data that has gone missing since the window opened closes it.
    if (pItem == NULL || pInfo == NULL || pMain == NULL)
    {
        OnCancel();
        return;
    }
    // One byte longer than the field and zero-filled, so a name that uses the whole field still
    // ends in a zero.
    char szName[sizeof(pInfo->m_szName) + 1] = {};
    memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    char szCode[10];
    pInfo->GetCode(szCode);
    CString strCaption;
    strCaption.Format("%s(%s)", szName, szCode);
    SetWindowText(strCaption);

    auto setCell = [&](int nRow, int nCol, LPCTSTR lpszText, COLORREF cr) {
        if (lpszText != NULL)
            m_pGrid->SetItemText(nRow, nCol, lpszText);
        m_pGrid->SetItemFont(nRow, nCol, &lf);
        m_pGrid->SetItemFgColour(nRow, nCol, cr);
        m_pGrid->SetItemBkColour(nRow, nCol, pPane->m_crBackground);
    };
    const BYTE bStock = pInfo->m_byStockFlag == 1;
    const BOOL bBigAmount = bStock && pInfo->m_byKind == 17 && pInfo->m_byExchange != 14 && pInfo->m_byExchange != 15;
    for (int i = 0; i < m_nRows; i++)
        setCell(i, 0, i == 6 && bBigAmount ? "金额(亿)" : m_pszLabels[i], pPane->m_crGoodsName);

    // Positions count back from the newest bar, which is -1. With a first index of -120, bar 100
    // gives -20; bar 130 would give 10 and is held at -1.
    int nPos = nBar + pMain->m_nFirstIndex;
    if (nPos > -1)
        nPos = -1;
    const char* pszTime = NULL;
    const double* pValues = NULL;
    const BYTE* pKinds = NULL;
    pMain->GetTimeText(nPos, &pszTime, &pValues, &pKinds);
    // Without values the labels are up to date but the value cells keep their earlier text.
    if (pValues == NULL || pKinds == NULL)
    {
        DrawCloseBox();
        return;
    }
    const int nDecimals = pItem->m_PriceItem.m_byDecimals;
    const BYTE byNotation = pItem->m_PriceItem.m_byPriceUnit;
    // Entries 0 to 3 are open, high, low and close, 4 is the volume and 5 the amount. Entry 6 is
    // the base that the prices are coloured against and the change is measured from.
    const double fReference = pValues[6];
    COLORREF crPrices[4];
    for (int i = 0; i < 4; i++)
        crPrices[i] = pValues[i] > fReference ? pPane->m_crRise
                      : pValues[i] < fReference ? pPane->m_crFall : pPane->m_crEqual;
    if (pszTime != NULL)
        setCell(0, 1, pszTime, pPane->m_crEqual);

    // Rows 1..5 by the kinds list; the values walk along with the kinds.
    for (int i = 0; i < 5; i++)
    {
        const double v = pValues[i];
        CString strText;
        switch (pKinds[i])
        {
        case 0: case 1:
            strText.Format("%d", (int)(signed char)v);
            break;
        case 2: case 3:
            strText.Format("%d", (int)v);
            break;
        case 4:
            // Values at or beyond the ends of the 32-bit range show as dashes, which also keeps
            // the cast to long within range.
            if (v >= 2147483647.0 || v <= -2147483648.0)
                strText = "---";
            else
                strText.Format("%ld", (long)v);
            break;
        case 5: case 6:
            // Compared as float because 2147483647 rounds to 2147483648 in that type, so a marker
            // that passed through a float on its way here still matches.
            if ((float)v == 2147483647.0f)
                strText = "---";
            else
                strText = Gf_DoubleToStr(v, i == 4 ? 0 : nDecimals);
            break;
        default: // 7: the row is left as it is
            // This continues the for loop, skipping setCell below.
            continue;
        }
        // The volume row passes 10, the unit that leaves the text alone; the price rows pass the
        // unit of the goods.
        strText = WithNotation(strText, i == 4 ? 10 : byNotation);
        setCell(i + 1, 1, strText, i < 4 ? crPrices[i] : pPane->m_crEqual);
    }

    int nRecordPos = nPos, nCount = 1;
    const CPeriodRecord* pRecord =
        GpGraphDataMgr != NULL
            ? (const CPeriodRecord*)GpGraphDataMgr->GetData(&nRecordPos, &nCount, pPane->m_wGoodsId, pPane->m_nPeriod, pPane)
            : NULL;
    // The count goes in by pointer and is read back here: below 1 there is no usable record, and
    // the cells that depend on it are blanked.
    if (nCount < 1)
        pRecord = NULL;

    CString strText;
    if (bStock)
    {
        double a = pValues[5] / 10000.0;
        if (bBigAmount)
            a /= 1000.0;
        strText.Format("%.2f", a);
        setCell(6, 1, strText, pPane->m_crGoodsName);
        float fRatio = 0.0f;
        // Emptied first so that a bar without a ratio clears the cell instead of keeping the
        // amount text just formatted.
        strText.Empty();
        if (pRecord != NULL && GetVolumeRatio(pPane->m_wGoodsId, &fRatio, pRecord))
            strText.Format("%.2f", fRatio);
        setCell(9, 1, strText, pPane->m_crEqual);
    }

    const int nPercentRow = 7;
    // These rows follow the label order set in OnInitDialog: percent is in row 7 for all goods,
    // while change moves to row 6 for exchange 17.
    const int nChangeRow = bStock ? 8 : (pInfo->m_byExchange == 17 ? 6 : 8);
    CString strPercent, strChange;
    COLORREF crChange = pPane->m_crEqual;
    // A zero base cannot be divided by, so fixed texts in the neutral colour are shown.
    if (fReference == 0.0)
    {
        strPercent = "0.0%";
        strChange = "0.0";
    }
    else
    {
        double fChange;
        const INT32 nLast = pItem->m_PriceItem.m_Tick.m_nPrice, nPrev = pItem->m_PriceItem.m_nPrevClose;
        // The newest bar uses the live integer prices, if both are positive. Last 10250 against
        // previous close 10000 gives 250 hundredths, shown as 2.50%, and with two decimals a
        // change of 2.50.
        if (nPos == -1 && nLast > 0 && nPrev > 0)
        {
            // Hundredths of a percent, in 64 bits: the difference times 10000 leaves 32 bits.
            const long long nHundredths = ((long long)nLast - nPrev) * 10000 / nPrev;
            // The sign is printed apart from the digits: -5 hundredths has a whole part of 0,
            // which would lose the minus, and comes out as -0.05%.
            const long long nAbs = nHundredths < 0 ? -nHundredths : nHundredths;
            strPercent.Format("%s%lld.%02lld%%", nHundredths < 0 ? "-" : "", nAbs / 100, nAbs % 100);
            fChange = ((double)nLast - nPrev) / Gf_PowerOfTen(nDecimals);
        }
        else
        {
            // Other bars compare their own close with the base: 10.5 against 10 gives 5.00%.
            strPercent.Format("%.2f%%", (pValues[3] - fReference) / fReference * 100.0);
            fChange = pValues[3] - fReference;
        }
        strChange = Gf_DoubleToStr(fChange, nDecimals);
        crChange = fChange < 0 ? pPane->m_crFall : pPane->m_crRise;
    }
    setCell(nPercentRow, 1, strPercent, crChange);
    setCell(nChangeRow, 1, strChange, crChange);

    if (bStock && m_nRows == 11)
    {
        DWORD dwCirculation = pMain->GetCirculation();
        // A zero circulation is replaced to keep the division valid; a volume of 25000 then shows
        // as 2.50%.
        if (dwCirculation == 0)
            dwCirculation = 10000;
        strText.Format("%.2f%%", pValues[4] / (double)dwCirculation);
        setCell(10, 1, strText, pPane->m_crEqual);
    }
    if (!bStock && pInfo->m_byExchange != 17)
    {
        strText.Empty();
        // In the records of these goods m_nAmount supplies the open-interest row, printed without
        // decimals.
        if (pRecord != NULL)
            strText.Format("%.f", (double)pRecord->m_nAmount);
        setCell(6, 1, strText, pPane->m_crEqual);
    }
    m_pGrid->Invalidate();
    // Paints the grid at once, so that the close box drawn next lies on top; in the other order
    // the grid would paint over it.
    m_pGrid->UpdateWindow();
    DrawCloseBox();
}

// Divides the bar's volume by what the average minute volume would give over the bar's length.
// With an average of 200, a day bar expects 200 * 270 = 54000, so a volume of 81000 gives 1.5. The
// result is set to 0 before the checks, so a FALSE return leaves a defined value.
BOOL CBarDataWnd::GetVolumeRatio(WORD wGoodsId, float* pRatio, const CPeriodRecord* pRecord)
{
    *pRatio = 0.0f;
    if (pRecord == NULL || m_pOwnerPane == NULL || GpGoodsPriceManager == NULL || GpGoodsManager == NULL)
        return FALSE;
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    CGoodsMainInfo* pInfo = pItem != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo == NULL || pInfo->m_byStockFlag != 1)
        return FALSE;
    const unsigned int nAverage = (unsigned int)pItem->m_PriceItem.m_nAvgMinuteVolume;
    if (nAverage == 0)
        return FALSE;
    const int nMinutes = Gf_BarMinutes(m_pOwnerPane->m_nPeriod, pRecord->GetTime());
    // In doubles: the average times the minutes of a month leaves 32 bits.
    const double fBase = (double)nAverage * nMinutes;
    // A period of 0 minutes gives a zero base.
    if (fBase == 0.0)
        return FALSE;
    *pRatio = (float)(pRecord->m_nVolume / fBase);
    return TRUE;
}

// Draws straight onto the client area and not in a paint handler, so it has to be called again
// after the grid is repainted or the window moved.
void CBarDataWnd::DrawCloseBox()
{
    if (m_pOwnerPane == NULL || !::IsWindow(GetSafeHwnd()))
        return;
    CClientDC dc(this);
    const CRect rc = GetCloseBox();
    CPen pen(PS_SOLID, 1, m_pOwnerPane->m_crGoodsName);
    CPen pen2(PS_SOLID, 2, m_pOwnerPane->m_crGoodsName);
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(rc.left, rc.top);
    dc.LineTo(rc.right, rc.top);
    dc.LineTo(rc.right, rc.bottom);
    dc.LineTo(rc.left, rc.bottom);
    dc.LineTo(rc.left, rc.top);
    dc.SelectObject(&pen2);
    dc.MoveTo(rc.left + 2, rc.top + 2);
    dc.LineTo(rc.right - 2, rc.bottom - 2);
    dc.MoveTo(rc.right - 2, rc.top + 2);
    dc.LineTo(rc.left + 2, rc.bottom - 2);
    // The original pen goes back before the two local pens are destroyed, since a pen still
    // selected in a device context cannot be deleted.
    dc.SelectObject(pOld);
}

// Posted rather than sent, so the handler now running in this window finishes before the pane
// reacts.
void CBarDataWnd::PostClosed()
{
    if (m_pOwnerPane != NULL && ::IsWindow(m_pOwnerPane->GetSafeHwnd()))
        m_pOwnerPane->PostMessage(WM_GRAPH_REDRAW, 0, 0);
}

// MFC offers messages for the grid to its parent as well, so a press on the grid drags the window
// just like a press on the dialog itself.
BOOL CBarDataWnd::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_LBUTTONDOWN:
    {
        // The position is relative to the window that was hit, grid or dialog, so both it and the
        // close box are brought to screen coordinates before they are compared.
        CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        ::ClientToScreen(pMsg->hwnd, &pt);
        CRect rcBox = GetCloseBox();
        ClientToScreen(&rcBox);
        if (pt.x > rcBox.left && pt.x < rcBox.right && pt.y > rcBox.top && pt.y < rcBox.bottom)
        {
            SendMessage(WM_CLOSE);
            return TRUE;
        }
        // Capture keeps the moves coming here when the pointer outruns the window.
        SetCapture();
        m_bFirstMove = 1;
        m_bDragging = 1;
        m_bReleased = 0;
        ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (m_bDragging && !m_bReleased)
        {
            // While captured, the pointer may be left of or above the window; these macros keep
            // the negative coordinates that result.
            CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
            ::ClientToScreen(pMsg->hwnd, &pt);
            // The first move just sets the anchor, so its offset is zero and the window does not
            // jump.
            if (m_bFirstMove)
            {
                m_bFirstMove = 0;
                s_ptAnchor = pt;
            }
            ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
            CRect rc;
            GetWindowRect(&rc);
            // The window shifts by the pointer's travel since the last move: from (500, 300) to
            // (510, 295) is 10 right and 5 up.
            rc.OffsetRect(pt.x - s_ptAnchor.x, pt.y - s_ptAnchor.y);
            MoveWindow(&rc);
            s_ptAnchor = pt;
            DrawCloseBox();
            return TRUE;
        }
        break;
    case WM_LBUTTONUP:
        // Releases the mouse only if this window holds it, leaving another window's capture alone.
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        m_bFirstMove = 0;
        m_bDragging = 0;
        m_bReleased = 1;
        return TRUE;
    case WM_KEYDOWN:
        if (m_pOwnerPane != NULL && ::IsWindow(m_pOwnerPane->GetSafeHwnd()))
        {
            if (pMsg->wParam == VK_ESCAPE)
            {
                // Esc closes this window and ends here: the main frame, which
                // sees the keys of windows outside its own, would go back a page.
                PostClosed();
                return TRUE;
            }
            // The pane gets a copy of the key; the message then still goes through the dialog's
            // own handling.
            m_pOwnerPane->PostMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        }
        break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CBarDataWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE)
        PostClosed();
    CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CBarDataWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    CDialog::OnMouseMove(nFlags, point);
}

void CBarDataWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    CDialog::OnLButtonDown(nFlags, point);
}

void CBarDataWnd::OnClose()
{
    PostClosed();
    CDialog::OnClose();
}

// Enter normally ends a dialog through OnOK; here it closes the window the same way as cancel.
void CBarDataWnd::OnOK()
{
    OnCancel();
}

// For a modeless dialog the base call hides the window but does not destroy it; the posted message
// is what tells the pane.
void CBarDataWnd::OnCancel()
{
    PostClosed();
    CDialog::OnCancel();
}

void CBarDataWnd::OnDestroy()
{
    // The grid's window goes before its object is deleted. The NULL afterwards keeps the
    // destructor from deleting it again and stops DrawBarValues.
    if (m_pGrid != NULL && ::IsWindow(m_pGrid->GetSafeHwnd()))
        m_pGrid->DestroyWindow();
    delete m_pGrid;
    m_pGrid = NULL;
    CDialog::OnDestroy();
}
