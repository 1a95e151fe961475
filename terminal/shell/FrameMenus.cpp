// The main frame's news menus, the per-view menu that takes the per-view item of
// the menu bar, the board entries of the quote menu and the states set whenever a popup
// of the frame opens.
#include "Coordinator.h"

#include "CmdUI.h"
#include "CreateDynamicMenu.h"
#include "GlobalObjects.h"
#include "GraphDataMgr.h"
#include "GroupManager.h"
#include "LangIds.h"
#include "Menu.h"
#include "Pane.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "GraphDisplaySwitch.h"
#include "JxHollivar.h"
#include "RecentFileList.h"
#include "ShellSettings.h"
#include "StdioFile.h"
#include "UserDir.h"
#include "AppMode.h"

namespace
{
const int NEWS_FIRST_COMMAND = 19999;
// The commands 19999 to 20114 open a news pane: no item may lie beyond them.
const int NEWS_MAX_ITEMS = 116;
const UINT ID_RECENT_FILE_FIRST = 57616;
const UINT ID_NEW_FILE = 57600;
const UINT ID_STATUS_BAR = 59393;
const UINT ID_GRAPH_DISPLAY_SWITCH = 33506;

// The per-view menu, one for the program: the loaded menu, its submenu 0 (the
// one in the menu bar), whether the news or quote popups were placed in it and
// the view type it was loaded for.
struct ViewMenuState
{
    CMenu menu;
    HMENU hSub = NULL;
    BOOL bNews = FALSE;
    BOOL bQuote = FALSE;
    int nViewType = -1;
};
ViewMenuState s_view;

// Takes the borrowed news or quote popups out of the per-view menu, so their owners keep them.
void RemoveBorrowedPopups()
{
    if (s_view.hSub == NULL || !::IsMenu(s_view.hSub))
        return;
    if (s_view.bNews)
    {
        ::RemoveMenu(s_view.hSub, 2, MF_BYPOSITION);
        ::RemoveMenu(s_view.hSub, 0, MF_BYPOSITION);
    }
    else if (s_view.bQuote)
        ::RemoveMenu(s_view.hSub, 0, MF_BYPOSITION);
}

// The language index of the menus: [login] QuovexLang of the user's file, or
// of the system file when the user's does not exist.
int MenuLanguageIndex()
{
    CQuovexApp* pApp = dynamic_cast<CQuovexApp*>(AfxGetApp());
    return pApp != NULL ? pApp->m_nLangIndex : 0;
}

CString NewsMenuFileName()
{
    int nLanguage = MenuLanguageIndex();
    if (nLanguage == 1)
        return "NewsTwMenu.txt";
    if (nLanguage == 2)
        return "NewsEnMenu.txt";
    return "NewsMenu.txt";
}

CString LoadText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}

// The text between the first '{' and the next '}' (to the end without one).
CString HeaderTitle(const CString& strLine)
{
    int nOpen = strLine.Find('{');
    if (nOpen < 0)
        return CString();
    int nClose = strLine.Find('}', nOpen + 1);
    return nClose < 0 ? strLine.Mid(nOpen + 1) : strLine.Mid(nOpen + 1, nClose - nOpen - 1);
}

BOOL MenuHasCommand(CMenu* pMenu, UINT nId)
{
    for (int i = 0; i < (int)pMenu->GetMenuItemCount(); i++)
        if (pMenu->GetMenuItemID(i) == nId)
            return TRUE;
    return FALSE;
}

// Removes (without destroying) every item of hMenu, at any depth, that opens hPopup.
void RemovePopupFrom(HMENU hMenu, HMENU hPopup)
{
    if (hMenu == NULL || hPopup == NULL || !::IsMenu(hMenu))
        return;
    for (int i = ::GetMenuItemCount(hMenu) - 1; i >= 0; i--)
    {
        HMENU hSub = ::GetSubMenu(hMenu, i);
        if (hSub == NULL)
            continue;
        if (hSub == hPopup)
            ::RemoveMenu(hMenu, (UINT)i, MF_BYPOSITION);
        else
            RemovePopupFrom(hSub, hPopup);
    }
}
} // namespace

