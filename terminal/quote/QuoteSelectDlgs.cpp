/*
 * Lets the user copy entries from a list of everything available into an ordered chosen list, or
 * pick a single entry as a replacement. A list box and an id array run in parallel: entry i of the
 * box belongs to element i of the array, so an insertion, removal or move has to touch both. This
 * holds only while the boxes keep insertion order and do not sort. The handlers edit the chosen
 * pair and raise flags, which the caller reads after the dialog has closed. Helpers shared between
 * the dialogs do the moving, the title look-up and the beeping.
 */
#include "QuoteSelectDlgs.h"

#include "GoodsManager.h"
#include "TitleManager.h"
#include "QuoteDlgIds.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace
{
void StandardBeep()
{
    ::MessageBeep(UINT(-1));
}

// Never NULL: it starts with the standard beep, and the setter replaces NULL by it. That is why
// Gf_QuoteDialogBeep calls it without a check.
PFN_QUOTE_DIALOG_BEEP g_pfnQuoteDialogBeep = StandardBeep;

CString TitleName(BYTE byTitleId)
{
    // Zero-filled, so without a title manager the result is an empty string rather than stack
    // garbage.
    char szName[TITLE_TEXT_SIZE + 1] = {};
    if (GpTitleManager != NULL)
        GpTitleManager->GetTitleName(byTitleId, szName, int(sizeof(szName)));
    return CString(szName);
}

// Every title of the title table in table order.
void AllTitles(CByteArray& arIds)
{
    arIds.RemoveAll();
    if (GpTitleManager == NULL)
        return;
    CTitleItem item;
    // TRUE starts the walk at the first title and FALSE continues it; anything but 1 ends it, and
    // item is read only after a 1.
    for (int nMore = GpTitleManager->GetNextTitle(&item, TRUE); nMore == 1;
         nMore = GpTitleManager->GetNextTitle(&item, FALSE))
        arIds.Add(item.m_byTitleId);
}

// Indices of the selected entries in ascending order, as LB_GETSELITEMS delivers them; callers
// rely on front() being the topmost and back() the lowest.
std::vector<int> Selection(const CListBox& list)
{
    // GetSelCount gives LB_ERR (-1) for a single-selection box, which must not become a huge
    // size_t; it counts as no selection.
    std::vector<int> selected(size_t(list.GetSelCount() > 0 ? list.GetSelCount() : 0));
    if (!selected.empty())
        selected.resize(size_t(list.GetSelItems(int(selected.size()), selected.data())));
    return selected;
}

// Moves the selected block of the list (first to last selected entry) by one
// entry: down takes the entry just below the block and puts it in front of it,
// up takes the entry just above and puts it behind. The ids follow. FALSE
// (nothing changed) without a selection or at the end it moves towards.
template <class ARRAY>
BOOL MoveBlock(CListBox& list, ARRAY& arIds, BOOL bDown)
{
    std::vector<int> selected = Selection(list);
    if (selected.empty())
        return FALSE;
    int nFirst = selected.front();
    int nLast = selected.back();
    int nCount = list.GetCount();
    int nFrom, nTo;
    if (bDown)
    {
        if (nLast >= nCount - 1)
            return FALSE;
        // Moving the one neighbour across the block replaces moving the block itself. With entries
        // 2 and 3 selected, down takes entry 4 and inserts it at 2, so the block ends up at 3 and
        // 4.
        nFrom = nLast + 1;
        nTo = nFirst;
    }
    else
    {
        if (nFirst <= 0)
            return FALSE;
        // With entries 2 and 3 selected, up takes entry 1. Deleting it shifts the block to 1 and
        // 2, so inserting at the old nLast, 3, lands directly behind the block.
        nFrom = nFirst - 1;
        nTo = nLast;
    }
    // Tested before anything is touched, so that a refused move leaves the box and the ids as they
    // were.
    if (nFrom >= arIds.GetSize() || nTo > arIds.GetSize())
        return FALSE;
    CString strEntry;
    list.GetText(nFrom, strEntry);
    list.SetRedraw(FALSE);
    list.DeleteString(UINT(nFrom));
    list.InsertString(nTo, strEntry);
    // The id has to be fetched before RemoveAt, which shifts the following ids down into its
    // place.
    auto id = arIds.GetAt(nFrom);
    arIds.RemoveAt(nFrom);
    arIds.InsertAt(nTo, id);
    // The block stays selected where it went.
    for (int n : selected)
        list.SetSel(bDown ? n + 1 : n - 1, TRUE);
    list.SetRedraw(TRUE);
    list.Invalidate();
    return TRUE;
}

template <class ARRAY, class VALUE>
BOOL Contains(const ARRAY& arIds, VALUE value)
{
    for (int i = 0; i < arIds.GetSize(); ++i)
    {
        if (arIds.GetAt(i) == value)
            return TRUE;
    }
    return FALSE;
}
}

