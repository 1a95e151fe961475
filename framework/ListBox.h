#pragma once
// CListBox: a list box with GBK item texts; and CCheckListBox, an owner-drawn
// list box with a check box in front of every item.
//
// An owner-drawn list box without LBS_HASSTRINGS keeps no texts: the
// "string" of AddString, InsertString and the searches is the item data
// itself, passed on untouched.
#include "FrameworkDefs.h"
#include "Wnd.h"

// Sent by a check list box to its parent (WM_COMMAND) when the user changed a check.
#define CLBN_CHKCHANGE                   40
#define ON_CLBN_CHKCHANGE(id, memberFxn) ON_CONTROL(CLBN_CHKCHANGE, id, memberFxn)

class FWAPI CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    virtual ~CListBox();

    // dwStyle: WS_ and LBS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- General ----
    int GetCount() const;
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int cxExtent);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    LCID GetLocale() const;
    LCID SetLocale(LCID nNewLocale);
    // Reserves room for nItems items of nBytes text bytes in all.
    int InitStorage(int nItems, UINT nBytes);
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

    // ---- Items ----
    DWORD_PTR GetItemData(int nIndex) const;
    void* GetItemDataPtr(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    int GetSel(int nIndex) const;
    // Text of an item into a buffer of at least GetTextLen + 1 bytes; its length in bytes.
    int GetText(int nIndex, LPTSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    // Length of an item's text in GBK bytes; LB_ERR for a bad index.
    int GetTextLen(int nIndex) const;
    void SetColumnWidth(int cxWidth);
    BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
    void SetTabStops();
    BOOL SetTabStops(const int& cxEachStop);
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetCaretIndex() const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);

    // ---- Single selection ----
    int GetCurSel() const;
    int SetCurSel(int nSelect);

    // ---- Multiple selection ----
    int SetSel(int nIndex, BOOL bSelect = TRUE); // -1: every item
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, LPINT rgIndex) const;
    void SetAnchorIndex(int nIndex);
    int GetAnchorIndex() const;
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);

    // ---- Strings ----
    int AddString(LPCTSTR lpszItem);
    int DeleteString(UINT nIndex);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    void ResetContent();
    int Dir(UINT attr, LPCTSTR lpszWildCard);
    // Searches start after nStartAfter (-1: from the top) and wrap; LB_ERR when none.
    // FindString and SelectString match a prefix, FindStringExact the whole text;
    // all ignore case.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszItem);

    // ---- Owner-draw (called when the parent hands the message back) ----
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    // LBS_WANTKEYBOARDINPUT: -2 handled, -1 default action, else the item to go to.
    virtual int VKeyToItem(UINT nKey, UINT nIndex);
    virtual int CharToItem(UINT nKey, UINT nIndex);

    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // TRUE when the items carry texts (not an owner-drawn list without LBS_HASSTRINGS).
    BOOL HasStrings() const;
};

// Check states are BST_UNCHECKED (0), BST_CHECKED (1) and BST_INDETERMINATE
// (2, with the BS_AUTO3STATE / BS_3STATE check style). The item data the
// program sets and gets is its own; the check state is kept beside it.
class FWAPI CCheckListBox : public CListBox
{
    DECLARE_DYNAMIC(CCheckListBox)
public:
    CCheckListBox();
    virtual ~CCheckListBox();

    // dwStyle must hold LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE or BS_AUTO3STATE.
    void SetCheckStyle(UINT nStyle);
    UINT GetCheckStyle();
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex);
    // A disabled item keeps its check and does not react to the user.
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex);
    // The least item height that fits the check box and the font.
    virtual int CalcMinimumItemHeight();

    // Draws the check box, then calls DrawItem for the rest of the item
    // (its rectangle starts after the box, its item data is the program's).
    virtual void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void PreMeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Draws the item's text (the default for a list with texts).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void PreSubclassWindow() override;

    // Width of the check box column in pixels.
    int GetCheckBoxWidth() const { return 16; }

protected:
    // The user clicked the box or pressed the space bar on item nIndex.
    void ToggleByUser(int nIndex);

private:
    struct CheckItems;
    CheckItems* m_pItems; // the check data of every item
    UINT m_nStyle;

    void WrapItem(int nIndex);
    void UnwrapAll();
    void* ItemCheckData(int nIndex) const;
    DWORD_PTR UserData(DWORD_PTR dwItemData) const;
};