// ---- Building again ------------------------------------------------------------------------

void CCoordinator::EmptyPopupForRebuild(CMenu* pMenu)
{
    if (pMenu == NULL || pMenu->GetSafeHmenu() == NULL)
        return;
    HMENU hPopup = pMenu->GetSafeHmenu();
    // Out of the per-view menu where it is lent (its partner news popup goes too).
    if (s_view.hSub != NULL && ::IsMenu(s_view.hSub))
    {
        if (s_view.bNews && (::GetSubMenu(s_view.hSub, 0) == hPopup || ::GetSubMenu(s_view.hSub, 2) == hPopup))
        {
            ::RemoveMenu(s_view.hSub, 2, MF_BYPOSITION);
            ::RemoveMenu(s_view.hSub, 0, MF_BYPOSITION);
            s_view.bNews = FALSE;
        }
        else if (s_view.bQuote && ::GetSubMenu(s_view.hSub, 0) == hPopup)
        {
            ::RemoveMenu(s_view.hSub, 0, MF_BYPOSITION);
            s_view.bQuote = FALSE;
        }
    }
    // Out of the menu bar (a bar loaded anew does not hold it), then emptied: the
    // same popup is filled again, so an old bar that still holds it can give it back.
    CMenu* pBar = GetMenu();
    if (pBar != NULL)
        RemovePopupFrom(pBar->GetSafeHmenu(), hPopup);
    while (::GetMenuItemCount(hPopup) > 0)
        ::DeleteMenu(hPopup, 0, MF_BYPOSITION);
}

// ---- News menus -----------------------------------------------------------------------------

BOOL CCoordinator::BuildNewsMenus()
{
    // 1. Numbering and the three popups.
    m_nNextNewsCmd = NEWS_FIRST_COMMAND;
    m_nNewsCmdCount = 0;
    m_strNewsMenuTitle1.Empty();
    m_strNewsMenuTitle2.Empty();
    for (int j = 0; j < 3; j++)
    {
        EmptyPopupForRebuild(m_pNewsMenu[j]);
        if (m_pNewsMenu[j] == NULL)
            m_pNewsMenu[j] = new CMenu;
        if (m_pNewsMenu[j]->GetSafeHmenu() == NULL)
            m_pNewsMenu[j]->CreatePopupMenu();
    }
    // 2. The file of the language.
    CStdioFile file;
    if (!file.Open(Gf_GetUserFilePath("Data\\News\\Config\\" + NewsMenuFileName()), CFile::modeRead | CFile::typeText))
        return FALSE;
    static const BYTE s_byNoRights[8] = {0};
    const BYTE* pbyRights = GpPortvale != NULL ? GpPortvale->m_NewsSourceRight : s_byNoRights;

    // 3. Three sections, each opened by a header line.
    int nMenu = 0;
    int nHeaders = 0;
    BOOL bThirdUsed = FALSE;
    CString strTitle3;
    CCreateDynamicMenu* pMaker =
        new CCreateDynamicMenu(m_pNewsMenu[0], pbyRights, (WORD)(m_nNextNewsCmd + m_nNewsCmdCount));
    CString strLine;
    while (file.ReadString(strLine))
    {
        if (strLine.Find('{') >= 0)
        {
            CString strTitle = HeaderTitle(strLine);
            if (nMenu == 0 && nHeaders == 0)
            {
                m_strNewsMenuTitle1 = strTitle;
                nHeaders = 1;
                continue;
            }
            if (nMenu == 2)
                continue; // a header inside the third section means nothing
            if (nMenu == 0)
                m_strNewsMenuTitle2 = strTitle;
            else
                strTitle3 = strTitle;
            RemoveEmptySubmenus(m_pNewsMenu[nMenu]);
            delete pMaker;
            nMenu++;
            pMaker = new CCreateDynamicMenu(m_pNewsMenu[nMenu], pbyRights, (WORD)(m_nNextNewsCmd + m_nNewsCmdCount));
            continue;
        }
        // The news commands end at 20114: later items are left out.
        if (m_nNewsCmdCount >= NEWS_MAX_ITEMS)
            continue;
        char szCaption[NEWS_TEXT_SIZE] = "";
        char szQuery[NEWS_TEXT_SIZE] = "";
        if (pMaker->CreateNewsMenu(strLine, szCaption, szQuery))
        {
            m_aNewsCmdText[m_nNewsCmdCount] = szCaption;
            m_aNewsCmdQuery[m_nNewsCmdCount] = szQuery;
            m_nNewsCmdCount++;
            if (nMenu == 2)
                bThirdUsed = TRUE;
        }
    }
    delete pMaker;
    file.Close();
    RemoveEmptySubmenus(m_pNewsMenu[nMenu]);

    // 4. The news queries of the news pane's menu under menu 0, the self-study item under menu 1.
    CMenu menuNews;
    if (menuNews.LoadMenu(IDR_VIEW_NEWS))
    {
        CMenu* pPane = menuNews.GetSubMenu(0);
        HMENU hQueries = pPane != NULL ? ::GetSubMenu(pPane->GetSafeHmenu(), 2) : NULL;
        if (hQueries != NULL)
        {
            CString strText;
            pPane->GetMenuString(2, strText, MF_BYPOSITION);
            pPane->RemoveMenu(2, MF_BYPOSITION);
            m_pNewsMenu[0]->AppendMenu(MF_SEPARATOR);
            m_pNewsMenu[0]->AppendMenu(MF_POPUP, (UINT_PTR)hQueries, strText);
        }
        menuNews.DestroyMenu();
    }
    m_pNewsMenu[1]->AppendMenu(MF_SEPARATOR);
    m_pNewsMenu[1]->AppendMenu(MF_STRING, ID_FRAME_SELF_STUDY, m_szSelfStudyName);

    // 5. Into the menu bar.
    CMenu* pBar = GetMenu();
    if (pBar != NULL && pBar->GetSafeHmenu() != NULL)
    {
        pBar->InsertMenu(3, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pNewsMenu[0]->GetSafeHmenu(), m_strNewsMenuTitle1);
        pBar->InsertMenu(5, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pNewsMenu[1]->GetSafeHmenu(), m_strNewsMenuTitle2);
        if (bThirdUsed)
            pBar->InsertMenu(6, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pNewsMenu[2]->GetSafeHmenu(), strTitle3);
        DrawMenuBar();
    }
    // 6.
    return m_pNewsMenu[0]->GetSafeHmenu() != NULL && m_pNewsMenu[1]->GetSafeHmenu() != NULL;
}

