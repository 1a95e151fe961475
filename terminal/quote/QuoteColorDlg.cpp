/*
 * Lets the user assign colours to the parts of a quote list and to its titles, working on copies
 * until OK. The position in the combo box decides where a colour lives: the first twelve items
 * index m_colors directly, later ones lead by their text to a title id in m_table. GetItemColor
 * and SetItemColor hide that difference from the button handlers. OnOK copies both sets back to
 * their owners.
 */
#include "QuoteColorDlg.h"

#include "ColorDialog.h"
#include "ModalAnswerer.h"
#include "TitleManager.h"
#include "QuoteDlgIds.h"

namespace
{
// A COLORREF holds blue, green and red from high to low byte, so 0xFF0000 is blue and 0x0000FF is
// red. The order must match the button ids, which are turned into an index by subtracting the
// first id.
const COLORREF BUTTON_COLORS[QUOTE_COLOR_BUTTONS] = {
    0x000000, 0x800080, 0xFF0000, 0x000080, 0x808000, 0x800000, 0x808080, 0x008080,
    0x008000, 0x00FF00, 0xC0C0C0, 0xFFFF00, 0xFF00FF, 0x0000FF, 0xFFFFFF, 0x00FFFF,
};
const int TITLE_ITEM_FIRST = QUOTE_COLOR_ITEMS; // items 12 to 77: titles 1 to 66
}

// clang-format off
BEGIN_MESSAGE_MAP(CQuoteColorDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_QUOTE_COLOR_ITEM, OnSelectItem)
    ON_COMMAND_RANGE(IDC_QUOTE_COLOR_FIRST, IDC_QUOTE_COLOR_LAST, OnColorButton)
    ON_BN_CLICKED(IDC_QUOTE_COLOR_FREE, OnFreeColor)
    ON_BN_CLICKED(IDC_QUOTE_COLOR_DEFAULT, OnDefaults)
END_MESSAGE_MAP()
// clang-format on

CQuoteColorDlg::CQuoteColorDlg(QUOTE_COLOR_SET* pColors, CWnd* pParent)
    : CDialog(IDD_QUOTE_COLOR, pParent), m_pColors(pColors), m_bAllTitles(FALSE)
{
    m_colors = *pColors;
    for (int i = 0; i < QUOTE_COLOR_BUTTONS; ++i)
        m_crButtons[i] = BUTTON_COLORS[i];
}

BOOL CQuoteColorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_comboItem.SubclassDlgItem(IDC_QUOTE_COLOR_ITEM, this);
    for (int i = 0; i < QUOTE_COLOR_BUTTONS; ++i)
    {
        m_crButtons[i] = BUTTON_COLORS[i];
        m_buttons[i].AutoLoad(IDC_QUOTE_COLOR_FIRST + i, this);
    }
    // These two texts must land at positions 10 and 11, behind the template's ten, because the
    // position is used as a QuoteColorItem. A title without a name still gets an entry, so the
    // number of items stays the same.
    m_comboItem.AddString("报价单行背景色");
    m_comboItem.AddString("报价双行背景色");
    for (int nTitle = 1; nTitle <= TITLE_COLOR_COUNT; ++nTitle)
    {
        char szName[TITLE_TEXT_SIZE + 1] = {};
        if (GpTitleManager != NULL)
            GpTitleManager->GetTitleName(BYTE(nTitle), szName, int(sizeof(szName)));
        m_comboItem.AddString(szName);
    }
    return TRUE;
}

// Goes by the entry's text rather than its position, and gives 0 for the record's own items, an
// empty name or a name the title manager does not find.
BYTE CQuoteColorDlg::ItemTitleId(int nItem) const
{
    if (nItem < TITLE_ITEM_FIRST || GpTitleManager == NULL)
        return 0;
    CString strName;
    m_comboItem.GetLBText(nItem, strName);
    BYTE byTitleId = 0;
    if (strName.IsEmpty() || !GpTitleManager->FindTitleId(strName, &byTitleId))
        return 0;
    return byTitleId;
}

