/*
 * Asks for the title, direction and re-sort interval of a quote list's sort. The constructor keeps
 * the current settings and the column ids, OnInitDialog turns them into control states, and OnOK
 * checks the controls before writing the results back. Both ways of confirming close with IDOK, so
 * the caller has to look at m_bSortOn to tell a new sort from the end of the current one.
 */
#include "QuoteSortDlg.h"

#include "DialogHelpers.h"
#include "QuoteCmdIds.h"
#include "QuotePaneFormat.h"
#include "TitleManager.h"

#include <ctype.h>
#include <stdlib.h>

namespace
{
// The unsigned number of a text; FALSE when it is empty or not all digits.
BOOL ParseUnsigned(const CString& strText, unsigned long& nValue)
{
    // Nine digits at most reach 999999999, which fits a 32-bit unsigned long, so strtoul cannot
    // overflow.
    if (strText.IsEmpty() || strText.GetLength() > 9)
        return FALSE;
    for (int i = 0; i < strText.GetLength(); i++)
        if (!isdigit((unsigned char)strText[i]))
            return FALSE;
    nValue = strtoul(strText, NULL, 10);
    return TRUE;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CQuoteSortDlg, CDialog)
    ON_BN_CLICKED(IDC_SORT_AUTO, OnAutoResortClicked)
    ON_BN_CLICKED(IDC_SORT_END, OnEndSort)
END_MESSAGE_MAP()
// clang-format on

CQuoteSortDlg::CQuoteSortDlg(const CObArray* pColumns, BYTE bySortTitle, BOOL bSortedNow, BYTE bySortDir,
                             BOOL bAutoResort, int nIntervalSecs, CWnd* pParent)
    : CDialog(IDD_QUOTE_SORT, pParent), m_bSortOn(0), m_bySortTitle(bySortTitle), m_bAscending(0),
      m_bAutoResort(bAutoResort), m_nInterval((WORD)nIntervalSecs), m_bSortedNow(bSortedNow), m_bySortDir(bySortDir)
{
    // Only the ids are kept, so the column objects are not needed after construction. NULL leaves
    // the combo box empty, and OnOK then refuses.
    if (pColumns != NULL)
        for (INT_PTR i = 0; i < pColumns->GetSize(); i++)
            m_arColumnIds.Add(((const CTitleInfo*)pColumns->GetAt(i))->m_byTitleId);
}

BOOL CQuoteSortDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_comboTitles.SubclassDlgItem(IDC_SORT_TITLE, this);
    CheckDlgButton(IDC_SORT_DESCENDING, BST_CHECKED);
    CWnd* pEnd = GetDlgItem(IDC_SORT_END);
    if (pEnd != NULL)
        pEnd->ShowWindow(m_bSortedNow ? SW_SHOW : SW_HIDE);
    for (INT_PTR i = 0; i < m_arColumnIds.GetSize(); i++)
    {
        BYTE byTitle = m_arColumnIds[i];
        // Only columns with a sortable title are offered, so the combo box may have fewer entries
        // than the list has columns.
        if (byTitle == 255 || GpTitleManager == NULL || !GpTitleManager->CanSortTitle(byTitle))
            continue;
        char szName[TITLE_TEXT_SIZE + 1] = {0};
        GpTitleManager->GetTitleName(byTitle, szName, (int)sizeof(szName));
        int nEntry = m_comboTitles.AddString(szName);
        // A failed AddString must not add an id, since OnOK uses the combo index directly in
        // m_arEntryIds. This also requires a combo box that does not sort its entries.
        if (nEntry < 0)
            continue;
        m_arEntryIds.Add(byTitle);
        // If the current sort title is not among the entries nothing is selected, and OnOK asks
        // for a choice.
        if (byTitle == m_bySortTitle)
            m_comboTitles.SetCurSel(nEntry);
    }
    // Only 1 means ascending; any other direction shows as descending.
    CheckDlgButton(IDC_SORT_ASCENDING, m_bySortDir == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SORT_DESCENDING, m_bySortDir == 1 ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_SORT_AUTO, m_bAutoResort ? BST_CHECKED : BST_UNCHECKED);
    // Three digits suffice for the largest interval accepted, 999.
    SendDlgItemMessage(IDC_SORT_INTERVAL, EM_LIMITTEXT, 3, 0);
    SetDlgItemInt(IDC_SORT_INTERVAL, m_nInterval, FALSE);
    EnableInterval(m_bAutoResort);
    return TRUE;
}

// Switches the interval field together with the labels around it; controls absent from the
// template are skipped.
void CQuoteSortDlg::EnableInterval(BOOL bEnable)
{
    static const int kIds[] = {IDC_SORT_INTERVAL_LABEL, IDC_SORT_INTERVAL, IDC_SORT_SECONDS_LABEL};
    for (int nID : kIds)
    {
        HWND hControl = ::GetDlgItem(m_hWnd, nID);
        if (hControl != NULL)
            ::EnableWindow(hControl, bEnable);
    }
}

void CQuoteSortDlg::OnAutoResortClicked()
{
    EnableInterval(IsDlgButtonChecked(IDC_SORT_AUTO) == BST_CHECKED);
}

// Closes without checking the other controls, as they do not matter when the sort ends.
void CQuoteSortDlg::OnEndSort()
{
    m_bSortOn = 0;
    EndDialog(IDOK);
}

// Gathers everything in locals first, so a failed check leaves the dialog open and the results
// untouched.
void CQuoteSortDlg::OnOK()
{
    int nEntry = m_comboTitles.GetCurSel();
    if (nEntry < 0 || nEntry >= m_arEntryIds.GetSize())
    {
        Gf_WarnAndFocus(this, "请选择排序抬头!", IDC_SORT_TITLE);
        return;
    }
    BYTE byTitle = m_arEntryIds[nEntry];
    BOOL bAscending;
    if (IsDlgButtonChecked(IDC_SORT_ASCENDING) == BST_CHECKED)
        bAscending = 1;
    else if (IsDlgButtonChecked(IDC_SORT_DESCENDING) == BST_CHECKED)
        bAscending = 0;
    else
    {
        Gf_WarnAndFocus(this, "请设定升、降序!", IDC_SORT_ASCENDING);
        return;
    }
    BOOL bAuto = IsDlgButtonChecked(IDC_SORT_AUTO) == BST_CHECKED;
    // Without automatic re-sorting the field is not read: the former interval stays, whatever text
    // is in it.
    WORD nInterval = m_nInterval;
    if (bAuto)
    {
        CString strText;
        GetDlgItemText(IDC_SORT_INTERVAL, strText);
        unsigned long nValue = 0;
        if (!ParseUnsigned(strText, nValue) || nValue < 5 || nValue > 999)
        {
            Gf_WarnAndFocus(this, "时间设定不正确", IDC_SORT_INTERVAL);
            // Selects the whole text so that typing replaces the rejected value.
            SendDlgItemMessage(IDC_SORT_INTERVAL, EM_SETSEL, 0, -1);
            return;
        }
        nInterval = (WORD)nValue;
    }
    m_bySortTitle = byTitle;
    m_bAscending = bAscending;
    m_bAutoResort = bAuto;
    m_nInterval = nInterval;
    m_bSortOn = 1;
    EndDialog(IDOK);
}
