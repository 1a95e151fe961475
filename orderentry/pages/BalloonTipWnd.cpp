/*
 * Shows a short text in an elliptical popup with a tail when a mouse button goes down in a
 * registered window. AddTool fills a map from window handle to text and colour. RelayEvent, fed by
 * the owner with its messages, looks the pressed window up there, copies text and colour into
 * members and shows the popup; OnPaint draws from those members. Create has to succeed first,
 * since RelayEvent ignores everything while there is no window. MakeShape supplies the geometry
 * both for the window region and for painting.
 */
#include "BalloonTipWnd.h"

#include "Dc.h"
#include "ModalAnswerer.h"
#include "TimerSource.h"

// clang-format off
BEGIN_MESSAGE_MAP(CBalloonTipWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

namespace
{
const UINT_PTR HIDE_TIMER = 1;
const UINT HIDE_PERIOD_MS = 3000;
// A corner at this share of both half-axes lies practically on the ellipse, as twice its square is
// 1 but for rounding; the text rectangle so just fits inside.
const double INNER_SHARE = 0.7071085623775818;
} // namespace

CBalloonTipWnd::CBalloonTipWnd()
    : m_hCurrentTool(nullptr), m_crText(0), m_crFill(0xBCFEF9), m_crBorder(0xFF0000), m_rcText(0, 0, 0, 0),
      m_nWidth(100), m_nHeight(60), m_nFontHeight(14), m_strFaceName("Arial")
{
}

CBalloonTipWnd::~CBalloonTipWnd()
{
    // The map owns its records: AddTool allocates them and nothing else frees them.
    for (auto& tool : m_tools)
        delete tool.second;
    m_tools.clear();
    if (m_hWnd != nullptr)
        DestroyWindow();
    m_font.DeleteObject();
    m_rgnEllipse.DeleteObject();
    m_rgnTail.DeleteObject();
    m_rgnShape.DeleteObject();
}

// For a 100 x 60 client area w is 90 and h is 60, so dx is 31 and dy 21: the text rectangle
// becomes (24, 19, 86, 61), centred like the ellipse on (55, 40). The tail runs from the corner
// (0, 0) into the ellipse.
BOOL CBalloonTipWnd::MakeShape(const CRect& rc, CRgn& ellipse, CRgn& tail, CRgn& shape, CRect& rcText)
{
    const int w = rc.right - rc.left - 10;
    const int h = rc.bottom - rc.top;
    const int dx = (int)(w * 0.5 * INNER_SHARE);
    const int dy = (int)(h * 0.5 * INNER_SHARE);
    rcText.SetRect(w / 2 - dx + 10, h / 2 - dy + 10, w / 2 + dx + 10, h / 2 + dy + 10);
    // The regions may still hold handles from an earlier call, which have to go before new ones
    // are created in them.
    ellipse.DeleteObject();
    tail.DeleteObject();
    shape.DeleteObject();
    ellipse.CreateEllipticRgn(rc.left + 10, rc.top + 10, rc.right, rc.bottom + 10);
    POINT points[4] = {{rc.left, rc.top},
                       {rc.left + 15, rc.bottom / 2 - 10},
                       {rc.left + 25, rc.bottom / 2 + 10},
                       {rc.left + 10, rc.bottom / 2 + 10}};
    tail.CreatePolygonRgn(points, 4, ALTERNATE);
    // CombineRgn needs an existing destination region, hence the empty one.
    shape.CreateRectRgn(0, 0, 0, 0);
    return shape.CombineRgn(&ellipse, &tail, RGN_OR) != ERROR;
}

BOOL CBalloonTipWnd::Create(CWnd* pOwner)
{
    m_strClassName = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    if (!CreateEx(0, m_strClassName, "", WS_POPUP, 0, 0, m_nWidth, m_nHeight,
                  pOwner != nullptr ? pOwner->m_hWnd : nullptr, nullptr))
        return FALSE;
    // The timer runs on from here and showing a tip does not restart it, so a tip stays for at
    // most about one period.
    SetTimer(HIDE_TIMER, AfxGetTimerPeriod(BALLOON_TIMER_HIDE, HIDE_PERIOD_MS), nullptr);
    return m_hWnd != nullptr;
}

int CBalloonTipWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    if (!MakeShape(rc, m_rgnEllipse, m_rgnTail, m_rgnShape, m_rcText))
    {
        AfxMessageBox(BALLOON_TEXT_REGION_ERROR);
        // -1 makes the window creation fail, and with it Create.
        return -1;
    }
    // The window owns the region it is given: it gets a copy.
    HRGN hWindowRegion = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hWindowRegion, (HRGN)m_rgnShape.m_hObject, nullptr, RGN_COPY);
    ::SetWindowRgn(m_hWnd, hWindowRegion, TRUE);
    LOGFONTA lf = {};
    lf.lfHeight = m_nFontHeight;
    lf.lfCharSet = ANSI_CHARSET;
    // The structure was zeroed, so the last byte stays NUL even when the name is cut.
    strncpy(lf.lfFaceName, m_strFaceName, LF_FACESIZE - 1);
    m_font.CreateFontIndirect(&lf);
    return 0;
}

void CBalloonTipWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CRgn ellipse, tail, shape;
    CRect rcText;
    if (!MakeShape(rc, ellipse, tail, shape, rcText))
    {
        AfxMessageBox(BALLOON_TEXT_REGION_ERROR);
        return;
    }
    CBrush fill(m_crFill), border(m_crBorder);
    dc.FillRgn(&shape, &fill);
    dc.FrameRgn(&shape, &border, 2, 1);
    CFont* pOldFont = m_font.m_hObject != nullptr ? dc.SelectObject(&m_font) : nullptr;
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOld = dc.SetTextColor(m_crText);
    CRect rcDraw = m_rcText;
    // With the rectangle 62 wide, a text of 40 goes on one centred line and one of 62 or more is
    // wrapped. DT_VCENTER works only with DT_SINGLELINE, so wrapped text starts at the top.
    if (dc.GetTextExtent(m_strText).cx < m_rcText.Width())
        dc.DrawText(m_strText, &rcDraw, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    else
        dc.DrawText(m_strText, &rcDraw, DT_CENTER | DT_WORDBREAK);
    // The old state goes back before the DC is released, so that m_font does not stay selected in
    // it.
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}

void CBalloonTipWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == HIDE_TIMER && IsWindowVisible())
        ShowWindow(SW_HIDE);
    CWnd::OnTimer(nIDEvent);
}

void CBalloonTipWnd::AddTool(CWnd* pWnd, LPCTSTR pszText, COLORREF crText)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || m_tools.count(pWnd->m_hWnd) != 0)
        return;
    ToolRecord* pTool = new ToolRecord;
    pTool->m_hWnd = pWnd->m_hWnd;
    pTool->m_strText = pszText != nullptr ? pszText : "";
    // Colour 0 is resolved once, here: a later SetTextColor leaves registered tools as they are.
    pTool->m_crText = crText != 0 ? crText : m_crText;
    m_tools[pWnd->m_hWnd] = pTool;
}

void CBalloonTipWnd::RelayEvent(MSG* pMsg)
{
    if (m_hWnd == nullptr || pMsg == nullptr)
        return;
    switch (pMsg->message)
    {
    case WM_KEYDOWN:
    case WM_LBUTTONDBLCLK:
        if (IsWindowVisible())
            ShowWindow(SW_HIDE);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    {
        if (::GetFocus() == nullptr || m_tools.empty())
            break;
        const auto found = m_tools.find(pMsg->hwnd);
        if (found == m_tools.end())
            break;
        m_strText = found->second->m_strText;
        m_crText = found->second->m_crText;
        // The message's point is in screen coordinates, as a popup's position is, so the tail's
        // tip lands on the cursor.
        SetWindowPos(&CWnd::wndTop, pMsg->pt.x, pMsg->pt.y, m_nWidth, m_nHeight, SWP_NOACTIVATE);
        ShowWindow(SW_SHOWNOACTIVATE);
        // A tip that is already visible would otherwise keep the previous tool's text.
        Invalidate();
        m_hCurrentTool = pMsg->hwnd;
        break;
    }
    default:
        break;
    }
}