PFN_QUOTE_DIALOG_BEEP Gf_SetQuoteDialogBeep(PFN_QUOTE_DIALOG_BEEP pfnBeep)
{
    PFN_QUOTE_DIALOG_BEEP pfnOld = g_pfnQuoteDialogBeep;
    // NULL is turned into the standard beep here, which keeps the pointer callable at all times.
    g_pfnQuoteDialogBeep = pfnBeep != NULL ? pfnBeep : StandardBeep;
    return pfnOld;
}

void Gf_QuoteDialogBeep()
{
    g_pfnQuoteDialogBeep();
}

// ---- Title selection ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CTitleSelectDlg, CDialog)
    ON_BN_CLICKED(IDC_QUOTE_ADD, OnAdd)
    ON_LBN_DBLCLK(IDC_QUOTE_ALL, OnAdd)
    ON_BN_CLICKED(IDC_QUOTE_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_QUOTE_DOWN, OnDown)
    ON_BN_CLICKED(IDC_QUOTE_UP, OnUp)
END_MESSAGE_MAP()
// clang-format on

CTitleSelectDlg::CTitleSelectDlg(const CByteArray& arColumnTitleIds, CWnd* pParent)
    : CDialog(IDD_TITLE_SELECT, pParent), m_bOrderChanged(FALSE), m_bListChanged(FALSE)
{
    // A copy, so the dialog works on its own ids whatever happens to the caller's array
    // afterwards.
    m_arColumnIds.Copy(arColumnTitleIds);
}

BOOL CTitleSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_listAll.SubclassDlgItem(IDC_QUOTE_ALL, this);
    m_listChosen.SubclassDlgItem(IDC_QUOTE_CHOSEN, this);
    AllTitles(m_arAllIds);
    m_listAll.SetRedraw(FALSE);
    for (int i = 0; i < m_arAllIds.GetSize(); ++i)
        m_listAll.AddString(TitleName(m_arAllIds[i]));
    m_listAll.SetRedraw(TRUE);
    m_listChosen.SetRedraw(FALSE);
    m_arChosenIds.RemoveAll();
    for (int i = 0; i < m_arColumnIds.GetSize(); ++i)
    {
        // Columns without a title are left out of both the box and the ids; skipping them in only
        // one would shift all later indices.
        if (m_arColumnIds[i] == 255)
            continue;
        m_listChosen.AddString(TitleName(m_arColumnIds[i]));
        m_arChosenIds.Add(m_arColumnIds[i]);
    }
    m_listChosen.SetRedraw(TRUE);
    return TRUE;
}

