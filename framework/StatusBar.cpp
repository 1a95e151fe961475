/*
 * Keeps a list of panes and mirrors it into the Windows status bar control. The list is the master
 * copy: setters change a pane there first, then UpdateAllPanes sends the right edges and
 * ShowPaneText sends text and drawing style. At idle, OnUpdateCmdUI offers each pane to the
 * command handlers through a CStatusCmdUI, whose calls end in the same setters. Texts are stored
 * as GBK and converted to wide characters on the way to the control and back. The window text
 * messages are redirected to the first ID_SEPARATOR pane.
 */
#include "StatusBar.h"
#include "CmdUI.h"
#include "ControlHelpers.h"
#include "FrameWnd.h"
#include "FrameworkStrings.h"
#include "TextConvert.h"
#include <string>
#include <vector>

namespace
{
// Room around a pane's text inside its borders.
const int kPaneBorder = 6;

// A pane asked for its state at idle.
class CStatusCmdUI : public CCmdUI
{
public:
    // Changes just the one bit and writes the style back, so stretch and border bits survive.
    // SetPaneStyle then sends the pane's text again, blank or restored.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        CStatusBar* pBar = static_cast<CStatusBar*>(m_pOther);
        UINT nStyle = pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
        if (!bOn)
            nStyle |= SBPS_DISABLED;
        pBar->SetPaneStyle((int)m_nIndex, nStyle);
    }
    // Any value but 0 raises the pane; there is no separate look for an undetermined state.
    void SetCheck(int nCheck) override
    {
        CStatusBar* pBar = static_cast<CStatusBar*>(m_pOther);
        UINT nStyle = pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
        if (nCheck != 0)
            nStyle |= SBPS_POPOUT;
        pBar->SetPaneStyle((int)m_nIndex, nStyle);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override
    {
        // SetPaneText drops a text equal to the present one, so a handler may set it at every idle
        // pass without a repaint.
        static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, lpszText);
    }
};
} // namespace

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_pPanes(NULL), m_nCount(0)
{
    // The control draws its own edges.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar()
{
    // Going now: the window's end must not delete the object again.
    m_bAutoDelete = FALSE;
    if (m_hWnd != NULL)
        DestroyWindow();
    // Freed after the window is gone, as messages handled during its destruction can still read
    // the panes.
    delete[] m_pPanes;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == NULL || pParentWnd->GetSafeHwnd() == NULL)
        return FALSE;
    AfxInitCommonControls(ICC_BAR_CLASSES);
    SetBarStyle(dwStyle & CBRS_ALL);
    // The CCS_ styles stop the control from placing and sizing itself along the parent's bottom
    // edge, which leaves its rectangle to the frame's layout.
    DWORD dwWindowStyle =
        WindowStyleOf(dwStyle) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (pParentWnd->GetStyle() & WS_THICKFRAME)
        dwWindowStyle |= SBARS_SIZEGRIP;
    // Created with an empty rectangle; OnSize works out the pane edges once the bar is given a
    // size.
    return CWnd::CreateEx(0, "msctls_statusbar32", NULL, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Width in pixels of a GBK text in the bar's font, or in the default GUI font while there is no
// window or it reports no font. NULL and empty texts give 0.
int CStatusBar::TextWidth(LPCTSTR lpszText) const
{
    if (lpszText == NULL || *lpszText == '\0')
        return 0;
    std::wstring strWide = AfxGbkToWide(lpszText);
    HDC hDC = ::GetDC(NULL);
    HFONT hFont = m_hWnd != NULL ? reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) : NULL;
    if (hFont == NULL)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    SIZE size = {};
    ::GetTextExtentPoint32W(hDC, strWide.c_str(), (int)strWide.size(), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);
    return size.cx;
}

// Call it after Create: without a window UpdateAllPanes sends nothing, and a later OnSize sends
// the edges but not the texts.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // Checked before the old panes are deleted, so a refused call leaves the bar as it was.
    if (nIDCount < 0 || (nIDCount > 0 && lpIDArray == NULL))
        return FALSE;
    delete[] m_pPanes;
    m_pPanes = NULL;
    m_nCount = 0;
    if (nIDCount == 0)
    {
        UpdateAllPanes(TRUE, TRUE);
        return TRUE;
    }
    m_pPanes = new Pane[nIDCount];
    m_nCount = nIDCount;

    BOOL bResult = TRUE;
    for (int i = 0; i < nIDCount; i++)
    {
        Pane& pane = m_pPanes[i];
        pane.nID = lpIDArray[i];
        pane.nStyle = SBPS_NORMAL;
        if (pane.nID != ID_SEPARATOR)
        {
            pane.strText = AfxLoadFrameworkString(pane.nID);
            // A string that can't be found only changes the result; the loop goes on and the pane
            // exists with width 0.
            if (pane.strText.IsEmpty())
                bResult = FALSE;
            pane.cxText = TextWidth(pane.strText);
        }
        else
        {
            // A message pane: a quarter of the screen, the first one stretches.
            pane.cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
            // Later separator panes keep their borders and their fixed width.
            if (i == 0)
                pane.nStyle |= SBPS_NOBORDERS | SBPS_STRETCH;
        }
    }
    UpdateAllPanes(TRUE, TRUE);
    return bResult;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < m_nCount; i++)
    {
        if (m_pPanes[i].nID == nIDFind)
            return i;
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_pPanes[nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == NULL)
        return;
    ::SetRectEmpty(lpRect);
    if (!IsValidIndex(nIndex) || m_hWnd == NULL)
        return;
    ::SendMessageW(m_hWnd, SB_GETRECT, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const
{
    if (IsValidIndex(nIndex))
        rString = m_pPanes[nIndex].strText;
    else
        rString.Empty();
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    CString strText;
    GetPaneText(nIndex, strText);
    return strText;
}

void CStatusBar::ShowPaneText(int nIndex)
{
    // Without a window the text stays in the pane list and nothing is sent.
    if (m_hWnd == NULL || !IsValidIndex(nIndex))
        return;
    const Pane& pane = m_pPanes[nIndex];
    // A disabled pane keeps its text but does not show it.
    std::wstring strWide = (pane.nStyle & SBPS_DISABLED) ? std::wstring() : AfxGbkToWide(pane.strText);
    // The control takes the pane index in the low byte and the drawing bits above it.
    // SBPS_DISABLED and SBPS_STRETCH mean something to this class alone and must not reach it.
    UINT nDrawStyle = pane.nStyle & (SBPS_NOBORDERS | SBPS_POPOUT);
    ::SendMessageW(m_hWnd, SB_SETTEXTW, (WPARAM)(nIndex | nDrawStyle), reinterpret_cast<LPARAM>(strWide.c_str()));
}

// Changes the text but not the pane's width, which stays as SetIndicators or SetPaneInfo left it.
// A NULL text counts as empty.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (!IsValidIndex(nIndex))
        return FALSE;
    CString strNew = lpszNewText != NULL ? lpszNewText : "";
    Pane& pane = m_pPanes[nIndex];
    if (pane.strText == strNew)
        return TRUE;
    pane.strText = strNew;
    ShowPaneText(nIndex);
    // Paints at once instead of waiting for the message loop, so a text set during a long
    // operation is seen.
    if (bUpdate && m_hWnd != NULL)
        ::UpdateWindow(m_hWnd);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (!IsValidIndex(nIndex))
    {
        nID = 0;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    nID = m_pPanes[nIndex].nID;
    nStyle = m_pPanes[nIndex].nStyle;
    cxWidth = m_pPanes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (!IsValidIndex(nIndex))
        return;
    Pane& pane = m_pPanes[nIndex];
    // Compared before the fields are overwritten, since afterwards the old values are gone.
    BOOL bRects = pane.nStyle != nStyle || pane.cxText != cxWidth;
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth < 0 ? 0 : cxWidth;
    if (bRects)
        UpdateAllPanes(TRUE, FALSE);
    // Sent even when the edges did not change, because the border and raised bits travel with the
    // text.
    ShowPaneText(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_pPanes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (!IsValidIndex(nIndex) || m_pPanes[nIndex].nStyle == nStyle)
        return;
    // Stretching is the one style bit that moves pane edges; the others need just the text sent
    // again.
    BOOL bRects = (m_pPanes[nIndex].nStyle & SBPS_STRETCH) != (nStyle & SBPS_STRETCH);
    m_pPanes[nIndex].nStyle = nStyle;
    if (bRects)
        UpdateAllPanes(TRUE, FALSE);
    ShowPaneText(nIndex);
}

// Edges go out in one message for all panes, since one pane's width shifts those to its right.
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (m_hWnd == NULL)
        return;
    if (bUpdateRects)
    {
        RECT rect;
        ::GetClientRect(m_hWnd, &rect);
        // Filled by the control: the side border, the top and bottom border, and the gap between
        // panes.
        int rgBorders[3] = {0, 0, 0};
        ::SendMessageW(m_hWnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(rgBorders));

        // What the fixed panes leave goes to the stretching ones, shared out.
        int cxExtra = (rect.right - rect.left) + rgBorders[2];
        int nStretchy = 0;
        for (int i = 0; i < m_nCount; i++)
        {
            if (m_pPanes[i].nStyle & SBPS_STRETCH)
                ++nStretchy;
            // Each pane is charged one gap although none follows the last, which is why cxExtra
            // started one gap larger than the client width.
            cxExtra -= m_pPanes[i].cxText + kPaneBorder + rgBorders[2];
        }
        // With no panes the control still gets one part, whose edge of -1 means the right end of
        // the bar.
        std::vector<int> rights((size_t)(m_nCount > 0 ? m_nCount : 1), -1);
        // Example: client width 600, side border 0, gap 2, a stretching pane of 480 and a fixed
        // one of 30. cxExtra is 602 - 488 - 38 = 76, so the edges come out at 486 + 76 = 562 and
        // 562 + 2 + 36 = 600.
        int nRight = rgBorders[0];
        for (int i = 0; i < m_nCount; i++)
        {
            nRight += m_pPanes[i].cxText + kPaneBorder;
            // When the panes need more than the client width, cxExtra is not positive and they
            // keep their own widths, running past the right end.
            if ((m_pPanes[i].nStyle & SBPS_STRETCH) && cxExtra > 0 && nStretchy > 0)
            {
                // Dividing by the stretching panes still to come loses no pixel: 100 among three
                // gives 33, 33 and 34.
                int cxAdd = cxExtra / nStretchy;
                nRight += cxAdd;
                cxExtra -= cxAdd;
                --nStretchy;
            }
            rights[(size_t)i] = nRight;
            nRight += rgBorders[2];
        }
        ::SendMessageW(m_hWnd, SB_SETPARTS, (WPARAM)(m_nCount > 0 ? m_nCount : 1),
                       reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText)
    {
        for (int i = 0; i < m_nCount; i++)
            ShowPaneText(i);
    }
}

// Works out the height and returns a fixed 32767 as the width, whatever the arguments. With a text
// height of 16, a border of 2 and a system border of 1, the height is 16 + 4 + 2 + 4 = 26.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    TEXTMETRICW tm = {};
    HDC hDC = ::GetDC(NULL);
    HFONT hFont = m_hWnd != NULL ? reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) : NULL;
    if (hFont == NULL)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    ::GetTextMetricsW(hDC, &tm);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);

    int rgBorders[3] = {0, 2, 2};
    if (m_hWnd != NULL)
        ::SendMessageW(m_hWnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(rgBorders));
    // The text and the pane edges above and below it.
    CSize size(32767, tm.tmHeight + rgBorders[1] * 2 + ::GetSystemMetrics(SM_CYBORDER) * 2 + 4);
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CStatusCmdUI state;
    // The CStatusCmdUI methods find their bar and pane through m_pOther and m_nIndex, so both must
    // be set before any handler runs.
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)m_nCount;
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        state.m_nID = m_pPanes[state.m_nIndex].nID;
        // The bar's own handlers first, then the frame's route.
        if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL))
            continue;
        // FALSE leaves a pane without a handler as it is, instead of blanking it; this matters for
        // the message pane.
        state.DoUpdate(pTarget, FALSE);
    }
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CStatusBar::OnSize(UINT, int, int)
{
    // The control must process the new size first; the stretching panes are then shared out over
    // the new client width.
    Default();
    UpdateAllPanes(TRUE, FALSE);
}