// ---- The per-view menu ----------------------------------------------------------------------

UINT CCoordinator::GetViewMenuId(int nViewType)
{
    switch (nViewType)
    {
    case 0:
        return 134;
    case 1:
        return 166;
    case 100:
        return IDR_VIEW_PRICE_TABLE;
    case 104:
        return IDR_VIEW_TIME_TABLE;
    case 105:
    case 108:
        return IDR_VIEW_TICK_CHART;
    case 107:
    case 110:
    case 111:
    case 136:
    case 139:
    case 166:
        return IDR_VIEW_CHART;
    case 134:
    case 135:
        return IDR_VIEW_FIGURE_CHART;
    default:
        break;
    }
    if (nViewType >= 2 && nViewType <= 99)
        return (UINT)(nViewType + 116);
    if (nViewType >= 100)
        return IDR_VIEW_OTHER_CHART;
    return 0;
}

int CCoordinator::FindViewMenuSlot(HMENU hBar)
{
    if (hBar == NULL)
        return -1;
    const int nCount = ::GetMenuItemCount(hBar);
    for (int i = 0; i < nCount; i++)
    {
        HMENU hSub = ::GetSubMenu(hBar, i);
        if (hSub == NULL)
            continue;
        if (hSub == s_view.hSub)
            return i;
        for (int k = 0; k < ::GetMenuItemCount(hSub); k++)
            if (::GetMenuItemID(hSub, k) == ID_FRAME_VIEW_MENU_SLOT)
                return i;
    }
    return -1;
}

HMENU CCoordinator::GetViewMenu()
{
    return s_view.hSub;
}