// Inserts the selected titles in front of the first selected chosen entry, or at the end if none
// is selected. An insertion in the middle counts as a change of order, because appending the new
// titles could not reproduce it.
void CTitleSelectDlg::OnAdd()
{
    std::vector<int> selected = Selection(m_listAll);
    if (selected.empty())
        return;
    m_bListChanged = TRUE;
    std::vector<int> chosen = Selection(m_listChosen);
    int nAt = m_listChosen.GetCount();
    if (!chosen.empty())
    {
        nAt = chosen.front();
        m_bOrderChanged = TRUE;
    }
    for (int nIndex : selected)
    {
        if (nIndex >= m_arAllIds.GetSize())
            continue;
        CString strName;
        m_listAll.GetText(nIndex, strName);
        // A title already chosen is told by its name.
        if (m_listChosen.FindStringExact(-1, strName) != LB_ERR)
            continue;
        m_listChosen.InsertString(nAt, strName);
        m_arChosenIds.InsertAt(nAt, m_arAllIds[nIndex]);
        // Advancing the position keeps the added titles in their own order: A and B inserted at 2
        // end up at 2 and 3, and the former entry 2 moves to 4.
        ++nAt;
    }
}

// Rebuilds the chosen list in title table order, discarding what was chosen before.
// m_bOrderChanged keeps its earlier value.
void CTitleSelectDlg::OnAddAll()
{
    m_listChosen.SetRedraw(FALSE);
    m_listChosen.ResetContent();
    m_arChosenIds.RemoveAll();
    for (int i = 0; i < m_arAllIds.GetSize(); ++i)
    {
        m_listChosen.AddString(TitleName(m_arAllIds[i]));
        m_arChosenIds.Add(m_arAllIds[i]);
    }
    m_listChosen.SetRedraw(TRUE);
    m_listChosen.Invalidate();
    m_bListChanged = TRUE;
}

// MoveBlock refuses without a selection or when the block is already at the bottom; the beep is
// the only feedback then, and the flag stays as it was.
void CTitleSelectDlg::OnDown()
{
    if (MoveBlock(m_listChosen, m_arChosenIds, TRUE))
        m_bOrderChanged = TRUE;
    else
        Gf_QuoteDialogBeep();
}

void CTitleSelectDlg::OnUp()
{
    if (MoveBlock(m_listChosen, m_arChosenIds, FALSE))
        m_bOrderChanged = TRUE;
    else
        Gf_QuoteDialogBeep();
}

// ---- Goods selection ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CGoodsSelectDlg, CDialog)
    ON_BN_CLICKED(IDC_QUOTE_ADD, OnAdd)
    ON_LBN_DBLCLK(IDC_QUOTE_ALL, OnAdd)
    ON_BN_CLICKED(IDC_QUOTE_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_QUOTE_DOWN, OnDown)
    ON_BN_CLICKED(IDC_QUOTE_UP, OnUp)
    ON_BN_CLICKED(IDC_GOODS_ADD_CODE, OnAddCode)
END_MESSAGE_MAP()
// clang-format on

CGoodsSelectDlg::CGoodsSelectDlg(const CWordArray& arRowGoodsIds, CWnd* pParent)
    : CDialog(IDD_GOODS_SELECT, pParent), m_bOrderChanged(FALSE), m_bListChanged(FALSE)
{
    m_arRowIds.Copy(arRowGoodsIds);
}

// The name is padded to 12 characters so that the codes line up: "ABC" with code "12" gives "ABC",
// nine blanks and "(12)". Without a record the entry is twelve blanks, the same text for each such
// goods.
CString CGoodsSelectDlg::GoodsEntry(WORD wGoodsId)
{
    CString strEntry;
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo == NULL)
    {
        strEntry.Format("%-12s", "");
        return strEntry;
    }
    // One byte more than the field and zero-filled, so a name that fills the whole field is still
    // terminated for Format.
    char szName[sizeof(pInfo->m_szName) + 1] = {};
    memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    char szCode[sizeof(pInfo->m_szCode) + 1];
    pInfo->GetCode(szCode);
    strEntry.Format("%-12s(%s)", szName, szCode);
    return strEntry;
}

