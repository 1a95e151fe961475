// The main frame's tool, link and settings commands: recent pages, the trading
// and companion programs, web links, the server notice, the history download,
// the settings dialogs the frame only opens, the language switch, the pane
// commands of the menu, the K-line toolbar's menu, the index ticker's rebuild
// and the drag of a pane's floating window.
#include "Coordinator.h"
#include "AppMode.h"
#include "CmdUI.h"
#include "AboutDlg.h"
#include "DlgShowNotice.h"
#include "EmptyPane.h"
#include "File.h"
#include "FileException.h"
#include "FrameIds.h"
#include "FrameToolServices.h"
#include "GlobalObjects.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GraphData.h"
#include "Grendavik.h"
#include "GroupDlgs.h"
#include "GoodsPriceManager.h"
#include "Launcher.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "OptionsDlgs.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "PasswordStore.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "RecentFileList.h"
#include "ShellIds.h"
#include "ShellSettings.h"
#include "TabBar.h"
#include "ToolsIds.h"
#include "UserAdminDlgs.h"
#include "UserDir.h"
#include "ZorvanicMgr.h"

#include <stdint.h>

namespace
{
void ShowHtmlDialog(CWnd* pParent, LPCTSTR lpszFile)
{
    CHtmlDialogBox box(lpszFile, FALSE, pParent);
    box.DoModal();
}
} // namespace

// The first five hooks start as NULL and do nothing until they are set, so the commands test them
// before a call. The HTML dialog has a default, which is modal: the command returns when the box
// is closed.
FRAME_TOOL_SERVICES g_FrameToolServices = {NULL, NULL, NULL, NULL, NULL, ShowHtmlDialog};

namespace
{
const int MAX_SETTING_PATH = 260;
const int FIRST_WEB_LINK = 1;
const int LAST_WEB_LINK = 3;
const int TOLBIX_LINK = 4;
const int WARNEL_LINK = 5;

// Every pane of the page, child by child.
template <class Fn>
void ForEachPane(CPage& page, Fn fn)
{
    // Without a page window nothing is visited, and the commands built on this do nothing.
    if (page.GetSafeHwnd() == NULL)
        return;
    for (int i = 0; i < page.GetSplitterCount(); i++)
        for (int j = 0; j < page.GetPaneCount(i); j++)
        {
            // fn must not add or remove panes: the indexes simply run on, so after a removal the
            // pane that moved up would be skipped.
            CPane* pPane = page.GetPaneAt(i, j);
            if (pPane != NULL)
                fn(pPane);
        }
}
} // namespace

// ---- Recent page files ----------------------------------------------------------------------

void CCoordinator::OnRecentFile(UINT nID)
{
    // The first command of the range gives index 0. As an int, an id below the range turns
    // negative and is refused by the test below.
    int nIndex = (int)(nID - ID_FILE_MRU_FILE1);
    CQuovexDoc* pDoc = GetQuovexDoc();
    if (m_pRecentFiles == NULL || pDoc == NULL || nIndex < 0 || nIndex >= m_pRecentFiles->GetSize())
        return;
    CString strPath = (*m_pRecentFiles)[nIndex];
    // The list has a fixed number of places, and the unused ones hold empty paths.
    if (strPath.IsEmpty())
        return;
    pDoc->m_bKeepPageFile = 0;
    pDoc->OpenPage(strPath);
    ShowAnalysisBar(FALSE);
}

void CCoordinator::OnUpdateRecentFile(CCmdUI* pCmdUI)
{
    // UpdateMenu puts the file names in the place of the menu's placeholder item; without a list
    // the placeholder is greyed.
    if (m_pRecentFiles == NULL)
        pCmdUI->Enable(FALSE);
    else
        m_pRecentFiles->UpdateMenu(pCmdUI);
}

// ---- Page back steps ------------------------------------------------------------------------
// The shell never raises the snapshot numbers, so both commands stay disabled.

void CCoordinator::OnPageBack()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    // Index 0 means there is no step back. OnUpdatePageBack greys the command by the same test, so
    // the two must change together.
    if (pDoc == NULL || pDoc->GetSnapshotIndex() == 0)
        return;
    pDoc->SaveSnapshotPage2();
    pDoc->RestoreSnapshotPage();
}

void CCoordinator::OnUpdatePageBack(CCmdUI* pCmdUI)
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    pCmdUI->Enable(pDoc != NULL && pDoc->GetSnapshotIndex() != 0);
}

void CCoordinator::OnPageForward()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    // Unlike the back command, this one also refuses a negative index, and its update handler
    // agrees.
    if (pDoc == NULL || pDoc->GetSnapshotIndex() <= 0)
        return;
    pDoc->SaveSnapshotPage("");
    pDoc->OpenLastTempPage();
}

void CCoordinator::OnUpdatePageForward(CCmdUI* pCmdUI)
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    pCmdUI->Enable(pDoc != NULL && pDoc->GetSnapshotIndex() > 0);
}