int CCoordinator::GetViewMenuType()
{
    return s_view.nViewType;
}

BOOL CCoordinator::SwitchViewMenu(int nViewType)
{
    CMenu* pBar = GetMenu();
    UINT nMenuId = GetViewMenuId(nViewType);
    if (pBar == NULL || pBar->GetSafeHmenu() == NULL || nMenuId == 0)
        return FALSE;
    // A view type without a menu of its own leaves the per-view item as it is.
    CMenu menuNew;
    if (!menuNew.LoadMenu(nMenuId))
        return FALSE;
    HMENU hNewSub = ::GetSubMenu(menuNew.GetSafeHmenu(), 0);
    if (hNewSub == NULL)
    {
        menuNew.DestroyMenu();
        return FALSE;
    }

    // The per-view item of the bar: where the previous per-view menu stands, or
    // the placeholder the menu resource puts there. Its place depends on which
    // quote and news menus were inserted, so it is found by what it holds.
    const int nSlot = FindViewMenuSlot(pBar->GetSafeHmenu());
    if (nSlot < 0)
    {
        menuNew.DestroyMenu();
        return FALSE;
    }
    // 1. The borrowed popups come out of the previous menu whole.
    RemoveBorrowedPopups();
    // 3. (first half) The per-view item leaves the bar; its text stays for the new menu.
    CString strText;
    pBar->GetMenuString((UINT)nSlot, strText, MF_BYPOSITION);
    HMENU hOld = ::GetSubMenu(pBar->GetSafeHmenu(), nSlot);
    pBar->RemoveMenu((UINT)nSlot, MF_BYPOSITION);
    BOOL bShared = hOld == s_view.hSub || hOld == GetDynamicQuoteMenu();
    for (int j = 0; j < 3; j++)
        if (m_pNewsMenu[j] != NULL && hOld == m_pNewsMenu[j]->GetSafeHmenu())
            bShared = TRUE;
    if (hOld != NULL && !bShared)
        ::DestroyMenu(hOld);
    // 2. The previous menu goes; the new one takes its place.
    if (s_view.menu.GetSafeHmenu() != NULL)
    {
        if (::IsMenu(s_view.menu.GetSafeHmenu()))
            s_view.menu.DestroyMenu();
        else
            s_view.menu.Detach();
    }
    s_view.menu.Attach(menuNew.Detach());
    s_view.hSub = hNewSub;
    s_view.nViewType = nViewType;
    s_view.bNews = FALSE;
    s_view.bQuote = FALSE;
    // 3. Into the bar where the previous one stood.
    pBar->InsertMenu((UINT)nSlot, MF_BYPOSITION | MF_POPUP, (UINT_PTR)hNewSub, strText);

    CMenu* pSub = CMenu::FromHandle(hNewSub);
    if (nViewType == 2 && m_pNewsMenu[0] != NULL && m_pNewsMenu[1] != NULL && m_pNewsMenu[0]->GetSafeHmenu() != NULL &&
        m_pNewsMenu[1]->GetSafeHmenu() != NULL)
    {
        // 4. The news menus in items 0 and 2; the custom queries' texts in 4 to 6.
        pSub->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pNewsMenu[0]->GetSafeHmenu(), m_strNewsMenuTitle1);
        pSub->ModifyMenu(2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pNewsMenu[1]->GetSafeHmenu(), m_strNewsMenuTitle2);
        s_view.bNews = TRUE;
        for (int i = 0; i < 3; i++)
        {
            UINT nQuery = ID_FRAME_NEWS_QUERY1 + (UINT)i;
            CString strQuery;
            if (pBar->GetMenuString(nQuery, strQuery, MF_BYCOMMAND) > 0 && (int)pSub->GetMenuItemCount() > 4 + i)
            {
                UINT nId = pSub->GetMenuItemID(4 + i);
                UINT nState = pSub->GetMenuState((UINT)(4 + i), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
                pSub->ModifyMenu((UINT)(4 + i), MF_BYPOSITION | MF_STRING | nState, nId, strQuery);
            }
        }
    }
    else if ((nViewType == 0 || nViewType == 1) && GetDynamicQuoteMenu() != NULL)
    {
        // 5. The quote menu in item 0, titled as the quote pane's menu titles it.
        CString strQuote;
        CMenu menuQuote;
        if (menuQuote.LoadMenu(166))
        {
            CMenu* pQuoteSub = menuQuote.GetSubMenu(0);
            if (pQuoteSub != NULL)
                pQuoteSub->GetMenuString(0, strQuote, MF_BYPOSITION);
            menuQuote.DestroyMenu();
        }
        pSub->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)GetDynamicQuoteMenu(), strQuote);
        s_view.bQuote = TRUE;
    }
    // 6.
    DrawMenuBar();
    return TRUE;
}