BOOL CGoodsSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_listAll.SubclassDlgItem(IDC_QUOTE_ALL, this);
    m_listChosen.SubclassDlgItem(IDC_QUOTE_CHOSEN, this);
    m_editCode.SubclassDlgItem(IDC_GOODS_CODE, this, NUMEDIT_NUMBER | NUMEDIT_LETTER);
    m_arAllIds.RemoveAll();
    m_listAll.SetRedraw(FALSE);
    CGoodsMainInfo* pInfo = NULL;
    if (GpGoodsManager != NULL)
    {
        // The walk stops at a NULL record as well as at a return other than 1, since pInfo is
        // dereferenced in the body.
        for (int nMore = GpGoodsManager->GetNextGoods(&pInfo, TRUE); nMore == 1 && pInfo != NULL;
             nMore = GpGoodsManager->GetNextGoods(&pInfo, FALSE))
        {
            m_listAll.AddString(GoodsEntry(pInfo->m_wGoodsId));
            m_arAllIds.Add(pInfo->m_wGoodsId);
        }
    }
    m_listAll.SetRedraw(TRUE);
    m_listChosen.SetRedraw(FALSE);
    m_arChosenIds.RemoveAll();
    for (int i = 0; i < m_arRowIds.GetSize(); ++i)
    {
        // Empty rows get neither an entry nor an id, which keeps the chosen box and m_arChosenIds
        // in step.
        if (m_arRowIds[i] == 0xFFFF)
            continue;
        m_listChosen.AddString(GoodsEntry(m_arRowIds[i]));
        m_arChosenIds.Add(m_arRowIds[i]);
    }
    m_listChosen.SetRedraw(TRUE);
    // Looking up by code is the initial choice. CheckRadioButton clears every button in the id
    // range, so the ids of this group have to lie between these two.
    CheckRadioButton(IDC_GOODS_BY_CODE, IDC_GOODS_BY_USERCODE, IDC_GOODS_BY_CODE);
    return TRUE;
}

// Has a side effect: with a chosen entry selected it also marks the order as changed. Call it once
// per insertion run and carry on with the index InsertChosen returns.
int CGoodsSelectDlg::InsertionPoint()
{
    std::vector<int> chosen = Selection(m_listChosen);
    if (chosen.empty())
        return m_listChosen.GetCount();
    m_bOrderChanged = TRUE;
    return chosen.front();
}

int CGoodsSelectDlg::InsertChosen(int nAt, WORD wGoodsId, const CString& strEntry)
{
    // Clamped to the id count so that the box and the array receive the entry at the same index.
    if (nAt > m_arChosenIds.GetSize())
        nAt = m_arChosenIds.GetSize();
    m_listChosen.InsertString(nAt, strEntry);
    m_arChosenIds.InsertAt(nAt, wGoodsId);
    m_bListChanged = TRUE;
    return nAt + 1;
}

void CGoodsSelectDlg::OnAdd()
{
    std::vector<int> selected = Selection(m_listAll);
    if (selected.empty())
        return;
    int nAt = InsertionPoint();
    for (int nIndex : selected)
    {
        // Duplicates are told by id here, not by name as in the title dialog. Ids inserted earlier
        // in this loop are seen too.
        if (nIndex >= m_arAllIds.GetSize() || Contains(m_arChosenIds, m_arAllIds[nIndex]))
            continue;
        CString strEntry;
        m_listAll.GetText(nIndex, strEntry);
        nAt = InsertChosen(nAt, m_arAllIds[nIndex], strEntry);
    }
}

void CGoodsSelectDlg::OnAddAll()
{
    m_listChosen.SetRedraw(FALSE);
    m_listChosen.ResetContent();
    m_arChosenIds.RemoveAll();
    for (int i = 0; i < m_arAllIds.GetSize(); ++i)
    {
        CString strEntry;
        // The text is taken over from the full list, whose index i matches m_arAllIds[i], so no
        // goods record has to be looked up again.
        m_listAll.GetText(i, strEntry);
        m_listChosen.AddString(strEntry);
        m_arChosenIds.Add(m_arAllIds[i]);
    }
    m_listChosen.SetRedraw(TRUE);
    m_listChosen.Invalidate();
    m_bListChanged = TRUE;
}