// ---- Trading program ------------------------------------------------------------------------

void CCoordinator::OnTradingProgram()
{
    // Read longer than a path may be, so that a too long one is told, not cut.
    CString strPath = Gf_ReadUserString("ExchangSystem", "FileName", "", 4 * MAX_SETTING_PATH);
    // The program is not started after the settings dialog closes; the user gives the command
    // again.
    if (strPath.IsEmpty())
    {
        AfxMessageBox("你还没有设置交易系统!请设置你要运行的交易系统!");
        OnTradingSetting();
        return;
    }
    // A path of 260 characters is still started and one of 261 is refused; the read above lets up
    // to 1040 through, so the excess shows here.
    if (strPath.GetLength() > MAX_SETTING_PATH)
    {
        AfxMessageBox("路径太长!");
        return;
    }
    AfxShellExecute(m_hWnd, "open", strPath, NULL, NULL, SW_SHOWNORMAL);
}

void CCoordinator::OnTradingSetting()
{
    // The entry stored on OK is the one OnTradingProgram reads; Cancel leaves the old path in
    // place.
    CExchangeSystemDlg dlg(this);
    if (dlg.DoModal() == IDOK)
        Gf_WriteUserString("ExchangSystem", "FileName", dlg.m_strFileName);
}

void CCoordinator::OnSelfStudy()
{
    ShowServerDocuments();
}

// ---- Server notice --------------------------------------------------------------------------

void CCoordinator::OnServerNotice()
{
    CString strText;
    CFile file;
    if (!file.Open(Gf_GetUserFilePath("Data\\System\\NetNotice.txt"), CFile::modeRead | CFile::shareDenyNone))
    {
        AfxMessageBox("没有找到通知文件");
        return;
    }
    // The MFC macros delete the caught exception themselves, so e is not deleted here. An empty
    // file is no error: it skips the read and the dialog opens without text.
    TRY
    {
        DWORD dwLength = file.GetLength();
        if (dwLength > 0)
        {
            char* pBuffer = strText.GetBuffer((int)dwLength);
            UINT nRead = file.Read(pBuffer, dwLength);
            // The count really read sets the string's length, so a short read leaves no unfilled
            // characters at the end.
            strText.ReleaseBuffer((int)nRead);
        }
        file.Close();
    }
    CATCH(CFileException, e)
    {
        AfxMessageBox("没有找到通知文件");
        return;
    }
    END_CATCH
    CDlgShowNotice dlg(this);
    dlg.SetIniFile(g_szUserIniFile);
    dlg.m_strNotice = strText;
    dlg.DoModal();
}

// ---- History download -----------------------------------------------------------------------

namespace
{
// Records one download takes of a goods and period at most.
const int HISTORY_DOWNLOAD_LIMIT = 20000;

// The download dialog's goods lists and history request: the exchanges and
// goods of the master tables, the goods group of the page's quote list (the
// active pane first), and the history cache's request into the bar files.
class CFrameHistorySource : public IGrendavikSource
{
public:
    // The frame is borrowed and must outlive the source, which OnHistoryDownload keeps on its
    // stack while the dialog runs.
    explicit CFrameHistorySource(CCoordinator* pFrame) : m_pFrame(pFrame) {}

    void GetExchanges(std::vector<BYTE>& arCodes, std::vector<CString>& arNames) override
    {
        CExchangeItem* pItems = NULL;
        const int nCount = GpExchangeManager != NULL ? GpExchangeManager->GetExchanges(&pItems) : 0;
        for (int i = 0; i < nCount && pItems != NULL; i++)
        {
            // An exchange without goods is left out of the dialog. Finding that out walks the
            // whole goods table once for each exchange.
            std::vector<WORD> arGoods;
            GetExchangeGoods(pItems[i].m_byCode, arGoods);
            if (arGoods.empty())
                continue;
            // The name may fill its field without a terminator. The zeroed buffer supplies one, as
            // long as the field is no longer than 10 bytes.
            char szName[11] = {};
            memcpy(szName, pItems[i].m_szName, sizeof(pItems[i].m_szName));
            // Code and name are added together, because the caller matches the two lists by index.
            arCodes.push_back(pItems[i].m_byCode);
            arNames.push_back(CString(szName));
        }
    }

    void GetExchangeGoods(BYTE byExchange, std::vector<WORD>& arGoods) override
    {
        const CGoodsMainInfo* pRecords = GpGoodsManager != NULL ? GpGoodsManager->GetRecords() : NULL;
        const int nCount = GpGoodsManager != NULL ? GpGoodsManager->GetCount() : 0;
        for (int i = 0; i < nCount && pRecords != NULL; i++)
        {
            const WORD wGoodsId = pRecords[i].m_wGoodsId;
            // 0xFFFF stands for no goods, so such a record is passed over before its exchange is
            // looked up.
            if (wGoodsId != 0xFFFF && GpGoodsManager->GetExchangeCode(wGoodsId) == byExchange)
                arGoods.push_back(wGoodsId);
        }
    }