void CCoordinator::ReleaseSharedMenus()
{
    CMenu* pBar = GetMenu();
    HMENU hBar = pBar != NULL ? pBar->GetSafeHmenu() : NULL;
    // The borrowed popups leave the per-view menu and the bar, so their owners keep them.
    RemoveBorrowedPopups();
    s_view.bNews = s_view.bQuote = FALSE;
    if (hBar != NULL)
    {
        RemovePopupFrom(hBar, s_view.hSub);
        RemovePopupFrom(hBar, GetDynamicQuoteMenu());
        for (int j = 0; j < 3; j++)
            if (m_pNewsMenu[j] != NULL)
                RemovePopupFrom(hBar, m_pNewsMenu[j]->GetSafeHmenu());
    }
    if (s_view.menu.GetSafeHmenu() != NULL)
    {
        if (::IsMenu(s_view.menu.GetSafeHmenu()))
            s_view.menu.DestroyMenu();
        else
            s_view.menu.Detach();
    }
    s_view.hSub = NULL;
    s_view.nViewType = -1;
}

// ---- Board groups in the quote menu ---------------------------------------------------------

HMENU CCoordinator::GetBoardMenu()
{
    HMENU hQuote = GetDynamicQuoteMenu();
    if (hQuote == NULL)
        return NULL;
    CString strBoard = LoadText(IDS_MENU_BOARD);
    for (int i = 0; i < ::GetMenuItemCount(hQuote); i++)
    {
        HMENU hSub = ::GetSubMenu(hQuote, i);
        CString strText;
        if (hSub != NULL && CMenu::FromHandle(hQuote)->GetMenuString((UINT)i, strText, MF_BYPOSITION) >= 0 &&
            strText == strBoard)
            return hSub;
    }
    return NULL;
}

namespace
{
// The position of the entry with the text, -1 when none.
int FindBoardEntry(HMENU hBoard, LPCTSTR lpszName)
{
    CMenu* pBoard = CMenu::FromHandle(hBoard);
    for (int i = 0; i < (int)pBoard->GetMenuItemCount(); i++)
    {
        CString strText;
        pBoard->GetMenuString((UINT)i, strText, MF_BYPOSITION);
        if (pBoard->GetMenuItemID(i) != 0 && strText == lpszName)
            return i;
    }
    return -1;
}
} // namespace

void CCoordinator::AddBoardMenuEntry(LPCTSTR lpszName)
{
    HMENU hBoard = GetBoardMenu();
    if (hBoard == NULL || lpszName == NULL || *lpszName == '\0')
        return;
    // The id after the last entry's; the range's first for the first entry.
    UINT nId = ID_MENU_BOARD_FIRST;
    int nCount = ::GetMenuItemCount(hBoard);
    for (int i = nCount - 1; i >= 0; i--)
    {
        UINT nLast = ::GetMenuItemID(hBoard, i);
        if (nLast >= ID_MENU_BOARD_FIRST && nLast <= ID_MENU_BOARD_LAST)
        {
            nId = nLast + 1;
            break;
        }
    }
    // The range is full: nothing more can be listed.
    if (nId > ID_MENU_BOARD_LAST)
        return;
    CMenu::FromHandle(hBoard)->AppendMenu(MF_STRING, nId, lpszName);
}

void CCoordinator::RemoveBoardMenuEntry(LPCTSTR lpszName)
{
    HMENU hBoard = GetBoardMenu();
    if (hBoard == NULL || lpszName == NULL)
        return;
    int nPos = FindBoardEntry(hBoard, lpszName);
    if (nPos >= 0)
        ::DeleteMenu(hBoard, (UINT)nPos, MF_BYPOSITION);
}