void CGoodsSelectDlg::OnDown()
{
    if (!MoveBlock(m_listChosen, m_arChosenIds, TRUE))
    {
        Gf_QuoteDialogBeep();
        return;
    }
    m_bOrderChanged = TRUE;
    // A mere move must raise this flag as well, because nothing is taken over without it.
    m_bListChanged = TRUE;
}

void CGoodsSelectDlg::OnUp()
{
    if (!MoveBlock(m_listChosen, m_arChosenIds, FALSE))
    {
        Gf_QuoteDialogBeep();
        return;
    }
    m_bOrderChanged = TRUE;
    m_bListChanged = TRUE;
}

// Adds the goods whose code was typed, looked up by the kind of code the radio buttons select. An
// empty text, a missing goods manager and an unknown code all leave pInfo NULL and end in the
// beep.
void CGoodsSelectDlg::OnAddCode()
{
    CString strCode;
    m_editCode.GetWindowText(strCode);
    CGoodsMainInfo* pInfo = NULL;
    int nRadio = GetCheckedRadioButton(IDC_GOODS_BY_CODE, IDC_GOODS_BY_USERCODE);
    if (GpGoodsManager != NULL && !strCode.IsEmpty())
    {
        // Both look-ups ignore case; of several goods of one code the first.
        if (nRadio == IDC_GOODS_BY_CODE)
            GpGoodsManager->FindGoodsByCode(strCode, &pInfo, NULL);
        else if (nRadio == IDC_GOODS_BY_USERCODE)
            pInfo = GpGoodsManager->FindGoodsByUserCode(strCode);
    }
    if (pInfo == NULL)
    {
        Gf_QuoteDialogBeep();
        return;
    }
    CString strEntry = GoodsEntry(pInfo->m_wGoodsId);
    // Already chosen goods are passed over silently. The test comes before InsertionPoint, so a
    // duplicate does not mark the order as changed.
    if (m_listChosen.FindStringExact(-1, strEntry) != LB_ERR || Contains(m_arChosenIds, pInfo->m_wGoodsId))
        return;
    InsertChosen(InsertionPoint(), pInfo->m_wGoodsId, strEntry);
}

// ---- Title replacement -------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CTitleReplaceDlg, CDialog)
    ON_LBN_DBLCLK(IDC_TITLE_REPLACE_LIST, OnDoubleClick)
END_MESSAGE_MAP()
// clang-format on

CTitleReplaceDlg::CTitleReplaceDlg(const CByteArray& arColumnTitleIds, CWnd* pParent)
    : CDialog(IDD_TITLE_REPLACE, pParent), m_byTitleId(255), m_bNotShown(TRUE)
{
    m_arColumnIds.Copy(arColumnTitleIds);
}

BOOL CTitleReplaceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("替换抬头");
    m_list.SubclassDlgItem(IDC_TITLE_REPLACE_LIST, this);
    AllTitles(m_arAllIds);
    for (int i = 0; i < m_arAllIds.GetSize(); ++i)
        m_list.AddString(TitleName(m_arAllIds[i]));
    // Preselects the first title, so that OK works at once; on an empty list this selects nothing.
    m_list.SetCurSel(0);
    return TRUE;
}

// Without a valid selection the dialog still closes with OK, and m_byTitleId keeps the 255 from
// the constructor, so the caller has to expect that value.
void CTitleReplaceDlg::OnOK()
{
    int nIndex = m_list.GetCurSel();
    if (nIndex >= 0 && nIndex < m_arAllIds.GetSize())
    {
        m_byTitleId = m_arAllIds[nIndex];
        m_bNotShown = Contains(m_arColumnIds, m_byTitleId) ? FALSE : TRUE;
    }
    CDialog::OnOK();
}

void CTitleReplaceDlg::OnDoubleClick()
{
    // Takes the same path as the OK button, so the results are filled before the dialog closes.
    OnOK();
}
