#pragma once
// CSysTestResultDlg (template 283): every tested combination of one stock and
// trading system of the trading-system test, one row per CTestResultItem,
// sortable by any column, with the best combination selected. Its list
// CTestResultList draws the cells from the records on demand and owns them.
#include "Dialog.h"
#include "PtrArray.h"
#include "SortListCtrl.h"
#include "Time.h"

struct CBaseIndexSet;
class CTestResultItem;

class CTestResultList : public CSortListCtrl
{
public:
    // Header sorting and item-data deletion on.
    CTestResultList();

    virtual int CompareItems(LPARAM lParam1, LPARAM lParam2) override;
    // The text of a cell (columns 1 to 8 empty when the record has no trades).
    static CString CellText(const CTestResultItem& item, int nColumn);

protected:
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};

class CSysTestResultDlg : public CDialog
{
public:
    explicit CSysTestResultDlg(CWnd* pParent = NULL);

    CTestResultList m_List;    // 1296
    CPtrArray* m_pResults;     // the caller's CTestResultItem records
    CTime m_timeStart;
    CTime m_timeEnd;
    const CBaseIndexSet* m_pSystem;
    WORD m_wGoodsId;
    INT32 m_nBestParams[4];
    BOOL m_bHasBest; // FALSE: no best-parameter file, row 0 is selected
    BOOL m_bHandedOver; // the list owns the records: the array is emptied at the end

    // Inserts the rows; the row of the best parameters (the last equal
    // record), 0 when none.
    int FillList();

    virtual void OnOK() override;
    virtual void OnCancel() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnClose();
    // However the dialog ends, the caller's array no longer holds the records
    // the list deletes.
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
