/*
 * Shows feedback along the edges of the frame window: a status bar with percent, lights, network
 * state and a running text, and a self-painted bar of text fields. Setters store the value first
 * and touch the window only if it exists. Three timers of the status bar put the lights out again
 * and move the running text. In the field bar, Resize keeps m_fields and m_widths the same length,
 * and GetFieldRect turns the widths into positions for both painting and layout.
 */
#include "ZorvanicMgr.h"

#include "Dc.h"
#include "FrameWnd.h"
#include "MessageMap.h"
#include "TextConvert.h"

#include <algorithm>

namespace
{
// Range of GBK lead bytes; ASCII lies below it, so a byte such as 'A' (0x41) counts as a character
// of its own.
bool IsLeadByte(BYTE by)
{
    return by >= 0x81 && by <= 0xFE;
}

// Length of the GBK character at i of the text.
int CharLength(const CString& str, int i)
{
    const int nLength = str.GetLength();
    // A lead byte at the very end has no second byte and counts as 1, so stepping by this length
    // cannot pass the end of the text.
    if (i + 1 < nLength && IsLeadByte(static_cast<BYTE>(str.GetString()[i])))
        return 2;
    return 1;
}

// Pane indexes of the status bar.
enum
{
    // PANE_MESSAGE must stay 0 and the others follow without gaps: CreateBar loops from 1 and
    // takes the width of pane i from entry i - 1.
    PANE_MESSAGE = 0,
    PANE_PERCENT = 1,
    PANE_LIGHTS = 2,
    PANE_NET = 3,
    PANE_SCROLL = 4,
    PANE_COUNT = 5
};
}

// ---- Status bar ------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CZorvanicStatusBar, CStatusBar)
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

CZorvanicStatusBar::CZorvanicStatusBar()
    : m_nReceiveCount(0), m_nHeartCount(0), m_bReceiveLit(FALSE), m_bHeartLit(FALSE), m_nNetState(ZORVANIC_NET_UNKNOWN),
      m_dwLastReceive(0), m_nScrollOffset(0), m_crBack(::GetSysColor(COLOR_BTNFACE)), m_crText(RGB(0, 0, 0)), m_crLight(RGB(255, 0, 0))
{
}

CZorvanicStatusBar::~CZorvanicStatusBar() {}

