// The main frame's caption and the per-view menu that goes with it, the
// full-screen mode, the saved window placement and the two bar commands.
#include "Coordinator.h"

#include "LangIds.h"
#include "Menu.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "Portvale.h"
#include "QuovexDoc.h"
#include "ShellSettings.h"
#include "ZorvanicMgr.h"

namespace
{
// The full-screen flag and the last caption set, one for the program.
BOOL s_bFullScreen = FALSE;
// Compared by UpdateCaption, so the title bar is not redrawn when the text is unchanged.
CString s_strLastCaption;
// The window size that lets the page cover the screen.
CSize s_sizeFullScreen(0, 0);

const int FULL_SCREEN_MAX_WIDTH = 1280;
const int FULL_SCREEN_MAX_HEIGHT = 1024;
const int FULL_SCREEN_TRACK_WIDTH = 1240;
const int FULL_SCREEN_TRACK_HEIGHT = 1024;
const int TOOLS_MENU_POSITION = 6;
} // namespace

BOOL CCoordinator::IsFullScreen()
{
    return s_bFullScreen;
}

const CString& CCoordinator::GetLastCaption()
{
    return s_strLastCaption;
}

// Text for the pane part of the caption. View type 1 and the multi-chart page are decided by
// nViewType, a chart by the pane's own type; other views give an empty string.
CString CCoordinator::GetPaneCaptionText(int nViewType, CPane* pPane)
{
    CString strText;
    if (nViewType == 1)
    {
        // The cast gives NULL for a null pane or one without this interface; the labels then stand
        // without group names.
        IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane);
        strText = "商品:";
        if (pQuote != NULL)
            strText += pQuote->GetGoodsGroupName();
        strText += "; 抬头:";
        if (pQuote != NULL)
            strText += pQuote->GetTitleGroupName();
    }
    else if (nViewType == PAGE_KIND_MULTICHART)
        strText = "分时走势";
    else if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_CHART)
    {
        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
        if (pChart != NULL)
            strText = pChart->GetPaneTitle();
    }
    return strText;
}

// Builds title, optional server name, document title and pane text, then brings the menu in line
// with the view. It returns FALSE before changing anything when the pane has no window or there is
// no document.
BOOL CCoordinator::UpdateCaption(int nViewType, CPane* pActivePane)
{
    // 1.
    if (pActivePane == NULL || !::IsWindow(pActivePane->GetSafeHwnd()))
        return FALSE;
    // 2. and 3.
    CString strPane = GetPaneCaptionText(nViewType, pActivePane);
    CQuovexDoc* pDoc = GetQuovexDoc();
    if (pDoc == NULL)
        return FALSE;
    CString strCaption = m_strTitle;
    if (m_bShowServer == 1)
    {
        CString strServer;
        strServer.Format("-服务器:%s ", GpPortvale != NULL ? (LPCTSTR)GpPortvale->m_strServerName : "");
        strCaption += strServer;
    }
    strCaption += " - ";
    strCaption += pDoc->GetTitle();
    strCaption += " - ";
    strCaption += strPane;
    // 4.
    if (strCaption != s_strLastCaption)
    {
        SetWindowText(strCaption);
        s_strLastCaption = strCaption;
    }
    // 5. The per-view menu follows the view type and the pane area.
    BYTE byArea = (BYTE)GetActivePaneArea();
    // A change of either value needs another menu. Both are stored before the switch, so the next
    // call with the same view and area does not come in here again.
    if (nViewType != m_nLastViewType || byArea != m_byLastPaneArea)
    {
        m_nLastViewType = nViewType;
        m_byLastPaneArea = byArea;
        SetCapture();
        SwitchViewMenu(nViewType);
        ReleaseCapture();
        m_bViewMenuSwitched = 1;
    }
    else if (nViewType == 0 && m_nLastViewType == 0 && m_bViewMenuSwitched)
    {
        SetCapture();
        SwitchViewMenu(0);
        ReleaseCapture();
        m_bViewMenuSwitched = 0;
    }
    return TRUE;
}

