// The main frame's keyboard side: the quick codes, the code-entry popup's OK
// and the keys the frame takes before any window sees them.
#include "Coordinator.h"

#include "CodeInputAccess.h"
#include "ComboBox.h"
#include "EmptyPane.h"
#include "GoodsManager.h"
#include "LangIds.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "PaneFactory.h"
#include "PaneOperations.h"
#include "QuovexDoc.h"
#include "ShellSettings.h"

namespace
{
// The history of typed texts keeps fewer than this many.
const int CODE_HISTORY_LIMIT = 40;
const UINT ID_OPEN_PAGE_FILE = 57601;
const UINT ID_QUOTE_OF_PAGE_GROUP = 40143;
const UINT ID_PRICE_TABLE = 10004;
const UINT ID_TIME_TABLE = 10005;
const UINT ID_TICK_CHART = 10008;
const UINT ID_KLINE_CHART = 10000;
const UINT ID_TIME_CHART = 10096;
const UINT ID_CHART_COMMAND_10009 = 10009;
const UINT ID_CHART_COMMAND_10013 = 10013;
const UINT ID_NEWS_COLOR_1 = 21130;
const UINT ID_NEWS_COLOR_2 = 21131;
const int GRAPH_TYPE_KLINE = 110;
const int GRAPH_TYPE_TIME_CHART = 106;

// Gives NULL for no pane, for a pane of another type and for a failed cast, so callers test only
// the result. A non-NULL result also proves that pPane itself is not NULL.
IChartPaneOperations* ChartOf(CPane* pPane)
{
    if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_CHART)
        return NULL;
    return dynamic_cast<IChartPaneOperations*>(pPane);
}

// A goods named by the text: by name, by a code no other goods shares, by user code.
CGoodsMainInfo* FindTypedGoods(const CString& strText)
{
    // An empty text names no goods and must not reach the lookups.
    if (GpGoodsManager == NULL || strText.IsEmpty())
        return NULL;
    CGoodsMainInfo* pGoods = GpGoodsManager->FindGoodsByName(strText);
    if (pGoods != NULL)
        return pGoods;
    // With the id list given, a code that several goods share leaves the record unset.
    CWordArray arShared;
    if (GpGoodsManager->FindGoodsByCode(strText, &pGoods, &arShared) && pGoods != NULL)
        return pGoods;
    // The last attempt. When it also finds nothing, OnCodeInputOK hands the text to the active
    // pane alone.
    return GpGoodsManager->FindGoodsByUserCode(strText);
}
} // namespace

// ---- Quick codes ----------------------------------------------------------------------------

