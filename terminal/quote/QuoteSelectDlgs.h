#pragma once
// The quote list's selection dialogs: the titles of its columns (121), the
// goods of its rows (1652) and the title to put into a column (213). Each is
// built on the stack by the list's command from the list's own columns or
// rows, run modally and read after OK.
#include "ByteArray.h"
#include "Dialog.h"
#include "ListBox.h"
#include "NumEdit.h"
#include "WordArray.h"

// The simple beep of these dialogs (MessageBeep with -1); tests put a recorder
// here. NULL puts the standard beep back; the previous one comes back.
typedef void (*PFN_QUOTE_DIALOG_BEEP)();
PFN_QUOTE_DIALOG_BEEP Gf_SetQuoteDialogBeep(PFN_QUOTE_DIALOG_BEEP pfnBeep);
void Gf_QuoteDialogBeep();

class CTitleSelectDlg : public CDialog
{
public:
    // The title ids of the list's columns in column order (255: no title).
    explicit CTitleSelectDlg(const CByteArray& arColumnTitleIds, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;

    CByteArray m_arChosenIds; // in order
    BOOL m_bOrderChanged;     // replace the columns by the chosen list, else append the new ones
    BOOL m_bListChanged;

    CListBox m_listAll;
    CListBox m_listChosen;

protected:
    CByteArray m_arColumnIds;
    CByteArray m_arAllIds;

    afx_msg void OnAdd();
    afx_msg void OnAddAll();
    afx_msg void OnDown();
    afx_msg void OnUp();
    DECLARE_MESSAGE_MAP()
};

class CGoodsSelectDlg : public CDialog
{
public:
    // The goods ids of the list's rows in row order (0xFFFF: an empty row).
    explicit CGoodsSelectDlg(const CWordArray& arRowGoodsIds, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;

    CWordArray m_arChosenIds; // in order
    BOOL m_bOrderChanged;     // replace the rows by the chosen list, else add the new ones
    BOOL m_bListChanged;      // nothing is taken over without it

    CListBox m_listAll;
    CListBox m_listChosen;
    CNumEdit m_editCode;

    // "%-12s(%s)" of the goods' name and code; "%-12s" of the name alone
    // without a goods record.
    static CString GoodsEntry(WORD wGoodsId);

protected:
    CWordArray m_arRowIds;
    CWordArray m_arAllIds;

    // Inserts the goods at the first selected chosen entry (the order changes)
    // or at the end; the insertion index that follows.
    int InsertChosen(int nAt, WORD wGoodsId, const CString& strEntry);
    int InsertionPoint();

    afx_msg void OnAdd();
    afx_msg void OnAddAll();
    afx_msg void OnDown();
    afx_msg void OnUp();
    afx_msg void OnAddCode();
    DECLARE_MESSAGE_MAP()
};

class CTitleReplaceDlg : public CDialog
{
public:
    // The title ids of the list's columns.
    explicit CTitleReplaceDlg(const CByteArray& arColumnTitleIds, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    BYTE m_byTitleId; // the chosen title
    BOOL m_bNotShown; // 1 unless a column already shows it

    CListBox m_list;

protected:
    CByteArray m_arColumnIds;
    CByteArray m_arAllIds;

    afx_msg void OnDoubleClick();
    DECLARE_MESSAGE_MAP()
};