    CString GetGroupName() override
    {
        IQuotePaneOperations* pList = FindQuoteList();
        return pList != NULL ? pList->GetGoodsGroupName() : CString();
    }

    void GetGroupGoods(std::vector<WORD>& arGoods) override
    {
        IQuotePaneOperations* pList = FindQuoteList();
        if (pList == NULL)
            return;
        CWordArray arRows;
        pList->GetRowGoodsIds(arRows);
        // Rows without goods (0xFFFF) are dropped, so the result can be shorter than the pane's
        // list.
        for (INT_PTR i = 0; i < arRows.GetSize(); i++)
            if (arRows[i] != 0xFFFF)
                arGoods.push_back(arRows[i]);
    }

    CString GetGoodsCode(WORD wGoodsId) override
    {
        CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        if (pInfo == NULL)
            return CString();
        // GetCode gets no length, so a code and its terminator must fit into these 10 bytes.
        char szCode[10] = {};
        pInfo->GetCode(szCode);
        return CString(szCode);
    }

    int DownloadHistory(CWnd* pWnd, WORD wGoodsId, int nPeriod) override
    {
        // Away from the server the answer is the same as for a link lost during the download, and
        // no request is made.
        if (Gf_GetAppMode() != APPMODE_ONLINE)
            return GRENDAVIK_LINK_LOST;
        CGraphData download;
        const int nResult = download.DownloadHistory(pWnd, wGoodsId, nPeriod, HISTORY_DOWNLOAD_LIMIT);
        // The lost link is tested before the sign, so that it keeps its own answer whatever its
        // value is. Other negative results become a refusal, and the rest pass unchanged: 350
        // comes back as 350.
        if (nResult == HIS_DOWNLOAD_LINK_LOST)
            return GRENDAVIK_LINK_LOST;
        return nResult < 0 ? GRENDAVIK_REFUSED : nResult;
    }

private:
    CCoordinator* m_pFrame;

    IQuotePaneOperations* FindQuoteList()
    {
        if (IQuotePaneOperations* pActive = dynamic_cast<IQuotePaneOperations*>(m_pFrame->GetActivePane()))
            return pActive;
        // Without a quote list in the active pane, the first one in splitter and pane order is
        // taken. NULL means the page has none; the callers then answer with an empty name and no
        // goods.
        CPage* pPage = m_pFrame->GetPage();
        for (int i = 0; pPage != NULL && i < pPage->GetSplitterCount(); i++)
            for (int j = 0; j < pPage->GetPaneCount(i); j++)
                if (IQuotePaneOperations* pList = dynamic_cast<IQuotePaneOperations*>(pPage->GetPaneAt(i, j)))
                    return pList;
        return NULL;
    }
};
} // namespace

void CCoordinator::OnHistoryDownload()
{
    // The test of GpPortvale belongs here because the server name and the ports below are read
    // from it.
    if (Gf_GetAppMode() != APPMODE_ONLINE || GpPortvale == NULL)
    {
        AfxMessageBox("请登陆到服务器才能下载数据");
        return;
    }
    // The dialog is given the address of the source, so the source is declared first and thereby
    // destroyed after the dialog.
    CFrameHistorySource source(this);
    CGrendavik dlg(NULL);
    dlg.setDataPath(g_szUserDir);
    dlg.setHost(GpPortvale->m_strServer);
    // The order is m_nPort2, then m_nPort. Both are passed as int, so the compiler would not
    // notice a swap.
    dlg.setPorts((int)GpPortvale->m_nPort2, (int)GpPortvale->m_nPort);
    dlg.setSource(&source);
    dlg.DoModal();
}

// ---- Chart commands on the active pane ------------------------------------------------------

void CCoordinator::OnChartKeyCommand(UINT nID)
{
    CPane* pPane = GetActivePane();
    if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_CHART)
        return;
    // This command is not a key: it goes straight to the chart's interface and must be handled
    // before the id is turned into an index.
    if (nID == ID_CHART_MAIN_INDICATOR)
    {
        if (IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane))
            pChart->ToggleMainIndicator();
        return;
    }
    // The key commands must have consecutive ids in the order of this table: ID_CHART_KEY_LEFT + 2
    // gives index 2, VK_UP. An id added to the message range needs its entry here too. The 1 sent
    // with the key is its repeat count.
    static const UINT s_aKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    pPane->SendMessage(WM_KEYDOWN, s_aKeys[nID - ID_CHART_KEY_LEFT], 1);
}

// ---- Bars and settings dialogs --------------------------------------------------------------