void CCoordinator::RenameBoardMenuEntry(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    HMENU hBoard = GetBoardMenu();
    if (hBoard == NULL || lpszOldName == NULL || lpszNewName == NULL)
        return;
    int nPos = FindBoardEntry(hBoard, lpszOldName);
    if (nPos < 0)
        return;
    UINT nId = ::GetMenuItemID(hBoard, nPos);
    CMenu::FromHandle(hBoard)->ModifyMenu((UINT)nPos, MF_BYPOSITION | MF_STRING, nId, lpszNewName);
}

void CCoordinator::OnBoardMenuEntry(UINT nId)
{
    HMENU hBoard = GetBoardMenu();
    CString strName;
    if (hBoard == NULL || CMenu::FromHandle(hBoard)->GetMenuString(nId, strName, MF_BYCOMMAND) <= 0)
        return;
    ShowGoodsGroupByName(1, strName);
}

void CCoordinator::OnNewBoard()
{
    // The group dialog keeps its board option hidden: a group made from the
    // board submenu is a board, so it is listed there at once.
    if (GpUserGoodsGroups != NULL)
        GpUserGoodsGroups->NewGroup(TRUE);
}

// ---- Popup preparation ----------------------------------------------------------------------

void CCoordinator::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (pPopupMenu == NULL || pPopupMenu->GetSafeHmenu() == NULL)
        return;
    CQuovexDoc* pDoc = GetQuovexDoc();
    // 1. The first popup: the recent pages and the page-return items.
    if (nIndex == 0)
    {
        if (m_pRecentFiles != NULL && MenuHasCommand(pPopupMenu, ID_RECENT_FILE_FIRST))
        {
            CCmdUI state;
            state.m_pMenu = pPopupMenu;
            state.m_nID = ID_RECENT_FILE_FIRST;
            state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
            for (UINT i = 0; i < state.m_nIndexMax; i++)
                if (pPopupMenu->GetMenuItemID((int)i) == ID_RECENT_FILE_FIRST)
                    state.m_nIndex = i;
            m_pRecentFiles->UpdateMenu(&state);
        }
        // The page can go back only over a snapshot the document counted.
        int nSnapshot = pDoc != NULL ? pDoc->GetSnapshotIndex() : 0;
        pPopupMenu->EnableMenuItem(ID_FRAME_PAGE_FORWARD, MF_BYCOMMAND | (nSnapshot <= 0 ? MF_GRAYED : MF_ENABLED));
        pPopupMenu->EnableMenuItem(ID_FRAME_PAGE_BACK, MF_BYCOMMAND | (nSnapshot != 0 ? MF_ENABLED : MF_GRAYED));
    }
    // 2. Item by item.
    UINT nCount = pPopupMenu->GetMenuItemCount();
    for (UINT i = 0; i < nCount && nCount != (UINT)-1; i++)
    {
        UINT nId = pPopupMenu->GetMenuItemID((int)i);
        if (nId == ID_FRAME_FULL_SCREEN)
        {
            int nGray = Gf_ReadUserIntBack("Enabled", "FullScreenMenuGray", 1);
            UINT nState = pPopupMenu->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED;
            if (IsFullScreen())
                pPopupMenu->ModifyMenu(i, MF_BYPOSITION | MF_STRING | nState | (nGray == 0 ? MF_GRAYED : 0), nId,
                                       LoadText(IDS_MENU_LEAVE_FULLSCREEN));
            else
                pPopupMenu->ModifyMenu(i, MF_BYPOSITION | MF_STRING | nState, nId, LoadText(IDS_MENU_FULLSCREEN));
            break;
        }
        if (nId == ID_FRAME_CONNECT_CMD)
        {
            BOOL bConnected = Gf_GetAppMode() == APPMODE_ONLINE && CJxHollivar::IsValidReceiver(GpHollivar) &&
                              GpHollivar->m_nConnectState != 0;
            UINT nState = pPopupMenu->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
            pPopupMenu->ModifyMenu(i, MF_BYPOSITION | MF_STRING | nState, nId,
                                   LoadText(bConnected ? IDS_FRAME_CONNECTED : IDS_FRAME_NOT_CONNECTED));
        }
        else if (nId == ID_GRAPH_DISPLAY_SWITCH)
            pPopupMenu->CheckMenuItem(i, MF_BYPOSITION | (g_bGraphDisplaySwitch ? MF_CHECKED : MF_UNCHECKED));
        else if (nId == ID_FRAME_STOCK_BAR)
            pPopupMenu->CheckMenuItem(i, MF_BYPOSITION | (m_bStockBar ? MF_CHECKED : MF_UNCHECKED));
        else if (nId == ID_FRAME_LOGIN_VIDEO)
            pPopupMenu->CheckMenuItem(i, MF_BYPOSITION | (m_bLoginAVI ? MF_CHECKED : MF_UNCHECKED));
    }
    // 3. The zoom item.
    CString strZoom = m_bPaneZoomed ? "恢复窗口大小" : "放大窗口";
    if (pPopupMenu->GetMenuState(ID_FRAME_ZOOM_PANE, MF_BYCOMMAND) != (UINT)-1)
    {
        UINT nState = pPopupMenu->GetMenuState(ID_FRAME_ZOOM_PANE, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED);
        pPopupMenu->ModifyMenu(ID_FRAME_ZOOM_PANE, MF_BYCOMMAND | MF_STRING | nState, ID_FRAME_ZOOM_PANE, strZoom);
    }
    // 4. Pages of kind 9 and 11: the active pane prepares the popup too.
    int nKind = GetPageKind();
    CPane* pPane = GetActivePane();
    if ((nKind == PAGE_KIND_ORDINARY || nKind == PAGE_KIND_MULTICHART) && pPane != NULL && pPane->GetSafeHwnd() != NULL)
        pPane->SendMessage(WM_INITMENUPOPUP, (WPARAM)pPopupMenu->GetSafeHmenu(), MAKELPARAM(nIndex, bSysMenu ? 1 : 0));
    // 5. The new-file popup: its last items but one are greyed.
    nCount = pPopupMenu->GetMenuItemCount();
    if (nCount != (UINT)-1 && nCount > 0 && pPopupMenu->GetMenuItemID(0) == ID_NEW_FILE)
    {
        int nFirst = (int)nCount - 10;
        for (int i = nFirst < 0 ? 0 : nFirst; i <= (int)nCount - 2; i++)
            pPopupMenu->EnableMenuItem((UINT)i, MF_BYPOSITION | MF_GRAYED);
    }
    // 6. Link and local buffer.
    pPopupMenu->CheckMenuItem(ID_FRAME_LINK_PANES, MF_BYCOMMAND | (GetLinkWnd() ? MF_CHECKED : MF_UNCHECKED));
    pPopupMenu->CheckMenuItem(ID_FRAME_LOCAL_BUFFER, MF_BYCOMMAND | (g_bLocalBuffData ? MF_CHECKED : MF_UNCHECKED));
    // 7. The language items.
    int nLanguage = 0;
    if (::GetFileAttributesA(g_szUserIniFile) != INVALID_FILE_ATTRIBUTES)
        nLanguage = Gf_ReadIniInt(g_szUserIniFile, "login", "QuovexLang", 0);
    else
        nLanguage = Gf_ReadIniInt(g_szSysIniFile, "login", "QuovexLang", 0);
    pPopupMenu->CheckMenuItem(ID_FRAME_LANGUAGE_CHS, MF_BYCOMMAND | (nLanguage == 0 ? MF_CHECKED : MF_UNCHECKED));
    pPopupMenu->CheckMenuItem(ID_FRAME_LANGUAGE_CHT, MF_BYCOMMAND | (nLanguage == 1 ? MF_CHECKED : MF_UNCHECKED));
    pPopupMenu->CheckMenuItem(ID_FRAME_LANGUAGE_ENU, MF_BYCOMMAND | (nLanguage == 2 ? MF_CHECKED : MF_UNCHECKED));
}
