#pragma once
// The two result dialogs of the stock selection: CSelectResultDlg (template
// 278) lists the goods a select returned and can keep them as a user goods
// group; CSelectTestResultDlg (template 287) lists a test's statistics, one
// row per goods. Both are modal, made on the stack by the result handlers,
// and point at the requester's results without owning them.
#include "Dialog.h"
#include "ListCtrl.h"
#include "StockSelectRequester.h"
#include "WordArray.h"

class CDataExchange;

// A list view of the selection dialogs: the main frame's small image list,
// one-click activation and track-select (the frame found as the parent or the
// main window).
void Gf_PrepareSelectList(CListCtrl& list, CWnd* pDialog);
// The goods code and name from the goods table; a goods the table does not
// know shows its id as the code and an empty name.
void Gf_GetSelectGoodsTexts(WORD wGoodsId, CString& strCode, CString& strName);

class CSelectResultDlg : public CDialog
{
public:
    CSelectResultDlg(CWordArray* pIds, CWnd* pParent = NULL);

    CListCtrl m_List; // 1045

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // Command 61464: the goods-group dialog filled with the ids; the dialog
    // stays open.
    afx_msg void OnSaveAsGroup();
    DECLARE_MESSAGE_MAP()

private:
    CWordArray* m_pIds;
};

class CSelectTestResultDlg : public CDialog
{
public:
    CSelectTestResultDlg(StockTestItem* pItems, UINT nCount, CWnd* pParent = NULL);

    CListCtrl m_List; // 1045

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

private:
    StockTestItem* m_pItems;
    UINT m_nCount; // its low 16 bits are used
};