// With no selection nItem is -1, which passes neither as a record item nor as a title, so title id
// 0 goes to the validity check. On FALSE crColor is left as it was.
BOOL CQuoteColorDlg::GetItemColor(int nItem, COLORREF& crColor) const
{
    if (nItem >= 0 && nItem < QUOTE_COLOR_ITEMS)
    {
        crColor = m_colors.m_crItems[nItem];
        return TRUE;
    }
    BYTE byTitleId = ItemTitleId(nItem);
    if (!CTitleColorTable::IsValidTitleId(byTitleId))
        return FALSE;
    m_table.GetColor(byTitleId, crColor);
    return TRUE;
}

void CQuoteColorDlg::SetItemColor(int nItem, COLORREF crColor)
{
    if (nItem >= 0 && nItem < QUOTE_COLOR_ITEMS)
        m_colors.m_crItems[nItem] = crColor;
    else
        m_table.SetColor(ItemTitleId(nItem), crColor);
}

void CQuoteColorDlg::OnSelectItem()
{
    COLORREF crColor = 0;
    if (!GetItemColor(m_comboItem.GetCurSel(), crColor))
        return;
    // The button of that colour takes the focus, else the free colour button.
    UINT nFocus = IDC_QUOTE_COLOR_FREE;
    // The first exact match wins: 0x0000FF is found at index 13, so the focus goes to the first
    // button id plus 13.
    for (int i = 0; i < QUOTE_COLOR_BUTTONS; ++i)
    {
        if (m_crButtons[i] == crColor)
        {
            nFocus = IDC_QUOTE_COLOR_FIRST + i;
            break;
        }
    }
    if (CWnd* pButton = GetDlgItem(nFocus))
        GotoDlgCtrl(pButton);
}

void CQuoteColorDlg::OnColorButton(UINT nID)
{
    int nItem = m_comboItem.GetCurSel();
    if (nItem < 0 || nID < IDC_QUOTE_COLOR_FIRST || nID > IDC_QUOTE_COLOR_LAST)
        return;
    SetItemColor(nItem, m_crButtons[nID - IDC_QUOTE_COLOR_FIRST]);
}

void CQuoteColorDlg::OnFreeColor()
{
    int nItem = m_comboItem.GetCurSel();
    COLORREF crColor = 0;
    if (nItem < 0 || !GetItemColor(nItem, crColor))
    {
        AfxMessageBox("请先选择项目!");
        return;
    }
    CColorDialog dlg(crColor, 0, this);
    if (dlg.DoModal() == IDOK)
        SetItemColor(nItem, dlg.GetColor());
}

// Resets six of the twelve record colours, and in the copy alone, so Cancel still drops the
// change. The other six and the title colours keep their values.
void CQuoteColorDlg::OnDefaults()
{
    m_colors.m_crItems[QUOTE_COLOR_FIXED_BACK] = 0xFFFFFF;
    m_colors.m_crItems[QUOTE_COLOR_VALUE_TEXT] = 0x000000;
    m_colors.m_crItems[QUOTE_COLOR_RISE] = 0x0000FF;
    m_colors.m_crItems[QUOTE_COLOR_FALL] = 0x008000;
    m_colors.m_crItems[QUOTE_COLOR_HEADER_BACK] = 0xC0C0C0;
    m_colors.m_crItems[QUOTE_COLOR_HEADER_TEXT] = 0x000000;
}

void CQuoteColorDlg::OnOK()
{
    *m_pColors = m_colors;
    if (GpTitleColorTable != NULL)
        *GpTitleColorTable = m_table;
    // The check box is read before the base handler ends the dialog, so the caller finds the
    // answer in the member afterwards.
    m_bAllTitles = IsDlgButtonChecked(IDC_QUOTE_COLOR_ALL) != 0;
    CDialog::OnOK();
}