void CCoordinator::OnShowToolbars()
{
    if (m_pTabBar != NULL)
    {
        // FALSE shows the bar at once instead of leaving it to idle time, so it is visible before
        // it is docked.
        ShowControlBar(m_pTabBar, TRUE, FALSE);
        DockControlBar(m_pTabBar, AFX_IDW_DOCKBAR_TOP);
    }
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->ShowAllToolBar(TRUE);
}

void CCoordinator::OnTransferMode()
{
    CTransferModeDlg dlg(this);
    dlg.DoModal();
}

void CCoordinator::OnPromptColors()
{
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->TransferClrSet();
}

LRESULT CCoordinator::OnFrameTransferColors(WPARAM, LPARAM)
{
    // The colours go through the frame's command route like a menu choice. As the command is sent
    // and not posted, the sender waits until it has been handled.
    SendMessage(WM_COMMAND, ID_FRAME_PROMPT_COLORS, 0);
    return 0;
}

void CCoordinator::OnProxy()
{
    CProxySetDlg dlg(this);
    dlg.DoModal();
}

void CCoordinator::OnClientServer()
{
    // The .html page is preferred and the .htm page is the fallback; with neither on disk the
    // command ends silently.
    CString strPage = Gf_GetUserFilePath("Data\\ClientServer.html");
    if (::GetFileAttributesA(strPage) == INVALID_FILE_ATTRIBUTES)
    {
        strPage = Gf_GetUserFilePath("Data\\ClientServer.htm");
        if (::GetFileAttributesA(strPage) == INVALID_FILE_ATTRIBUTES)
            return;
    }
    if (g_FrameToolServices.pfnShowHtmlDialog != NULL)
        g_FrameToolServices.pfnShowHtmlDialog(this, strPage);
}

void CCoordinator::OnNoteLogin()
{
    CString strUrl = Gf_ReadUserString("URL", "NoteLoginWebSite", "", MAX_SETTING_PATH);
    // Without a registered login dialog the address is read but nothing is shown.
    if (g_FrameToolServices.pfnRunNoteLoginDialog != NULL)
        g_FrameToolServices.pfnRunNoteLoginDialog(strUrl);
}

void CCoordinator::OnIndexCodes()
{
    CIndexCodeDlg* pDlg = new CIndexCodeDlg(this);
    pDlg->DoModal();
    delete pDlg;
}

void CCoordinator::OnTabColors()
{
    if (m_pTabBar == NULL)
        return;
    CTabColorDlg dlg(this);
    // The dialog starts from the bar's present colours, so whatever the user leaves alone goes
    // back to the bar unchanged on OK.
    dlg.SetActiveTabTextColor(m_pTabBar->GetActiveTabTextColor());
    dlg.SetTabTextColor(m_pTabBar->GetTabTextColor());
    dlg.SetTabColor(m_pTabBar->GetTabColor());
    dlg.SetTrigonColor(m_pTabBar->GetTrigonColor());
    dlg.SetActiveTrigonColor(m_pTabBar->GetActiveTrigonColor());
    if (dlg.DoModal() == IDOK)
        m_pTabBar->SetTabColor(dlg.GetActiveTabTextColor(), dlg.GetTabTextColor(), dlg.GetTabColor(),
                               dlg.GetTrigonColor(), dlg.GetActiveTrigonColor());
    // This runs after Cancel too; SetTabColor was not called then, so the bar's own colours are
    // written.
    m_pTabBar->SavePageBarColorToFile();
}

// ---- Web links and companion programs -------------------------------------------------------

void CCoordinator::OnWebLink(UINT nID)
{
    // Link numbers start at 1: the first id gives 1, and the ids three and four above it give 4
    // and 5, the two companion programs.
    int nLink = (int)(nID - ID_FRAME_WEB_LINK1) + 1;
    if (nLink >= FIRST_WEB_LINK && nLink <= LAST_WEB_LINK)
    {
        CString strKey;
        strKey.Format("Link%d", nLink);
        // The entry's name follows the link number, for example "Link2"; a missing entry opens
        // DEFAULT_WEB_SITE.
        CString strUrl = Gf_ReadUserStringBack("WebSite", strKey, DEFAULT_WEB_SITE, MAX_SETTING_PATH);
        AfxShellExecute(m_hWnd, "open", strUrl, NULL, NULL, SW_SHOWNORMAL);
        return;
    }
    // The companion programs get "user name,password" (the stored password of this computer).
    CString strPassword;
    if (!Gf_ReadStoredPassword(strPassword))
    {
        // The exception object is built just for its message, which names the missing file. It
        // lives on the stack and is not thrown, so it must not be deleted.
        CFileException error(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, PORTVALE_PASSWORD_FILE);
        error.ReportError();
        return;
    }
    CString strParameters = Gf_ReadUserString("Login", "UsrName", "") + "," + strPassword;
    CString strProgram;
    if (nLink == TOLBIX_LINK)
        strProgram = Gf_ReadUserStringBack("ExchangSystem", "TOLBIX", "tolbix.exe");
    else if (nLink == WARNEL_LINK)
        strProgram = Gf_ReadUserStringBack("ExchangSystem", "WARNEL", "warnel.exe");
    // Links 6 to 11 name no program: the start fails without a word.
    AfxShellExecute(m_hWnd, "open", strProgram, strParameters, NULL, SW_SHOWNORMAL);
    strPassword.Empty();
    strParameters.Empty();
}

