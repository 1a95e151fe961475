// The news pane's text window: opening the selected title, fetching its text,
// stepping to the previous or next title, and what the pane keeps when the
// window closes; the window as the pane's floating window for the frame.
#include "NewsPane.h"

#include "NewsManager.h"
#include "NewsTextDlg.h"
#include "Portvale.h"

#include <vector>

namespace
{
// Room for a title copied out of the cache (a title is below 32 KB).
const int TITLE_BUFFER = 0x8000;

// The wait cursor and the mouse captured for a window while it lives.
class CWaitCapture
{
public:
    explicit CWaitCapture(CWnd* pWnd) : m_hOldCursor(::SetCursor(::LoadCursor(NULL, IDC_WAIT))) { pWnd->SetCapture(); }
    ~CWaitCapture()
    {
        ::ReleaseCapture();
        ::SetCursor(m_hOldCursor);
    }

private:
    HCURSOR m_hOldCursor;
};
} // namespace

void CNewsPane::OpenSelectedNews()
{
    const int nSel = m_TitleList.GetSafeHwnd() != NULL ? m_TitleList.GetCurSel() : LB_ERR;
    if (nSel < 0 || m_pTextDlg == NULL)
        return;
    CWaitCapture wait(this);
    std::vector<char> title(TITLE_BUFFER, 0);
    const DWORD dwKey = (DWORD)m_TitleList.GetItemData(nSel);
    const NewsTitleRecord* pFound = m_pCache->GetTitle(dwKey, title.data(), TITLE_BUFFER);
    const BOOL bOpen = m_pTextDlg->GetSafeHwnd() != NULL;
    if (pFound == NULL)
    {
        if (bOpen)
            m_pTextDlg->DestroyWindow();
        return;
    }
    // A copy: fetching may change the cache.
    const NewsTitleRecord record = *pFound;
    if (bOpen)
    {
        m_pTextDlg->DestroyWindow();
        // A second opening of the same title closes it.
        if (record.num == m_pTextDlg->m_nNewsNumber)
            return;
    }
    m_pTextDlg->m_nNewsNumber = record.num;
    m_pTextDlg->m_strTitle = title.data();
    m_pTextDlg->m_crBack = m_crTextBack;
    m_pTextDlg->m_crText = m_crTextFore;
    m_pTextDlg->m_strCaption = m_strCaption;
    m_pTextDlg->Create(this);
    FetchNewsText(&record, m_pTextDlg->m_strText);
    if (m_pTextDlg->GetSafeHwnd() != NULL)
        m_pTextDlg->ShowText();
}

void CNewsPane::FetchNewsText(const NewsTitleRecord* pRecord, CString& strText)
{
    m_pTextDlg->m_bShowLogo = pRecord->newssource == 0 ? 1 : 0;
    strText = NEWSTEXT_WAITING_TEXT;
    m_pTextDlg->ShowText();
    CWaitCapture wait(this);
    const BOOL bRight = GpPortvale != NULL && GpPortvale->HaveNewsRight() != 0 &&
                        GpPortvale->IsValidNewsSouce(pRecord->newssource) != 0;
    if (!bRight)
    {
        // Nothing will come: say so rather than wait for ever.
        strText = "您没有阅读此新闻内容的权限，无法显示新闻内容。";
        return;
    }
    CString strContent;
    const int r = GpNewsMgr != NULL ? GpNewsMgr->GetNewsContent(pRecord, strContent, m_pTextDlg) : -1;
    if (r < 0)
        strText = "网络忙，稍候请再试";
    else if (r == 0)
        strText = "新闻已过期，无内容。";
    else
        strText = strContent;
}