// pWidths must hold four entries, for panes 1 to 4. The message pane has no entry because it
// stretches over what is left.
BOOL CZorvanicStatusBar::CreateBar(CWnd* pParent, const int* pWidths)
{
    if (!Create(pParent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return FALSE;
    const UINT ids[PANE_COUNT] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    SetIndicators(ids, PANE_COUNT);
    SetPaneInfo(PANE_MESSAGE, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 100);
    // A width below 8, also zero or negative, is raised to 8.
    for (int i = 1; i < PANE_COUNT; i++)
        SetPaneInfo(i, ID_SEPARATOR, SBPS_NORMAL, std::max(pWidths[i - 1], 8));
    SetPaneText(PANE_PERCENT, "");
    // Lights, network state and running text may have been set before the window existed, so they
    // are shown now from the members.
    ShowLights();
    SetNetState(m_nNetState);
    ShowScroll();
    // The timer needs the window, so a line stored before creation starts to move only here.
    if (!m_strScrollLine.IsEmpty())
        SetTimer(TIMER_SCROLL, SCROLL_INTERVAL, NULL);
    return TRUE;
}

void CZorvanicStatusBar::SetPercentText(LPCTSTR lpszText)
{
    m_strPercent = lpszText != NULL ? lpszText : "";
    if (m_hWnd != NULL)
        SetPaneText(PANE_PERCENT, m_strPercent);
}

void CZorvanicStatusBar::ShowLights()
{
    if (m_hWnd == NULL)
        return;
    CString strLights = m_bReceiveLit ? "收●" : "收○";
    strLights += m_bHeartLit ? " 心●" : " 心○";
    SetPaneText(PANE_LIGHTS, strLights);
}

// Called for each packet, so the usual path is short: count, note the time, leave. The light and
// its timer are touched only when the light was out.
void CZorvanicStatusBar::LightReceive()
{
    m_nReceiveCount++;
    // Noted even while the light is on, because OnTimer measures from this moment whether the
    // light may go out.
    m_dwLastReceive = ::GetTickCount();
    if (m_nNetState != ZORVANIC_NET_NORMAL)
        SetNetState(ZORVANIC_NET_NORMAL);
    // Lit already: its timer puts the light out a while after the last packet,
    // so a stream of packets costs no window call each.
    if (m_bReceiveLit)
        return;
    m_bReceiveLit = TRUE;
    if (m_hWnd != NULL)
        SetTimer(TIMER_RECEIVE, RECEIVE_LIGHT_TIME, NULL);
    ShowLights();
}

// Unlike LightReceive, this sets the timer again on each call. Setting a timer with the same id
// replaces the running one, so the light goes out HEART_LIGHT_TIME after the last beat.
void CZorvanicStatusBar::LightHeart()
{
    m_nHeartCount++;
    m_bHeartLit = TRUE;
    if (m_nNetState != ZORVANIC_NET_NORMAL)
        SetNetState(ZORVANIC_NET_NORMAL);
    if (m_hWnd != NULL)
        SetTimer(TIMER_HEART, HEART_LIGHT_TIME, NULL);
    ShowLights();
}

// The state is kept even without a window, and CreateBar shows it later. A state outside the three
// cases leaves the pane blank.
void CZorvanicStatusBar::SetNetState(int nState)
{
    m_nNetState = nState;
    if (m_hWnd == NULL)
        return;
    LPCTSTR lpszText = "";
    switch (nState)
    {
    case ZORVANIC_NET_OFFLINE:
        lpszText = "脱机";
        break;
    case ZORVANIC_NET_BROKEN:
        lpszText = "网络中断";
        break;
    case ZORVANIC_NET_NORMAL:
        lpszText = "网络正常";
        break;
    default:
        break;
    }
    SetPaneText(PANE_NET, lpszText);
}

void CZorvanicStatusBar::SetScrollLine(LPCTSTR lpszText)
{
    m_strScrollLine = lpszText != NULL ? lpszText : "";
    // The old offset could lie past the end of the new text or inside one of its two-byte
    // characters.
    m_nScrollOffset = 0;
    if (m_hWnd == NULL)
        return;
    ShowScroll();
    if (m_strScrollLine.IsEmpty())
        KillTimer(TIMER_SCROLL);
    else
        SetTimer(TIMER_SCROLL, SCROLL_INTERVAL, NULL);
}

// With the line "ABCD" and offset 1 the pane shows "BCD", four spaces, then "A". The spaces keep
// the end of the line apart from its start.
void CZorvanicStatusBar::ShowScroll()
{
    if (m_hWnd == NULL)
        return;
    // The line from the offset on, then the line again from its start, so
    // the text runs round through the pane.
    const int nLength = m_strScrollLine.GetLength();
    CString strShown;
    if (nLength > 0)
    {
        strShown = m_strScrollLine.Mid(m_nScrollOffset);
        strShown += "    ";
        strShown += m_strScrollLine.Left(m_nScrollOffset);
    }
    SetPaneText(PANE_SCROLL, strShown);
}

void CZorvanicStatusBar::SetColors(COLORREF crBack, COLORREF crText, COLORREF crLight)
{
    m_crBack = crBack;
    m_crText = crText;
    m_crLight = crLight;
    if (m_hWnd != NULL)
        ::SendMessageW(m_hWnd, SB_SETBKCOLOR, 0, static_cast<LPARAM>(crBack));
}

void CZorvanicStatusBar::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case TIMER_SCROLL:
        if (m_strScrollLine.IsEmpty())
        {
            // Nothing is left to move, so the timer stops; SetScrollLine starts it again with the
            // next text.
            KillTimer(TIMER_SCROLL);
            return;
        }
        // Moves by a whole character, so ShowScroll does not cut a two-byte character in half. For
        // "A中" the offset goes 0, 1, 3, and 3 is the length, so it returns to 0.
        m_nScrollOffset += CharLength(m_strScrollLine, m_nScrollOffset);
        if (m_nScrollOffset >= m_strScrollLine.GetLength())
            m_nScrollOffset = 0;
        ShowScroll();
        return;
    case TIMER_RECEIVE:
    {
        // Unsigned subtraction gives the right span even when the tick count has wrapped past zero
        // in between.
        DWORD dwSince = ::GetTickCount() - m_dwLastReceive;
        if (dwSince < DWORD(RECEIVE_LIGHT_TIME))
        {
            // A packet came while the light was on, so wait only for the rest of its time. If it
            // came 100 ms ago, the timer is set to RECEIVE_LIGHT_TIME - 100.
            SetTimer(TIMER_RECEIVE, RECEIVE_LIGHT_TIME - dwSince, NULL);
            return;
        }
    }
        KillTimer(TIMER_RECEIVE);
        m_bReceiveLit = FALSE;
        ShowLights();
        return;
    case TIMER_HEART:
        KillTimer(TIMER_HEART);
        m_bHeartLit = FALSE;
        ShowLights();
        return;
    default:
        break;
    }
    // Timers with other ids are left to the base class.
    Default();
}

