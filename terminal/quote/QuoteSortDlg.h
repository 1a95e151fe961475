#pragma once
// CQuoteSortDlg (template 1645): the title to sort a quote list by, ascending
// or descending, automatic re-sorting with its interval (5 to 999 seconds),
// and a button that ends the sort. Built on the stack by the list's sort
// command and read after OK.
#include "ByteArray.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ObArray.h"

class CQuoteSortDlg : public CDialog
{
public:
    // pColumns: the list's columns (CTitleInfo); nIntervalSecs the re-sort interval.
    CQuoteSortDlg(const CObArray* pColumns, BYTE bySortTitle, BOOL bSortedNow, BYTE bySortDir, BOOL bAutoResort,
                  int nIntervalSecs, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    // Results after OK.
    BOOL m_bSortOn; // 0: the rows return to their plain order
    BYTE m_bySortTitle;
    BOOL m_bAscending;
    BOOL m_bAutoResort;
    WORD m_nInterval; // seconds

    CComboBox m_comboTitles;
    // The title ids of the combo box's entries.
    CByteArray m_arEntryIds;

protected:
    CByteArray m_arColumnIds;
    BOOL m_bSortedNow;
    BYTE m_bySortDir;

    void EnableInterval(BOOL bEnable);
    afx_msg void OnAutoResortClicked();
    afx_msg void OnEndSort();
    DECLARE_MESSAGE_MAP()
};