// ---- Full screen ----------------------------------------------------------------------------

void CCoordinator::OnFullScreen()
{
    ToggleFullScreen();
}

// Enlarges the whole frame until the page inside it covers the screen, pushing caption, bars and
// borders outside; the second call puts the old rectangle back.
void CCoordinator::ToggleFullScreen()
{
    if (!s_bFullScreen)
    {
        // Set before SetWindowPos, because resizing makes Windows ask for the size limits and
        // ApplyFullScreenLimits does nothing while the flag is FALSE.
        s_bFullScreen = TRUE;
        // Taken before the resize; it is the rectangle that leaving full screen restores.
        GetWindowRect(&m_rcNormal);
        CSize sizeScreen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        CRect rcPage(0, 0, 0, 0);
        if (m_Page.GetSafeHwnd() != NULL)
        {
            m_Page.GetClientRect(&rcPage);
            m_Page.ClientToScreen(&rcPage);
        }
        CRect rcWindow = m_rcNormal;
        // What the frame needs around the page is added to the screen size. A window 1000 wide
        // with a page of 980 on a 1920 screen becomes 1000 + 1920 - 980 = 1940. This too must be
        // set before SetWindowPos, since the limits are computed from it.
        s_sizeFullScreen = CSize(rcWindow.Width() + sizeScreen.cx - rcPage.Width(),
                                 rcWindow.Height() + sizeScreen.cy - rcPage.Height());
        // Moves the page's corner to the screen's origin: with the window at 100 and the page at
        // 110, the window goes to -10.
        SetWindowPos(NULL, rcWindow.left - rcPage.left, rcWindow.top - rcPage.top, s_sizeFullScreen.cx,
                     s_sizeFullScreen.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    else
    {
        s_bFullScreen = FALSE;
        SetWindowPos(&wndTop, m_rcNormal.left, m_rcNormal.top, m_rcNormal.Width(), m_rcNormal.Height(), SWP_SHOWWINDOW);
    }
}

// Windows by default limits a window to about the screen's size, which would cut off the enlarged
// frame. Outside full screen the limits in lpMMI stay as they came.
void CCoordinator::ApplyFullScreenLimits(MINMAXINFO* lpMMI)
{
    if (!s_bFullScreen || lpMMI == NULL)
        return;
    // The fixed limits, never smaller than the window that lets the page cover the screen.
    lpMMI->ptMaxSize.x = std::max((LONG)FULL_SCREEN_MAX_WIDTH, (LONG)s_sizeFullScreen.cx);
    // With a full-screen height of 1100 the limit is 1100; with 900 it stays 1024.
    lpMMI->ptMaxSize.y = std::max((LONG)FULL_SCREEN_MAX_HEIGHT, (LONG)s_sizeFullScreen.cy);
    lpMMI->ptMaxTrackSize.x = std::max((LONG)FULL_SCREEN_TRACK_WIDTH, (LONG)s_sizeFullScreen.cx);
    lpMMI->ptMaxTrackSize.y = std::max((LONG)FULL_SCREEN_TRACK_HEIGHT, (LONG)s_sizeFullScreen.cy);
}

// ---- Window placement -----------------------------------------------------------------------

void CCoordinator::RestoreWindowPosition()
{
    // 1.
    if (Gf_ReadUserInt("WindowPos", "FullScreen", 0) != 0)
    {
        // A toggle would leave full screen if it were already on. The saved rectangle is not
        // applied on this path.
        if (!s_bFullScreen)
            ToggleFullScreen();
        return;
    }
    // 2.
    CRect rect;
    // Without saved values the window has the maximized size, shifted by 4 pixels: for a width of
    // 1928, left is -4 and right 1924, which is again 1928.
    rect.left = Gf_ReadUserInt("WindowPos", "Left", -4);
    rect.top = Gf_ReadUserInt("WindowPos", "Top", -4);
    rect.bottom = Gf_ReadUserInt("WindowPos", "Bottom", ::GetSystemMetrics(SM_CYMAXIMIZED) - 4);
    rect.right = Gf_ReadUserInt("WindowPos", "Right", ::GetSystemMetrics(SM_CXMAXIMIZED) - 4);
    // 3. A locked frame has no caption, sizing border or boxes.
    if (Gf_ReadUserIntBack("LockWindow", "Lock", 0) != 0)
        ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
    // 4.
    MoveWindow(&rect, TRUE);
}

// Writes nothing once the window is gone, so the values saved earlier survive. In full screen the
// rectangle is the enlarged one, but RestoreWindowPosition looks at FullScreen first and then
// ignores it.
void CCoordinator::SaveWindowPosition()
{
    if (GetSafeHwnd() == NULL)
        return;
    CRect rect;
    GetWindowRect(&rect);
    Gf_WriteUserInt("WindowPos", "Left", rect.left);
    Gf_WriteUserInt("WindowPos", "Top", rect.top);
    Gf_WriteUserInt("WindowPos", "Bottom", rect.bottom);
    Gf_WriteUserInt("WindowPos", "Right", rect.right);
    Gf_WriteUserInt("WindowPos", "FullScreen", s_bFullScreen ? 1 : 0);
    Gf_WriteUserInt("WindowPos", "IsIcon", IsIconic() ? 1 : 0);
}

// ---- Stock bar and status bar ---------------------------------------------------------------

namespace
{
BOOL HasToolsPopup(CWnd* pFrame)
{
    // The tools popup (the one with the status bar item) at position 6 or after
    // it: the news menus went in before it (the third news menu, when its file
    // has one, pushes it one further).
    CMenu* pBar = pFrame->GetMenu();
    HMENU hBar = pBar != NULL ? pBar->GetSafeHmenu() : NULL;
    if (hBar == NULL)
        return FALSE;
    const int nCount = ::GetMenuItemCount(hBar);
    for (int i = TOOLS_MENU_POSITION; i < nCount; i++)
    {
        HMENU hSub = ::GetSubMenu(hBar, i);
        // GetMenuState gives -1 when the popup has no such item. GetSubMenu gives NULL for an
        // entry that opens no popup.
        if (hSub != NULL && ::GetMenuState(hSub, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) != (UINT)-1)
            return TRUE;
    }
    return FALSE;
}
} // namespace

void CCoordinator::OnStockBar()
{
    m_bStockBar = m_bStockBar ? 0 : 1;
    if (!HasToolsPopup(this) || m_pToolBarMgr == NULL)
        return;
    m_pToolBarMgr->ShowStockBar(m_pToolBarMgr->IsStockBarVisible() ? FALSE : TRUE);
    // Lets the other parts of the frame take up or give back the bar's room.
    RecalcLayout();
    if (m_bStockBar)
        RefreshIndexQuotes();
}

void CCoordinator::OnStatusBar()
{
    // Tested before the flag is flipped, so without the tools popup neither the flag nor the saved
    // setting changes.
    if (!HasToolsPopup(this))
        return;
    m_bStatusBar = m_bStatusBar ? 0 : 1;
    SyncStatusBar();
    Gf_WriteUserInt("InterfaceBool", "StatusBar", m_bStatusBar);
}

void CCoordinator::SyncStatusBar()
{
    if (!HasToolsPopup(this))
        return;
    // Not tested for NULL because HasToolsPopup has just found a popup in this same menu.
    CMenu* pBar = GetMenu();
    pBar->CheckMenuItem(ID_VIEW_STATUS_BAR, MF_BYCOMMAND | (m_bStatusBar ? MF_CHECKED : MF_UNCHECKED));
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->ShowStatusBar(m_bStatusBar);
}
