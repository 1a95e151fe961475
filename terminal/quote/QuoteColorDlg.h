#pragma once
// The quote colour dialog (command 40137 of a quote list): the colours of the
// list's format record and the text colours of the quote titles, chosen from
// sixteen colour buttons or the system's colour dialog. It works on copies:
// OK gives the colours back to the list and the title colours to the global
// title colour table; Cancel changes nothing.
#include "Button.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "TitleColorTable.h"

// The colours of the format record the dialog edits, by item of its list.
enum QuoteColorItem
{
    QUOTE_COLOR_FIXED_BACK = 0,
    QUOTE_COLOR_VALUE_TEXT,
    QUOTE_COLOR_RISE,
    QUOTE_COLOR_FALL,
    QUOTE_COLOR_UNCHANGED,
    QUOTE_COLOR_SPARE,
    QUOTE_COLOR_FLASH,
    QUOTE_COLOR_HEADER_BACK,
    QUOTE_COLOR_HEADER_TEXT,
    QUOTE_COLOR_GRID_LINE,
    QUOTE_COLOR_EVEN_ROW, // "报价单行背景色", added after the template's ten items
    QUOTE_COLOR_ODD_ROW,  // "报价双行背景色"
    QUOTE_COLOR_ITEMS
};

struct QUOTE_COLOR_SET
{
    COLORREF m_crItems[QUOTE_COLOR_ITEMS];
};

const int QUOTE_COLOR_BUTTONS = 16;

class CQuoteColorDlg : public CDialog
{
public:
    // pColors: the list's colours, copied now and written back on OK. The
    // title colours are read from TitleColor.dat now.
    explicit CQuoteColorDlg(QUOTE_COLOR_SET* pColors, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    // The colour of an item of the list (title items through the table copy);
    // FALSE for an item that edits nothing.
    BOOL GetItemColor(int nItem, COLORREF& crColor) const;
    void SetItemColor(int nItem, COLORREF crColor);

    QUOTE_COLOR_SET m_colors;   // the copy being edited
    CTitleColorTable m_table;   // the copy of the title colours
    QUOTE_COLOR_SET* m_pColors; // the list's own
    BOOL m_bAllTitles;          // after OK: every title takes the value text colour
    COLORREF m_crButtons[QUOTE_COLOR_BUTTONS];

    CComboBox m_comboItem;
    CBitmapButton m_buttons[QUOTE_COLOR_BUTTONS];

protected:
    // The title id of a title item, found again by its name; 0 when none.
    BYTE ItemTitleId(int nItem) const;

    afx_msg void OnSelectItem();
    afx_msg void OnColorButton(UINT nID);
    afx_msg void OnFreeColor();
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()
};