// ---- Pane commands --------------------------------------------------------------------------

void CCoordinator::OnRemovePane()
{
    if (m_Page.GetSafeHwnd() == NULL)
        return;
    // A page keeps at least one pane: the last one is not removed but replaced by an empty pane,
    // and if it is empty already there is nothing to do.
    if (m_Page.GetSplitterCount() == 1 && m_Page.GetPaneCount(0) == 1)
    {
        CPane* pPane = GetActivePane();
        if (pPane == NULL || pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)))
            return;
        CEmptyPane* pEmpty = new CEmptyPane;
        // The empty pane takes over the old one's window style. It belongs to the page once
        // ReplacePane succeeds; after a failure it is still ours and is deleted. The old pane is
        // not touched after the call.
        if (!m_Page.ReplacePane(pPane, pEmpty, pPane->GetStyle()))
            delete pEmpty;
        else
            NotePageChanged();
        return;
    }
    if (m_Page.RemoveActivePane())
        NotePageChanged();
}

void CCoordinator::OnSplitPane(UINT nID)
{
    // The split beside is direction 0 and the other command of the range is 1; the page counts as
    // changed only if the split was made.
    if (m_Page.SplitActivePane(nID == ID_FRAME_SPLIT_BESIDE ? 0 : 1))
        NotePageChanged();
}

void CCoordinator::OnRefreshPanes()
{
    ForEachPane(m_Page,
                [](CPane* pPane)
                {
                    // What a refresh means depends on the pane: quote panes register their visible
                    // goods again, charts are just repainted, and news panes refresh themselves.
                    // Panes of other types are left alone.
                    switch (pPane->GetPaneType())
                    {
                    case PANE_TYPE_QUOTE:
                        if (IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane))
                            pQuote->RegisterVisibleGoods();
                        break;
                    case PANE_TYPE_CHART:
                        pPane->Invalidate(TRUE);
                        break;
                    case PANE_TYPE_NEWS:
                        pPane->Refresh();
                        break;
                    default:
                        break;
                    }
                });
}

void CCoordinator::SetQuotePanesGroup(int nFlag, LPCTSTR lpszGroupName)
{
    // A NULL name counts as the empty name, so the comparison below has a string to work with.
    CString strName(lpszGroupName != NULL ? lpszGroupName : "");
    HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    ForEachPane(m_Page,
                [&](CPane* pPane)
                {
                    if (pPane->GetPaneType() != PANE_TYPE_QUOTE)
                        return;
                    IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane);
                    // A pane that shows the group already is not loaded again. The comparison is
                    // exact, while RefreshPanesOfGroup of the frame's services ignores case.
                    if (pQuote == NULL || pQuote->GetGoodsGroupName() == strName)
                        return;
                    // With another flag value the walk changes no pane.
                    if (nFlag == 1)
                        pQuote->SetGoodsGroup(strName);
                });
    ::SetCursor(hOld);
}

void CCoordinator::SetQuotePaneParam(const QuotePaneParam* pParam)
{
    // The record is the caller's object; a NULL one changes nothing.
    if (pParam != NULL)
        m_QuotePaneParam = *pParam;
}

void CCoordinator::EnableMenuItems(BOOL bEnable)
{
    CMenu* pMenu = GetMenu();
    // The popup is found by its position in the bar, and BuildQuoteMenu inserts the quote popup at
    // position 1. A change of the bar's order has to be followed here.
    CMenu* pPopup = pMenu != NULL ? pMenu->GetSubMenu(2) : NULL;
    if (pPopup == NULL)
        return;
    // Positions 0 and 8 of the popup are left as they are. The list goes by position, so items
    // added to or taken from the menu resource shift it.
    static const int s_aPositions[] = {1, 2, 3, 4, 5, 6, 7, 9, 10};
    for (int nPos : s_aPositions)
        pPopup->EnableMenuItem(nPos, MF_BYPOSITION | (bEnable ? MF_ENABLED : MF_GRAYED));
}

// ---- Language switch ------------------------------------------------------------------------

