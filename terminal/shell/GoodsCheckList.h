#pragma once
// CGoodsCheckList: an owner-drawn list box (fixed item height, no texts of
// its own) that is either a check list (mode 1: entries with or without a
// check box, the item data the entry's index) or a colour list (mode 2: the
// item data a colour). The owner sets the mode before the first item. At most
// 40 entries.
#include "ListBox.h"
#include "StringArray.h"

const int GOODS_CHECK_LIST_CHECKS = 1;
const int GOODS_CHECK_LIST_COLORS = 2;
const int GOODS_CHECK_LIST_MAX_ENTRIES = 40;
const int GOODS_CHECK_LIST_ITEM_HEIGHT = 20;
// Entry states: the entry has a box; its box is checked.
const WORD GOODS_CHECK_HAS_BOX = 0x01;
const WORD GOODS_CHECK_CHECKED = 0x10;

// The order of colours in the colour lists: equal colours are equal; else
// the smaller sum of red, green and blue first; with equal sums crSecond
// comes first when any of its blue, green or red parts is smaller. -1, 0, 1.
int Gf_CompareColors(COLORREF crFirst, COLORREF crSecond);

class CGoodsCheckList : public CListBox
{
public:
    CGoodsCheckList();

    int SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    // The entry's index, or -1 when the list is full.
    int AddItem(LPCTSTR lpszText, BOOL bHasBox, BOOL bChecked);
    void ResetContent();
    void SetCheck(int nIndex, BOOL bChecked);
    BOOL HasCheckBox(int nIndex) const;
    BOOL GetCheck(int nIndex) const;
    int GetEntryCount() const { return m_nEntries; }
    CString GetEntryText(int nIndex) const;
    int AddColor(COLORREF crColor);
    // The eight colours whose parts are 0 or 255.
    void AddBasicColors();

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;

protected:
    int m_nMode;
    CStringArray m_arrTexts;
    WORD m_wStates[GOODS_CHECK_LIST_MAX_ENTRIES];
    int m_nEntries;

    int AddData(DWORD_PTR dwData);
    BOOL IsEntry(int nIndex) const { return nIndex >= 0 && nIndex < m_nEntries; }
};