BOOL CCoordinator::RunQuickCode(LPCTSTR lpszCode)
{
    // The result tells whether the code was recognised, not whether anything happened. FALSE lets
    // OnCodeInputOK go on to look for a goods and lets PreTranslateMessage pass the key on.
    if (GetQuovexDoc() == NULL || lpszCode == NULL)
        return FALSE;
    CString strCode(lpszCode);
    strCode.MakeUpper();
    CPane* pPane = GetActivePane();
    IChartPaneOperations* pChart = ChartOf(pPane);

    if (strCode == "03")
    {
        CGoodsMainInfo* pGoods =
            GpGoodsManager != NULL ? GpGoodsManager->SearchGoodsByCode(m_StockBar.GetIndexCode1()) : NULL;
        if (pGoods != NULL)
            ShowGoodsOnMultiChartPage((short)pGoods->m_wGoodsId);
        // TRUE even when the index goods was not found, so the text "03" is never looked up as a
        // goods afterwards.
        return TRUE;
    }
    if (strCode == "05")
    {
        if (pChart != NULL)
        {
            int nType = pChart->GetGraphType();
            // Type 110 becomes 106, and every type other than 110 becomes 110. From a third type,
            // the first use therefore gives the K-line chart and the second the time chart.
            pChart->SetGraphType(nType == GRAPH_TYPE_KLINE ? GRAPH_TYPE_TIME_CHART : GRAPH_TYPE_KLINE);
        }
        else
            SendMessage(WM_COMMAND, ID_KLINE_CHART);
        return TRUE;
    }
    if (strCode == "06")
    {
        // The command is posted, so the pane handles it after this function has returned, whereas
        // "07" below waits for its command to finish.
        if (pChart != NULL && pChart->IsChartType())
            pPane->PostMessage(WM_COMMAND, ID_CHART_COMMAND_10013);
        return TRUE;
    }
    if (strCode == "07")
    {
        if (pChart != NULL)
            pPane->SendMessage(WM_COMMAND, ID_CHART_COMMAND_10009);
        return TRUE;
    }
    if (strCode == "08")
    {
        SendMessage(WM_COMMAND, ID_OPEN_PAGE_FILE);
        return TRUE;
    }
    if (strCode == "10")
    {
        // Two values mean "no goods" here: -1 when no pane supplied one, and 0xFFFF as the unset
        // WORD. Both are tested before the id is used.
        int nGoods = -1;
        if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_QUOTE)
        {
            IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane);
            WORD wGoods = 0xFFFF;
            if (pQuote != NULL && pQuote->GetSelectedGoodsId(&wGoods))
                nGoods = wGoods;
        }
        else if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_NEWS)
        {
            INewsPaneOperations* pNews = dynamic_cast<INewsPaneOperations*>(pPane);
            if (pNews != NULL)
                nGoods = pNews->GetGoodsId();
        }
        else if (pChart != NULL)
            nGoods = pChart->GetGoodsId();
        if (nGoods < 0 || nGoods == 0xFFFF)
        {
            AfxMessageBox("没有指定股票！");
            return TRUE;
        }
        // SendMessage returns only when the handler is done, so the wait cursor stays for the
        // whole call and the former cursor is put back afterwards.
        HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        SendMessage(WM_FRAME_GOODSINFO, (WPARAM)nGoods, (LPARAM)GetSafeHwnd());
        ::SetCursor(hOld);
        return TRUE;
    }
    // One digit only; two-character codes such as "03" were handled above. The digits 1 to 6 map
    // to groups 4 to 9: "3" gives '3' - '1' + 4 = 6.
    if (strCode.GetLength() == 1 && strCode[0] >= '1' && strCode[0] <= '6')
    {
        ShowGoodsGroup((BYTE)(strCode[0] - '1' + 4));
        return TRUE;
    }
    // Whole strings are compared, so ".15" does not stop at the entry ".1" and the order of the
    // table does not matter.
    static const struct
    {
        const char* pszCode;
        UINT nCommand;
    } s_commands[] = {{".0", ID_QUOTE_OF_PAGE_GROUP}, {".1", ID_PRICE_TABLE}, {".2", ID_TIME_TABLE},
                      {".5", ID_TICK_CHART},          {".6", ID_KLINE_CHART}, {".9", ID_TIME_CHART},
                      {".15", ID_FRAME_SELF_STUDY}};
    for (const auto& entry : s_commands)
        if (strCode == entry.pszCode)
        {
            SendMessage(WM_COMMAND, entry.nCommand);
            return TRUE;
        }
    return FALSE;
}

void CCoordinator::OnCodeInfo()
{
    RunQuickCode("10");
}

// ---- The code-entry popup's OK --------------------------------------------------------------