void CCoordinator::OnLanguage(UINT nID)
{
    // The ids follow the language numbers, so the first command gives 0, Simplified Chinese.
    int nLanguage = (int)(nID - ID_FRAME_LANGUAGE_CHS);
    CQuovexApp* pApp = Gf_GetQuovexApp();
    // The switch has to come before the menus are rebuilt, because BuildQuoteMenu chooses its file
    // by the application's language index.
    if (pApp == NULL || !pApp->SwitchLanguage(nLanguage))
        return;
    CMenu menu;
    if (menu.LoadMenu(IDR_MAINFRAME))
    {
        // Fetched before SetMenu, which replaces the old bar without destroying it; afterwards the
        // handle could no longer be asked for.
        HMENU hOld = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, menu.GetSafeHmenu());
        // MFC puts this menu back as the frame's default, so it must not go on naming the bar that
        // is destroyed below.
        m_hMenuDefault = menu.GetSafeHmenu();
        // The quote and news popups live in the new bar now; the old bar goes.
        BuildQuoteMenu();
        BuildNewsMenus();
        // The query names are written into the news popups, so this follows BuildNewsMenus.
        UpdateCustomQueryMenu();
        DrawMenuBar();
        // The window uses the bar now; without Detach the local CMenu would destroy it on leaving
        // the block.
        menu.Detach();
        if (hOld != NULL && hOld != m_hMenuDefault)
        {
            // Popups the frame keeps are taken out before the old bar is destroyed.
            for (int i = ::GetMenuItemCount(hOld) - 1; i >= 0; i--)
            {
                // DestroyMenu also destroys the submenus still attached, and RemoveMenu takes one
                // out without destroying it. The loop runs from the end, so a removal shifts only
                // items it has already looked at.
                HMENU hSub = ::GetSubMenu(hOld, i);
                if (hSub != NULL && ((m_pQuoteMenu != NULL && hSub == m_pQuoteMenu->GetSafeHmenu()) ||
                                     (m_pNewsMenu[0] != NULL && hSub == m_pNewsMenu[0]->GetSafeHmenu()) ||
                                     (m_pNewsMenu[1] != NULL && hSub == m_pNewsMenu[1]->GetSafeHmenu()) ||
                                     (m_pNewsMenu[2] != NULL && hSub == m_pNewsMenu[2]->GetSafeHmenu())))
                    ::RemoveMenu(hOld, i, MF_BYPOSITION);
            }
            ::DestroyMenu(hOld);
        }
    }
    // The per-view menu follows the active view again.
    m_nLastViewType = -1;
    UpdateCaption(GetActiveViewType(), GetActivePane());
    if (m_pTabBar != NULL)
        m_pTabBar->SetLanguageType(nLanguage);
}

// ---- Custom news queries --------------------------------------------------------------------

void CCoordinator::UpdateCustomQueryMenu()
{
    CMenu* pMenu = GetMenu();
    for (int i = 0; i < 3; i++)
    {
        CString strText;
        // A query without a name gets a placeholder with its number counted from 1, so index 0
        // shows as query 1.
        if (g_FrameToolServices.pfnGetNewsQueryName == NULL || !g_FrameToolServices.pfnGetNewsQueryName(i, strText))
            strText.Format("自定查询%d(未设定)", i + 1);
        // The three query commands must have consecutive ids, as the index is simply added to the
        // first.
        UINT nCommand = ID_FRAME_NEWS_QUERY1 + i;
        if (pMenu != NULL)
            pMenu->ModifyMenu(nCommand, MF_BYCOMMAND | MF_STRING, nCommand, strText);
        // The popups the frame keeps are changed directly as well, so they carry the names even
        // while they do not hang in the bar.
        for (int k = 0; k < 3; k++)
            if (m_pNewsMenu[k] != NULL && m_pNewsMenu[k]->GetSafeHmenu() != NULL)
                m_pNewsMenu[k]->ModifyMenu(nCommand, MF_BYCOMMAND | MF_STRING, nCommand, strText);
        // The news pane's menu, when it is the per-view menu, holds the queries too.
        HMENU hView = GetViewMenuType() == 2 && pMenu != NULL ? GetViewMenu() : NULL;
        // The queries are expected at positions 4 to 6 of this menu. The count is tested first:
        // for the third query (i = 2) the menu needs at least 7 items.
        if (hView != NULL && ::IsMenu(hView) && ::GetMenuItemCount(hView) > i + 4)
            CMenu::FromHandle(hView)->ModifyMenu(i + 4, MF_BYPOSITION | MF_STRING, nCommand, strText);
    }
}

// ---- The K-line toolbar's menu --------------------------------------------------------------

