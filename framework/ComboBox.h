#pragma once
// CComboBox: a combo box with GBK item texts.
//
// As with the list box, an owner-drawn combo box without CBS_HASSTRINGS
// keeps no texts: the "string" of AddString, InsertString and the searches is
// the item data itself. Edit selections are GBK byte offsets of the text.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <string>

class FWAPI CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    virtual ~CComboBox();

    // dwStyle: WS_ and CBS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- General ----
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect); // -1 clears the selection and the edit text
    LCID GetLocale() const;
    LCID SetLocale(LCID nNewLocale);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int InitStorage(int nItems, UINT nBytes);
    void SetHorizontalExtent(UINT nExtent);
    UINT GetHorizontalExtent() const;
    int SetDroppedWidth(UINT nWidth);
    int GetDroppedWidth() const;
    BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const;
    BOOL SetMinVisibleItems(int iMinVisible);

    // ---- Edit field ----
    // Start in the low word, end in the high word.
    DWORD GetEditSel() const;
    // Length limit of the edit field in characters (0: the largest).
    BOOL LimitText(int nMaxChars);
    // nStartChar -1 removes the selection; nEndChar -1 runs to the end.
    BOOL SetEditSel(int nStartChar, int nEndChar);

    // ---- Items ----
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);
    // Text of an item into a buffer of at least GetLBTextLen + 1 bytes; its length in bytes.
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    // Length of an item's text in GBK bytes; CB_ERR for a bad index.
    int GetLBTextLen(int nIndex) const;
    // nIndex -1: the selection field.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int SetExtendedUI(BOOL bExtended = TRUE);
    BOOL GetExtendedUI() const;
    void GetDroppedControlRect(LPRECT lprect) const;
    BOOL GetDroppedState() const;

    // ---- Operations ----
    void ShowDropDown(BOOL bShowIt = TRUE);
    int AddString(LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    int InsertString(int nIndex, LPCTSTR lpszString);
    void ResetContent();
    int Dir(UINT attr, LPCTSTR lpszWildCard);
    // Searches start after nStartAfter (-1: from the top) and wrap; CB_ERR when none.
    // FindString and SelectString match a prefix, FindStringExact the whole
    // text; all ignore case. SelectString puts the found item in the edit field.
    int FindString(int nStartAfter, LPCTSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszString);

    // Clipboard on the edit field
    void Clear();
    void Copy();
    void Cut();
    void Paste();

    // ---- Owner-draw (called when the parent hands the message back) ----
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    BOOL HasStrings() const;
    // The text of the edit field (or selection field) in UTF-16.
    std::wstring EditTextW() const;
};
