// The news pane's query dialogs: a saved query chosen from a list, all news of
// a date range, and the query builder.
#include "NewsPane.h"

#include "AppMode.h"
#include "NewsDialogs.h"
#include "NewsIds.h"
#include "ModalAnswerer.h"
#include "NewsQueryDlg.h"
#include "NewsText.h"
#include "PaneServices.h"
#include "Query.h"

// Turns the choices made in three dialogs into news queries for the pane. A saved query has its
// texts stored in the pane and then handed to RunQuery, with paging on. A date range goes straight
// to RequestTitles, with paging off. The builder dialog is given a pointer to the pane, and its
// result is not looked at. Texts passed as NULL are stored as empty ones.
void CNewsPane::SetQueryTexts(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    const CString strExpression = lpszExpression != NULL ? lpszExpression : "";
    const CString strKeyword = lpszKeyword != NULL ? lpszKeyword : "";
    Gf_CopyNewsText(strExpression, strExpression.GetLength(), m_szExpression, sizeof(m_szExpression));
    Gf_CopyNewsText(strKeyword, strKeyword.GetLength(), m_szKeyword, sizeof(m_szKeyword));
    m_strCode = lpszCode != NULL ? lpszCode : "";
}

void CNewsPane::OnSelectSavedQuery()
{
    m_bPaging = 1;
    m_nDayCursor = 0;
    // Three queries or fewer give the message; the list opens from the fourth on.
    if (g_NewsQueries.GetSize() <= 3)
    {
        CString strText;
        strText.LoadString(IDS_NEWS_TOO_FEW_QUERIES);
        AfxMessageBox(strText);
    }
    else
    {
        CNewsQuerySelDlg dlg(this);
        // OK can be pressed with nothing chosen, which leaves -1.
        if (dlg.DoModal() == IDOK && dlg.m_nChosen != -1)
        {
            if (CQuery* pQuery = Gf_GetNewsQuery(dlg.m_nChosen))
            {
                // The texts are copied out first, so pQuery is not needed once the pane starts
                // changing.
                const CString strExpression = pQuery->m_szExpression;
                const CString strKeyword = pQuery->m_szKeyword;
                const CString strCode = pQuery->m_szCode;
                m_nQueryIndex = dlg.m_nChosen;
                SetCaption(pQuery->m_szName);
                SetQueryTexts(strExpression, strKeyword, strCode);
                m_bQueryCaption = 1;
                m_bPaging = 1;
                m_nDayCursor = 0;
                RunQuery(strExpression, strKeyword, strCode);
            }
        }
    }
    m_bQueryCaption = 1;
    Invalidate();
}

void CNewsPane::OnQueryByDate()
{
    m_bQueryCaption = 0;
    // SerializeStream replaces this caption when it loads one, because the stream does not hold
    // the date range.
    SetCaption("按时间查询");
    CNewsDateRangeDlg dlg(this);
    if (dlg.DoModal() != IDOK)
    {
        Invalidate();
        return;
    }
    // All news of exactly the days asked: the news menu's first entry may be
    // a filter, and a filtered query reads every fetched day.
    m_bPaging = 0;
    m_nDayCursor = 0;
    RequestTitles("ALL", "", "", dlg.m_nFromDate, dlg.m_nToDate);
    m_nDateQueryTo = dlg.m_nToDate;
    Invalidate();
}

void CNewsPane::OnQueryBuilder(UINT nID)
{
    m_bPaging = 1;
    m_nDayCursor = 0;
    // The define command gives mode 1, any other id mode 2.
    RunQueryBuilder(nID == ID_NEWS_QUERY_DEFINE ? 1 : 2);
}

void CNewsPane::RunQueryBuilder(int nMode)
{
    CNewsQueryDlg dlg(this);
    dlg.m_pPane = this;
    dlg.m_nMode = nMode;
    dlg.DoModal();
    Invalidate();
}