void CNewsPane::ShowTitleInTextWindow(int nIndex)
{
    if (m_pTextDlg == NULL || nIndex < 0 || nIndex >= m_TitleList.GetCount())
        return;
    std::vector<char> title(TITLE_BUFFER, 0);
    const NewsTitleRecord* pFound =
        m_pCache->GetTitle((DWORD)m_TitleList.GetItemData(nIndex), title.data(), TITLE_BUFFER);
    if (pFound == NULL)
        return;
    const NewsTitleRecord record = *pFound;
    m_pTextDlg->m_strTitle = title.data();
    if (record.contentmark != 0)
        FetchNewsText(&record, m_pTextDlg->m_strText);
    else
        m_pTextDlg->m_strText = "新闻无内容";
    if (m_pTextDlg->GetSafeHwnd() != NULL)
        m_pTextDlg->ShowText();
}

void CNewsPane::SelectAndShow(int nIndex)
{
    m_TitleList.SetCurSel(nIndex);
    ShowTitleInTextWindow(nIndex);
}

LRESULT CNewsPane::OnPrevTitleMessage(WPARAM wParam, LPARAM lParam)
{
    const int nCount = m_TitleList.GetCount();
    const int s = m_TitleList.GetCurSel();
    if (s < 0 || nCount <= 0)
        return 0;
    // A limit above the item count is the count.
    const int n = (lParam > 0 && lParam < nCount) ? (int)lParam : nCount;
    const BOOL bWrap = wParam != 0;
    if (s > 0)
        SelectAndShow(s + 1 <= n ? s - 1 : n - 1);
    else if (bWrap)
        SelectAndShow(n - 1);
    else
        m_TitleList.SetCurSel(0);
    return 0;
}

LRESULT CNewsPane::OnNextTitleMessage(WPARAM, LPARAM lParam)
{
    const int nCount = m_TitleList.GetCount();
    if (nCount <= 0)
        return 0;
    const int s = m_TitleList.GetCurSel();
    const int n = (lParam > 0 && lParam < nCount) ? (int)lParam : nCount;
    SelectAndShow(s + 1 < n ? s + 1 : 0);
    return 0;
}

LRESULT CNewsPane::OnNewsTextClosed(WPARAM, LPARAM)
{
    if (m_pTextDlg == NULL)
        return 0;
    m_pTextDlg->GetTextFont(m_lfText);
    m_crTextBack = m_pTextDlg->m_crBack;
    m_crTextFore = m_pTextDlg->m_crText;
    if (m_pTextDlg->GetSafeHwnd() != NULL)
        m_pTextDlg->DestroyWindow();
    return 0;
}

// ---- The floating window ------------------------------------------------------------------------

CWnd* CNewsPane::GetFloatingWindow()
{
    return m_pTextDlg != NULL && m_pTextDlg->GetSafeHwnd() != NULL ? m_pTextDlg : NULL;
}

BOOL CNewsPane::CanDock()
{
    return m_pTextDlg != NULL && m_pTextDlg->m_bFullViewOption;
}

void CNewsPane::SetDocked(BOOL bDocked)
{
    if (m_pTextDlg != NULL)
        m_pTextDlg->m_bDocked = bDocked ? 1 : 0;
}

BOOL CNewsPane::IsDocked()
{
    return m_pTextDlg != NULL && m_pTextDlg->m_bDocked;
}

void CNewsPane::EndFloatingMove()
{
    // The frame has put the window where its outline was dropped: the
    // window's own follow-up move is no longer due; the docked mark stays.
    if (m_pTextDlg != NULL)
    {
        m_pTextDlg->m_bMovePending = 0;
        m_pTextDlg->m_bDragging = 0;
    }
}

BOOL CNewsPane::TakeDragPress()
{
    if (m_pTextDlg == NULL || !m_pTextDlg->m_bDragPressPosted)
        return FALSE;
    m_pTextDlg->m_bDragPressPosted = 0;
    return TRUE;
}

int CNewsPane::GetHeightToSelection()
{
    if (m_TitleList.GetSafeHwnd() == NULL)
        return 0;
    const int nSel = m_TitleList.GetCurSel();
    if (nSel < 0)
        return 0;
    int h = 0;
    for (int i = m_TitleList.GetTopIndex(); i < nSel; i++)
        h += m_TitleList.GetItemHeight(i);
    return h;
}