void CCoordinator::OnCodeInputOK()
{
    // 1. and 2.
    CString strText = Gf_GetCodeInputText();
    if (strText.IsEmpty())
        return;
    // Only what follows the first '>' counts: "AB>CD" has it at index 2, and Mid(3) leaves "CD". A
    // '>' at index 0 is not cut off.
    int nArrow = strText.Find('>');
    if (nArrow > 0)
        strText = strText.Mid(nArrow + 1);
    strText.TrimLeft();
    strText.TrimRight();
    // Tested again because the cut and the trimming can leave nothing, as with "AB> ", and
    // strText[0] is read below.
    if (strText.IsEmpty())
        return;
    // 3. The history, newest first.
    CComboBox* pCombo = Gf_GetCodeInputCombo();
    if (pCombo != NULL && pCombo->GetSafeHwnd() != NULL)
    {
        int nFound = pCombo->FindString(-1, strText);
        if (nFound == CB_ERR)
        {
            // InsertString puts the text at the given index without sorting the list. Index 0 is
            // thus the newest entry, and the loop below drops the oldest from the end until at
            // most 39 remain.
            pCombo->InsertString(0, strText);
            while (pCombo->GetCount() >= CODE_HISTORY_LIMIT)
                pCombo->DeleteString((UINT)(pCombo->GetCount() - 1));
        }
        else if (nFound > 0)
        {
            pCombo->DeleteString((UINT)nFound);
            pCombo->InsertString(0, strText);
            pCombo->SetCurSel(0);
        }
    }
    CQuovexDoc* pDoc = GetQuovexDoc();
    // 4. A page by its name.
    if (strText[0] == '#')
    {
        CString strName = strText.Mid(1);
        if (pDoc != NULL && !strName.IsEmpty())
        {
            // The name is tried as typed and then with the extension: "#abc" looks for "abc", then
            // "abc.pag".
            CString strPath = pDoc->GetPageEntryPath(strName);
            if (strPath.IsEmpty())
                strPath = pDoc->GetPageEntryPath(strName + ".pag");
            if (!strPath.IsEmpty())
                pDoc->OpenPage(strPath);
        }
        // A text that starts with '#' ends here whether or not a page was found; it is never tried
        // as a quick code or a goods.
        return;
    }
    // 5. A quick code.
    CString strCode = strText;
    strCode.MakeUpper();
    CPane* pActive = GetActivePane();
    // Quick codes come before goods, so a goods whose code or name equals a quick code cannot be
    // reached by that text here.
    if (RunQuickCode(strCode))
    {
        if (pCombo != NULL && pCombo->GetSafeHwnd() != NULL)
            pCombo->SetWindowText("");
        if (pActive != NULL && pActive->GetSafeHwnd() != NULL)
            pActive->SetFocus();
        return;
    }
    // 6. A goods.
    CGoodsMainInfo* pGoods = FindTypedGoods(strText);
    // 7. An empty pane opens the goods' K-line chart.
    if (dynamic_cast<CEmptyPane*>(pActive) != NULL && pGoods != NULL)
    {
        SendMessage(WM_COMMAND, ID_KLINE_CHART);
        return;
    }
    // 8. The panes that take the text.
    if (pGoods != NULL && (GetPageKind() == PAGE_KIND_MULTICHART || GetLinkWnd()))
    {
        // The only pane of a page takes the text even when it is not linked. With several panes,
        // only the linked ones do.
        BOOL bSinglePane = m_Page.GetSplitterCount() == 1 && m_Page.GetPaneCount(0) == 1;
        for (int i = 0; i < m_Page.GetSplitterCount(); i++)
            for (int j = 0; j < m_Page.GetPaneCount(i); j++)
            {
                CPane* pPane = m_Page.GetPaneAt(i, j);
                if (pPane != NULL && (bSinglePane || pPane->IsLinked()))
                    pPane->OnKeyboardInput(strText);
            }
    }
    else if (pActive != NULL)
        pActive->OnKeyboardInput(strText);
    if (pActive != NULL && pActive->GetSafeHwnd() != NULL)
        pActive->SetFocus();
}

// ---- Keys before any window -----------------------------------------------------------------

void CCoordinator::ReturnToPreviousPage(CQuovexDoc* pDoc)
{
    // Unsaved changes of the page are kept or given up as closing the page
    // would ask; a cancel stays on the page.
    if (!AskToKeepPageChanges())
        return;
    // The current page is kept as snapshot 2, snapshot 0 comes back, and the
    // kept page becomes the new snapshot 0.
    pDoc->SaveSnapshotPage2();
    // The order matters: the current page has to be saved before the restore replaces it, and
    // snapshot 0 has to be read before the promotion overwrites it. Saving straight into snapshot
    // 0 would lose the page to return to.
    pDoc->RestoreSnapshotPage();
    pDoc->PromoteSnapshot2();
}