// Stores the text in the pane list instead of letting the control take it, so GetPaneText and
// WM_GETTEXT agree with what is shown.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0)
        return FALSE;
    LPCWSTR lpszText = reinterpret_cast<LPCWSTR>(lParam);
    std::string strText = lpszText != NULL ? AfxWideToGbk(lpszText) : std::string();
    return SetPaneText(nIndex, strText.c_str());
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    LPWSTR lpszDest = reinterpret_cast<LPWSTR>(lParam);
    int nMax = (int)wParam;
    if (lpszDest == NULL || nMax <= 0)
        return 0;
    int nIndex = CommandToIndex(ID_SEPARATOR);
    std::wstring strText = nIndex >= 0 ? AfxGbkToWide(m_pPanes[nIndex].strText) : std::wstring();
    // wParam counts the terminating null, so one place is kept for it: 10 characters into a buffer
    // of 5 copy 4, and 4 is returned.
    int nCopy = (int)strText.size() < nMax - 1 ? (int)strText.size() : nMax - 1;
    strText.copy(lpszDest, (size_t)nCopy);
    lpszDest[nCopy] = L'\0';
    return nCopy;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    // Counted after conversion, to match what OnGetText copies: two Chinese characters take 4
    // bytes in GBK but give 2 here.
    return nIndex >= 0 ? (LRESULT)AfxGbkToWide(m_pPanes[nIndex].strText).size() : 0;
}
