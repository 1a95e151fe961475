#pragma once
// The sortable report list of the analysis tools.
//
// CSortHeaderCtrl: a list's header that marks the sort column with an arrow
// (the item becomes owner-drawn when it is first marked).
//
// CSortListCtrl: a report list that sorts its rows when a column header is
// clicked (the same column again reverses the order, another one starts
// ascending), can draw whole rows as selected (owner-drawn rows, full-row
// display) and can own the objects its rows point to: with item-data deletion
// on, each row's item data is a CObject that the list deletes once, when the
// row is deleted or the list is destroyed. Derived lists compare two rows in
// CompareItems by the current sort column and order.
#include "HeaderCtrl.h"
#include "ListCtrl.h"

class CSortHeaderCtrl : public CHeaderCtrl
{
public:
    CSortHeaderCtrl();
    virtual ~CSortHeaderCtrl() override;

    // Marks the column (-1: none) and the order; the previous sort column back.
    int SetSortImage(int nColumn, BOOL bAscending);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    int m_nSortColumn;
    BOOL m_bSortAscending;

    DECLARE_MESSAGE_MAP()
};

class CSortListCtrl : public CListCtrl
{
public:
    CSortListCtrl(BOOL bHeaderSort = TRUE, BOOL bDeleteItemData = FALSE);
    virtual ~CSortListCtrl() override;

    virtual void PreSubclassWindow() override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Negative, 0 or positive as the row of item data 1 goes before, with or
    // after the row of item data 2 in the current column and order; the base
    // keeps the order (0).
    virtual int CompareItems(LPARAM lParam1, LPARAM lParam2);

    // Nothing while header sorting is off; in report view the header shows the
    // column and order first.
    void SortColumn(int nColumn, BOOL bAscending);
    // Sorts again by the current column and order (nothing before a first sort).
    void Resort();
    int GetSortColumn() const;
    BOOL IsSortAscending() const;
    // Owner-drawn rows on or off; TRUE when the list's style changed.
    BOOL SetFullRowSelect(BOOL bFullRowSelect);
    BOOL GetFullRowSelect() const { return m_bFullRowSelect; }
    // Repaints the focused row and, without LVS_SHOWSELALWAYS, every selected row.
    void RepaintSelectedItems();

    // What the list was last given (LVM_SETTEXTCOLOR, LVM_SETTEXTBKCOLOR,
    // LVM_SETBKCOLOR, the state image list's icon width).
    COLORREF GetStoredTextColor() const { return m_crText; }
    COLORREF GetStoredTextBkColor() const { return m_crTextBk; }
    COLORREF GetStoredBkColor() const { return m_crBk; }
    int GetStateImageWidth() const { return m_nStateImageWidth; }
    CSortHeaderCtrl& GetSortHeader() { return m_ctlHeader; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTextColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTextBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnDestroy();

    BOOL IsReportView() const;
    // Attaches the header member to the list's header (its child with id 0)
    // once that exists, when header sorting is on.
    void AttachHeader();
    // Repaints the selected rows unless the other window is the list's own
    // child (its label editor).
    void RepaintAfterFocusChange(CWnd* pOtherWnd);
    // Deletes the object of one row's item data (when the list owns them) and
    // clears it, so that it is never deleted twice.
    void DeleteOwnedItemData(LPARAM lParam);

    static int CALLBACK CompareFunction(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    int m_nStateImageWidth;
    COLORREF m_crText;
    COLORREF m_crTextBk;
    COLORREF m_crBk;
    CSortHeaderCtrl m_ctlHeader;
    BOOL m_bHeaderSort;
    BOOL m_bFullRowSelect;
    BOOL m_bDeleteItemData;

    // The row text of DrawItem, shared by all lists of this class; a text is
    // cut only between two GBK characters.
    static char s_szRowText[260];

    DECLARE_MESSAGE_MAP()
};