// ---- Stock bar -------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CZorvanicStockBar, CControlBar)
    ON_WM_PAINT()
    ON_COMMAND(ZORVANIC_CMD_CLEARSTOCKBAR, OnClearFields)
END_MESSAGE_MAP()
// clang-format on

CZorvanicStockBar::CZorvanicStockBar()
    : m_nDisplayMode(1), m_nGoodsCount(3), m_crBack(RGB(0, 0, 0)), m_crText(RGB(255, 255, 255)),
      m_crLight(RGB(255, 255, 0)), m_crRise(RGB(255, 0, 0)), m_crFall(RGB(0, 255, 0)), m_hFont(NULL)
{
    // Fills m_fields and m_widths at once, so SetField and GetField work before CreateBar.
    SetDisplayMode(1);
}

// The font is made in CreateBar and belongs to the bar; it is NULL if creation never got that far.
CZorvanicStockBar::~CZorvanicStockBar()
{
    if (m_hFont != NULL)
        ::DeleteObject(m_hFont);
}

BOOL CZorvanicStockBar::CreateBar(CFrameWnd* pParent, int nDisplayMode, int nGoodsCount)
{
    // Must come before SetDisplayMode, whose Resize computes the number of fields from this count.
    m_nGoodsCount = std::min(std::max(nGoodsCount, 1), 5);
    SetDisplayMode(nDisplayMode);
    SetBarStyle(CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(NULL, IDC_ARROW));
    if (!CWnd::CreateEx(0, lpszClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), pParent,
                        ZORVANIC_ID_STOCKBAR))
        return FALSE;
    // Exact colours in the fields: no smoothing of the glyphs.
    LOGFONTW font = {};
    // A negative height asks for the character height itself, here 12 pixels, without the internal
    // leading.
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy(font.lfFaceName, L"宋体");
    m_hFont = ::CreateFontIndirectW(&font);
    return TRUE;
}

void CZorvanicStockBar::SetDisplayMode(int nDisplayMode)
{
    // Any value other than 0 selects mode 1, so the other methods need to tell only two modes
    // apart.
    m_nDisplayMode = nDisplayMode != 0 ? 1 : 0;
    Resize();
}

void CZorvanicStockBar::SetGoodsCount(int nCount)
{
    m_nGoodsCount = std::min(std::max(nCount, 1), 5);
    Resize();
}

// Mode 1 has 8 fields; the other mode has a pair per item, so a count of 3 gives 6. Fields that
// still fit keep their text, added ones start empty, surplus ones are dropped.
void CZorvanicStockBar::Resize()
{
    const size_t nFields = m_nDisplayMode == 1 ? 8 : static_cast<size_t>(2 * m_nGoodsCount);
    m_fields.resize(nFields, Field{CString(), 0, 0});
    m_widths.clear();
    if (m_nDisplayMode == 1)
    {
        // Label, value, turnover, counts; twice.
        const int widths[8] = {24, 190, 80, 130, 24, 190, 80, 130};
        m_widths.assign(widths, widths + 8);
    }
    else
    {
        for (int i = 0; i < m_nGoodsCount; i++)
        {
            m_widths.push_back(70);
            m_widths.push_back(140);
        }
    }
    if (m_hWnd != NULL)
        Invalidate();
}

// The pointer leads into m_fields, so it must not be kept across a change of mode or count, which
// may move or remove the entry.
const CZorvanicStockBar::Field* CZorvanicStockBar::GetField(int nField) const
{
    if (nField < 0 || nField >= GetFieldCount())
        return NULL;
    return &m_fields[nField];
}

void CZorvanicStockBar::SetField(int nField, LPCTSTR lpszText, int nFlag, long nChange)
{
    if (nField < 0 || nField >= GetFieldCount())
        return;
    Field& field = m_fields[nField];
    field.strText = lpszText != NULL ? lpszText : "";
    field.nFlag = nFlag;
    field.nChange = nChange;
    if (m_hWnd != NULL)
    {
        CRect rect = GetFieldRect(nField);
        // FALSE skips erasing the background, since Draw fills it anyway.
        InvalidateRect(&rect, FALSE);
    }
}

// Empties the contents but keeps the number of fields and their widths.
void CZorvanicStockBar::ClearFields()
{
    for (Field& field : m_fields)
        field = Field{CString(), 0, 0};
    if (m_hWnd != NULL)
        Invalidate();
}

void CZorvanicStockBar::OnClearFields()
{
    ClearFields();
}