// TRUE means the message is used up and is neither translated nor dispatched to its window. What
// is not taken here goes on to the base class at the end.
BOOL CCoordinator::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN)
    {
        // 1. Escape: out of full screen, or back to the previous page.
        if (pMsg->wParam == VK_ESCAPE)
        {
            if (IsFullScreen())
            {
                // With the setting at 0 the frame stays in full screen, yet Escape is still
                // consumed. Without an entry the default 1 allows leaving.
                if (Gf_ReadUserIntBack("Enabled", "FullScreenMenuGray", 1) != 0)
                    ToggleFullScreen();
            }
            else if (CQuovexDoc* pDoc = GetQuovexDoc())
                ReturnToPreviousPage(pDoc);
            return TRUE;
        }
        // 2. Function keys.
        if (pMsg->wParam == VK_F4)
        {
            CPane* pPane = GetActivePane();
            // Sent straight to the pane's window procedure, so the key does not pass through this
            // function a second time.
            if (pPane != NULL && pPane->GetSafeHwnd() != NULL)
                pPane->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
        static const struct
        {
            WPARAM wKey;
            const char* pszCode;
        } s_keys[] = {{VK_F1, "01"}, {VK_F5, "05"}, {VK_F6, "06"}, {VK_F7, "07"}, {VK_F8, "08"}};
        // A key counts as handled only when RunQuickCode recognises its code; otherwise it goes on
        // to the steps below.
        for (const auto& key : s_keys)
            if (pMsg->wParam == key.wKey && RunQuickCode(key.pszCode))
                return TRUE;
        // 3. The linked chart panes step their goods together.
        if ((pMsg->wParam == 0x2B || pMsg->wParam == 0x2D) && (GetQuovexDoc() == NULL || GetLinkWnd()))
        {
            IChartPaneOperations* pFirst = NULL;
            for (int i = 0; i < m_Page.GetSplitterCount(); i++)
                for (int j = 0; j < m_Page.GetPaneCount(i); j++)
                {
                    CPane* pPane = m_Page.GetPaneAt(i, j);
                    IChartPaneOperations* pChart = ChartOf(pPane);
                    if (pChart == NULL)
                        continue;
                    // The first chart in splitter and pane order handles the key itself.
                    // SendMessage waits for it, so GetGoodsId already gives the goods it has moved
                    // to when the later charts are told to follow. Posting the key instead would
                    // give them the old goods.
                    if (pFirst == NULL)
                    {
                        pFirst = pChart;
                        pPane->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
                    }
                    else
                        pPane->SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)pFirst->GetGoodsId());
                }
            // Consumed even when the page holds no chart pane.
            return TRUE;
        }
    }
    else if (pMsg->message == WM_COMMAND)
    {
        // 4.
        if (pMsg->wParam == ID_FRAME_FULL_SCREEN)
        {
            ToggleFullScreen();
            return TRUE;
        }
        // Only messages taken from the queue pass here; a WM_COMMAND delivered by SendMessage does
        // not. The whole wParam is compared, so a command matches only with a zero high word, as
        // menu commands have.
        if (pMsg->wParam == ID_NEWS_COLOR_1 || pMsg->wParam == ID_NEWS_COLOR_2)
        {
            CPane* pPane = GetActivePane();
            INewsPaneOperations* pNews = pPane != NULL && pPane->GetPaneType() == PANE_TYPE_NEWS
                                             ? dynamic_cast<INewsPaneOperations*>(pPane)
                                             : NULL;
            if (pNews != NULL)
                pNews->OnColorCommand((UINT)pMsg->wParam);
            // The two commands end here even when the active pane is not a news pane.
            return TRUE;
        }
    }
    // 5.
    return CFrameWnd::PreTranslateMessage(pMsg);
}