void CCoordinator::OnKLineMenu()
{
    CToolBar* pBar = m_pToolBarMgr != NULL ? m_pToolBarMgr->GetKToolBar() : NULL;
    if (pBar == NULL || pBar->GetSafeHwnd() == NULL)
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_KLINE_TOOLBAR_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return;
    CRect rect;
    pBar->GetWindowRect(&rect);
    DWORD dwStyle = pBar->GetBarStyle();
    CPoint pt;
    UINT nFlags = TPM_LEFTBUTTON;
    // The menu opens below a bar that floats or is docked at the top, and to the right of one
    // docked at the left. For other docks it starts at the bar's top left corner, and Windows
    // shifts it to stay on the screen.
    if (pBar->IsFloating() || (dwStyle & CBRS_FLOATING) != 0)
    {
        pt = CPoint(rect.left, rect.bottom);
        nFlags = TPM_RIGHTBUTTON;
    }
    else if (dwStyle & CBRS_ALIGN_TOP)
        pt = CPoint(rect.left, rect.bottom);
    else if (dwStyle & CBRS_ALIGN_LEFT)
        pt = CPoint(rect.right, rect.top);
    else
        pt = CPoint(rect.left, rect.top);
    // The call returns after the menu has closed, so the local CMenu may be destroyed on leaving;
    // the chosen command goes to the frame.
    pPopup->TrackPopupMenu(nFlags, pt.x, pt.y, this);
}

// ---- The index ticker -----------------------------------------------------------------------

LRESULT CCoordinator::OnFrameRebuildStockBar(WPARAM, LPARAM)
{
    // The index goods are loaded first because the toolbar's width below is worked out from their
    // number.
    m_StockBar.LoadIndexGoods();
    if (m_pToolBarMgr != NULL)
    {
        CWnd* pTicker = m_pToolBarMgr->GetXStockBar();
        if (pTicker != NULL && pTicker->GetSafeHwnd() != NULL)
            pTicker->SendMessage(WM_COMMAND, ZORVANIC_CMD_CLEARSTOCKBAR, 0);
    }
    m_StockBar.SetFilled(FALSE);
    int nMode = m_StockBar.GetDisplayMode();
    if (m_pToolBarMgr != NULL)
    {
        // Only mode 0 derives the width from the number of goods; the mode itself is handed over
        // in either case.
        if (nMode == 0)
            m_pToolBarMgr->DynamicCreateWidth(m_StockBar.GetGoodsCount());
        m_pToolBarMgr->SetCoteWidth(nMode);
        m_pToolBarMgr->SetIsStock(nMode);
    }
    m_StockBar.Relayout();
    // The quotes are refreshed last, when the goods list and the layout are the new ones.
    RefreshIndexQuotes();
    return 0;
}

// ---- Index price check ----------------------------------------------------------------------

BOOL CCoordinator::CheckIndexPrices(CGoodsPriceExItem* pItem)
{
    // Answers one of two questions. With an item: is it one of the two index goods, with a price
    // above zero? Without one: do both index goods have a positive value in the price manager?
    if (GpGoodsPriceManager == NULL)
        return FALSE;
    // An index whose code is not found keeps STOCK_BAR_NO_GOODS, which makes the check of both
    // fail further down.
    WORD wFirst = STOCK_BAR_NO_GOODS, wSecond = STOCK_BAR_NO_GOODS;
    if (GpGoodsManager != NULL)
    {
        if (CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(m_StockBar.GetIndexCode1()))
            wFirst = pGoods->m_wGoodsId;
        if (CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(m_StockBar.GetIndexCode2()))
            wSecond = pGoods->m_wGoodsId;
    }
    // Only an item of the manager's table counts; any other address is as none.
    if (pItem != NULL)
    {
        CGoodsPriceExItem* pItems = GpGoodsPriceManager->GetItems();
        uintptr_t nStart = (uintptr_t)pItems;
        uintptr_t nAt = (uintptr_t)pItem;
        uintptr_t nEnd = nStart + (uintptr_t)GpGoodsPriceManager->GetUsedCount() * sizeof(CGoodsPriceExItem);
        // The address must lie in the used part of the table and at the start of an item: start +
        // 2 items passes with three items in use, one byte further fails on the remainder. The
        // goods id comes last, so the item is read only after its address has passed. A rejected
        // item leads to the check of both indexes, not to FALSE.
        if (pItems == NULL || nAt < nStart || nAt >= nEnd || (nAt - nStart) % sizeof(CGoodsPriceExItem) != 0 ||
            pItem->m_PriceItem.m_wGoodsId == 0xFFFF)
            pItem = NULL;
    }
    if (pItem != NULL)
    {
        WORD wId = pItem->m_PriceItem.m_wGoodsId;
        if (wId != wFirst && wId != wSecond)
            return FALSE;
        return pItem->m_PriceItem.m_Tick.m_nPrice > 0;
    }
    for (WORD wId : {wFirst, wSecond})
    {
        int nValue = 0;
        // One missing or unpriced index is enough for FALSE; TRUE needs both.
        if (wId == STOCK_BAR_NO_GOODS || !GpGoodsPriceManager->GetTitleValue(wId, 6, &nValue) || nValue <= 0)
            return FALSE;
    }
    return TRUE;
}

// ---- The floating window of the active pane -------------------------------------------------