void CZorvanicStockBar::SetColors(COLORREF crBack, COLORREF crText, COLORREF crLight)
{
    m_crBack = crBack;
    m_crText = crText;
    m_crLight = crLight;
    if (m_hWnd != NULL)
        Invalidate();
}

void CZorvanicStockBar::SetRiseFallColors(COLORREF crRise, COLORREF crFall)
{
    m_crRise = crRise;
    m_crFall = crFall;
    if (m_hWnd != NULL)
        Invalidate();
}

// Adds up the widths to the left, after a margin of 4. In mode 1 field 2 starts at 4 + 24 + 190 =
// 218 and ends at 298. An index equal to the field count gives an empty rectangle whose left edge
// is the end of the last field; Draw and CalcFixedLayout take the total width from it.
CRect CZorvanicStockBar::GetFieldRect(int nField) const
{
    int x = 4;
    for (int i = 0; i < nField && i < static_cast<int>(m_widths.size()); i++)
        x += m_widths[i];
    const int cx = nField >= 0 && nField < static_cast<int>(m_widths.size()) ? m_widths[nField] : 0;
    return CRect(x, 1, x + cx, BAR_HEIGHT - 1);
}

void CZorvanicStockBar::Draw(CDC* pDC)
{
    CRect rcClient(0, 0, 0, 0);
    if (m_hWnd != NULL)
        GetClientRect(&rcClient);
    // Without a window, or with an empty client area, the bar is drawn at its natural size.
    if (rcClient.IsRectEmpty())
        rcClient = CRect(0, 0, GetFieldRect(GetFieldCount()).left + 4, BAR_HEIGHT);
    pDC->FillSolidRect(&rcClient, m_crBack);
    HGDIOBJ hOldFont = m_hFont != NULL ? pDC->SelectObject(static_cast<HGDIOBJ>(m_hFont)) : NULL;
    pDC->SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetFieldCount(); i++)
    {
        const Field& field = m_fields[i];
        const CRect rect = GetFieldRect(i);
        // The sign of nChange alone picks the colour; zero means the plain text colour.
        const COLORREF cr = field.nChange > 0 ? m_crRise : field.nChange < 0 ? m_crFall : m_crText;
        int x = rect.left + 2;
        // A rise or fall also shows as a small triangle of its colour.
        if (field.nChange != 0 && !field.strText.IsEmpty())
        {
            const int cy = rect.CenterPoint().y;
            POINT points[3];
            if (field.nChange > 0)
            {
                // y grows downwards, so the base at cy + 3 and the tip at cy - 4 point up for a
                // rise; the other branch mirrors this.
                points[0] = {x, cy + 3};
                points[1] = {x + 8, cy + 3};
                points[2] = {x + 4, cy - 4};
            }
            else
            {
                points[0] = {x, cy - 3};
                points[1] = {x + 8, cy - 3};
                points[2] = {x + 4, cy + 4};
            }
            // Pen and brush share the colour so the outline does not stand out. Both are
            // deselected before they are deleted, since GDI objects must not be deleted while
            // selected into a device context.
            HBRUSH hBrush = ::CreateSolidBrush(cr);
            HPEN hPen = ::CreatePen(PS_SOLID, 1, cr);
            HGDIOBJ hOldBrush = ::SelectObject(pDC->GetSafeHdc(), hBrush);
            HGDIOBJ hOldPen = ::SelectObject(pDC->GetSafeHdc(), hPen);
            pDC->Polygon(points, 3);
            ::SelectObject(pDC->GetSafeHdc(), hOldBrush);
            ::SelectObject(pDC->GetSafeHdc(), hOldPen);
            ::DeleteObject(hBrush);
            ::DeleteObject(hPen);
            // 8 pixels of triangle and 3 of gap.
            x += 11;
        }
        pDC->SetTextColor(cr);
        CRect rcText(x, rect.top, rect.right - 2, rect.bottom);
        // Clipped to the field, so a long text cannot run into its neighbour.
        pDC->ExtTextOut(x, rect.top + 3, ETO_CLIPPED, &rcText, field.strText, NULL);
    }
    if (hOldFont != NULL)
        pDC->SelectObject(hOldFont);
}

void CZorvanicStockBar::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc);
}

CSize CZorvanicStockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A stretched bar asks for more than any window has and leaves the frame to cut it down.
    // Otherwise the width is the end of the last field plus 4: in mode 1 that is 852 + 4 = 856.
    const int cx = bStretch ? 32767 : GetFieldRect(GetFieldCount()).left + 4;
    return bHorz ? CSize(cx, BAR_HEIGHT) : CSize(BAR_HEIGHT, cx);
}

// The bar has no buttons or indicators to enable or check, so there is nothing to update.
void CZorvanicStockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