void CCoordinator::OnLButtonDown(UINT nFlags, CPoint point)
{
    CPane* pPane = GetActivePane();
    IFloatingWindowOperations* pFloating = dynamic_cast<IFloatingWindowOperations*>(pPane);
    // The window is non-NULL only if pFloating is, and the condition below relies on that when it
    // calls TakeDragPress.
    CWnd* pWindow = pFloating != NULL ? pFloating->GetFloatingWindow() : NULL;
    // Only a press the floating window passed on from its own drag area drags
    // it; any other press that reaches the frame is an ordinary one.
    if (pWindow == NULL || pWindow->GetSafeHwnd() == NULL || !pFloating->TakeDragPress() ||
        !pWindow->IsWindowVisible())
    {
        CFrameWnd::OnLButtonDown(nFlags, point);
        return;
    }
    CRect rect;
    pWindow->GetWindowRect(&rect);
    ScreenToClient(&rect);
    int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    // The outline is drawn shifted from the window. With edges of 2 and a caption of 22, an
    // undocked window at (100, 200) gets the shift (8, -24) and its outline starts at (108, 176).
    // The shift is kept in the tracker because OnSetCursor takes it off again.
    if (pFloating->IsDocked())
        m_Tracker.m_sizeShift = CSize(cxEdge, 0);
    else
        m_Tracker.m_sizeShift = CSize(4 * cxEdge, -(::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYEDGE)));
    rect.OffsetRect(m_Tracker.m_sizeShift);
    m_Tracker.m_rect = rect;
    m_Tracker.m_pPane = pPane;
    // Track runs its own message loop until the button is released. The flag is set after it, and
    // the next WM_SETCURSOR moves the window to where the outline was dropped.
    m_Tracker.Track(this, point, FALSE, NULL);
    m_bTrackingFloat = 1;
}

BOOL CCoordinator::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bTrackingFloat == 1)
    {
        // Cleared first, so that a drag is completed once even if moving the window brings further
        // cursor messages.
        m_bTrackingFloat = 0;
        // The pane remembered at the press is used only if it is still the active one; the
        // pointers are compared before the remembered one is followed.
        CPane* pPane = m_Tracker.m_pPane != NULL && GetActivePane() == m_Tracker.m_pPane ? m_Tracker.m_pPane : NULL;
        IFloatingWindowOperations* pFloating = dynamic_cast<IFloatingWindowOperations*>(pPane);
        CWnd* pWindow = pFloating != NULL ? pFloating->GetFloatingWindow() : NULL;
        if (pWindow != NULL && pWindow->GetSafeHwnd() != NULL)
        {
            // Docked: over its half of the pane. Otherwise where the outline was
            // dropped, at the window's own size; on the screen either way.
            CRect rect;
            if (!pFloating->IsDocked() || !CFrameTracker::GetDockingRect(pPane, rect))
            {
                CRect rcWindow;
                pWindow->GetWindowRect(&rcWindow);
                rect = m_Tracker.m_rect;
                // The outline's sides are put in order before its corner is used. Taking off the
                // shift turns (108, 176) of the example back into (100, 200), still in the frame's
                // client coordinates.
                rect.NormalizeRect();
                rect.OffsetRect(-m_Tracker.m_sizeShift.cx, -m_Tracker.m_sizeShift.cy);
                ClientToScreen(&rect);
                // Just the corner comes from the outline; width and height are the window's
                // present ones, so a drag does not resize it.
                rect.right = rect.left + rcWindow.Width();
                rect.bottom = rect.top + rcWindow.Height();
            }
            Gf_KeepRectOnScreen(rect);
            // Screen coordinates to the floating window's own (its parent's client or the screen).
            CWnd* pParent = (pWindow->GetStyle() & WS_CHILD) ? pWindow->GetParent() : NULL;
            if (pParent != NULL)
                pParent->ScreenToClient(&rect);
            pWindow->MoveWindow(&rect, TRUE);
            // Told after MoveWindow, when the window already has its final place.
            pFloating->EndFloatingMove();
        }
        // TRUE ends the cursor handling for this message; later ones go to the base class again.
        return TRUE;
    }
    return CFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- User administration --------------------------------------------------------------------

namespace
{
BYTE LoginLevel()
{
    CQuovexApp* pApp = Gf_GetQuovexApp();
    // Without the application object the level is 0. It is asked for at each command, so the menu
    // state and the dialogs go by the present login.
    return pApp != NULL ? pApp->GetClientInfo()->GetUserLevel() : 0;
}
} // namespace

void CCoordinator::OnUserAdministration()
{
    Gf_OpenUserAdministration(this, LoginLevel());
}

void CCoordinator::OnUpdateUserAdministration(CCmdUI* pCmdUI)
{
    Gf_UpdateUserAdministration(pCmdUI, LoginLevel());
}

void CCoordinator::OnOwnRights()
{
    Gf_ShowOwnRights(this, LoginLevel());
}

void CCoordinator::OnChangePassword()
{
    Gf_OpenChangePassword(this);
}
