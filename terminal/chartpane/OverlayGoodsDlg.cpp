// The goods and overlay dialog: groups and their goods, the code box with the
// code-prefix and initials searches, the overlay mode and ratio.
#include "OverlayGoodsDlg.h"

#include "ChartDlgIds.h"
#include "Coordinator.h"
#include "DataExchange.h"
#include "GoodsGroupItem.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ListBox.h"
#include "ModalAnswerer.h"

#include <string.h>

namespace
{
// Mode texts in mode order.
const char* const kModeTexts[5] = {"直接叠加", "减运算(-)", "加运算(+)", "乘运算(*)", "除运算(/)"};
// Most names the code box lists.
const int kMaxCodeListEntries = 50;

// The length stops one short of the array, so a name that fills m_szName without a terminator is
// still read within its bounds.
CString NameOf(const CGoodsMainInfo* pInfo)
{
    return CString(pInfo->m_szName, (int)strnlen(pInfo->m_szName, sizeof(pInfo->m_szName) - 1));
}

// The cast is unchecked, so nId has to be the id of a list box in this dialog.
CListBox* ListOf(CWnd* pDialog, UINT nId)
{
    return static_cast<CListBox*>(pDialog->GetDlgItem(nId));
}
} // namespace

BEGIN_MESSAGE_MAP(COverlayGoodsDlg, CCenteredDlg)
    ON_LBN_SELCHANGE(IDC_OVERLAY_GROUP_LIST, OnSelchangeGroupList)
    ON_LBN_SELCHANGE(IDC_OVERLAY_GOODS_LIST, OnSelchangeGoodsList)
    ON_LBN_DBLCLK(IDC_OVERLAY_GOODS_LIST, OnDblclkGoodsList)
    ON_CBN_SELCHANGE(IDC_OVERLAY_MODE, OnSelchangeMode)
    ON_CBN_EDITCHANGE(IDC_OVERLAY_CODE, OnEditchangeCode)
END_MESSAGE_MAP()

COverlayGoodsDlg::COverlayGoodsDlg(CWnd* pParent)
    : CCenteredDlg(IDD_OVERLAY_GOODS, pParent), m_pstrGroup(NULL), m_pGoodsIds(NULL), m_nGoodsIndex(0),
      m_wGoodsId(0xFFFF), m_byMode(OVERLAY_MODE_DIRECT), m_bHideMode(0), m_fRatio(1.0f)
{
}

// The base OnInitDialog runs this first, which attaches both combo boxes before they are filled. A
// ratio that does not parse makes UpdateData return FALSE, and OnOK relies on that. m_strCode is
// not exchanged here; the edit and Enter handling keep it current.
void COverlayGoodsDlg::DoDataExchange(CDataExchange* pDX)
{
    CCenteredDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OVERLAY_CODE, m_cbCode);
    DDX_Control(pDX, IDC_OVERLAY_MODE, m_cbMode);
    DDX_Text(pDX, IDC_OVERLAY_RATIO, m_fRatio);
}

// The row text also serves as a key: OnSelchangeGoodsList cuts it at the parenthesis to get the
// name back, and ShowGoodsInGroup finds a row by the whole text. A change of format has to be made
// with both in mind.
CString COverlayGoodsDlg::GoodsRowText(WORD wGoodsId)
{
    CString strRow;
    const CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo != NULL)
    {
        // One more than the field, so that a code using the whole field still has room for its
        // terminator.
        char szCode[sizeof(pInfo->m_szCode) + 1];
        pInfo->GetCode(szCode);
        strRow.Format("%s\t(%s)", (LPCTSTR)NameOf(pInfo), szCode);
    }
    return strRow;
}

BOOL COverlayGoodsDlg::IsAllLetters(const CString& strText)
{
    if (strText.IsEmpty())
        return FALSE;
    for (int i = 0; i < strText.GetLength(); i++)
        if (!::IsCharAlphaA(strText[i]))
            return FALSE;
    return TRUE;
}

BOOL COverlayGoodsDlg::OnInitDialog()
{
    CCenteredDlg::OnInitDialog();

    CListBox* pGroups = ListOf(this, IDC_OVERLAY_GROUP_LIST);
    if (GpUserGoodsGroups != NULL)
    {
        CString strName;
        CWordArray arIds;
        BYTE byKey = 0;
        // The TRUE call starts the walk and the FALSE calls continue it. Groups without goods are
        // left out of the list.
        for (BOOL bMore = GpUserGoodsGroups->GetNextGroup(strName, arIds, byKey, TRUE); bMore;
             bMore = GpUserGoodsGroups->GetNextGroup(strName, arIds, byKey, FALSE))
            if (arIds.GetSize() > 0)
                pGroups->AddString(strName);
    }
    int nGroup = m_pstrGroup != NULL ? pGroups->FindString(-1, *m_pstrGroup) : LB_ERR;
    pGroups->SetCurSel(nGroup == LB_ERR ? 0 : nGroup);
    // SetCurSel sends no LBN_SELCHANGE, so the handler is called by hand to fill the goods list
    // for the first group shown.
    OnSelchangeGroupList();

    for (const char* pszMode : kModeTexts)
        m_cbMode.AddString(pszMode);
    // The row is found by its text and not by the mode number, so the right entry is chosen even
    // if the box sorts its entries.
    m_cbMode.SetCurSel(m_cbMode.FindStringExact(-1, kModeTexts[OVERLAY_MODE_DIRECT]));
    m_byMode = OVERLAY_MODE_DIRECT;
    // Direct overlay uses no ratio; OnSelchangeMode enables the box once an arithmetic mode is
    // picked.
    GetDlgItem(IDC_OVERLAY_RATIO)->EnableWindow(FALSE);

    if (m_bHideMode)
    {
        m_cbMode.ShowWindow(SW_HIDE);
        GetDlgItem(IDC_OVERLAY_MODE_LABEL)->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

// Refills the goods list from the selected group. With no selection, no group manager or an
// unknown group it returns before the reset, so the old rows stay.
void COverlayGoodsDlg::OnSelchangeGroupList()
{
    CListBox* pGroups = ListOf(this, IDC_OVERLAY_GROUP_LIST);
    CListBox* pGoods = ListOf(this, IDC_OVERLAY_GOODS_LIST);
    int nGroup = pGroups->GetCurSel();
    if (nGroup == LB_ERR || GpUserGoodsGroups == NULL)
        return;
    CString strName;
    pGroups->GetText(nGroup, strName);
    CWordArray arIds;
    if (!GpUserGoodsGroups->GetGroupItems(strName, arIds))
        return;
    pGoods->ResetContent();
    for (int i = 0; i < arIds.GetSize(); i++)
        pGoods->AddString(GoodsRowText(arIds[i]));
    pGoods->SetCurSel(m_nGoodsIndex);
}

// Gets from the row back to the goods through its text: "ABC\t(123)" is cut to "ABC\t", trimmed to
// "ABC" and looked up by name. A name that is not found leaves m_wGoodsId as it was.
void COverlayGoodsDlg::OnSelchangeGoodsList()
{
    CListBox* pGoods = ListOf(this, IDC_OVERLAY_GOODS_LIST);
    int nRow = pGoods->GetCurSel();
    if (nRow == LB_ERR || GpGoodsManager == NULL)
        return;
    CString strRow;
    pGoods->GetText(nRow, strRow);
    int nParen = strRow.Find('(');
    CString strName = nParen >= 0 ? strRow.Left(nParen) : strRow;
    strName.TrimRight(" \t");
    if (const CGoodsMainInfo* pInfo = GpGoodsManager->FindGoodsByName(strName))
        m_wGoodsId = pInfo->m_wGoodsId;
}

void COverlayGoodsDlg::OnDblclkGoodsList()
{
    OnOK();
}

// The mode comes from the operator sign inside the entry's text, not from its row: "减运算(-)"
// contains '-', giving OVERLAY_MODE_SUBTRACT with the ratio enabled. A text without a sign, or no
// selection, means direct. The entries in kModeTexts therefore have to keep their signs.
void COverlayGoodsDlg::OnSelchangeMode()
{
    CWnd* pRatio = GetDlgItem(IDC_OVERLAY_RATIO);
    pRatio->EnableWindow(TRUE);
    CString strMode;
    int nSel = m_cbMode.GetCurSel();
    if (nSel != CB_ERR)
        m_cbMode.GetLBText(nSel, strMode);
    if (strMode.Find('+') >= 0)
        m_byMode = OVERLAY_MODE_ADD;
    else if (strMode.Find('-') >= 0)
        m_byMode = OVERLAY_MODE_SUBTRACT;
    else if (strMode.Find('*') >= 0)
        m_byMode = OVERLAY_MODE_MULTIPLY;
    else if (strMode.Find('/') >= 0)
        m_byMode = OVERLAY_MODE_DIVIDE;
    else
    {
        m_byMode = OVERLAY_MODE_DIRECT;
        pRatio->EnableWindow(FALSE);
    }
}

void COverlayGoodsDlg::SetCodeText(const CString& strText)
{
    m_cbCode.SetWindowText(strText);
    // Equal start and end give a caret without a selection, so the next key typed appends instead
    // of replacing the text.
    m_cbCode.SetEditSel(strText.GetLength(), strText.GetLength());
}

void COverlayGoodsDlg::OnEditchangeCode()
{
    // The text has to be read before ResetContent, which clears the edit part along with the list;
    // SetCodeText puts it back below.
    m_cbCode.GetWindowText(m_strCode);
    m_cbCode.ResetContent();
    if (GpGoodsManager == NULL)
        return;
    // The first character decides the search: "60" looks for codes with that prefix, "ab" becomes
    // "AB" and looks for initials. Text that fits neither, such as "a1", lists nothing.
    if (!m_strCode.IsEmpty() && m_strCode[0] >= '0' && m_strCode[0] <= '9')
    {
        WORD wCount = 0;
        CGoodsMainInfo** ppHits = GpGoodsManager->FindGoodsByCodePrefix(m_strCode, &wCount);
        for (int i = 0; ppHits != NULL && i < wCount && i < kMaxCodeListEntries; i++)
            m_cbCode.AddString(NameOf(ppHits[i]));
    }
    else if (IsAllLetters(m_strCode))
    {
        m_strCode.MakeUpper();
        WORD wCount = 0;
        CGoodsMainInfo** ppHits = GpGoodsManager->FindGoodsBySpell(m_strCode, &wCount);
        for (int i = 0; ppHits != NULL && i < wCount && i < kMaxCodeListEntries; i++)
            m_cbCode.AddString(NameOf(ppHits[i]));
    }
    m_cbCode.ShowDropDown(m_cbCode.GetCount() > 0);
    SetCodeText(m_strCode);

    // A complete code also moves the group and goods lists to that goods, whichever search ran
    // above. Incomplete input leaves both lists alone.
    const CGoodsMainInfo* pExact = GpGoodsManager->SearchGoodsByCode(m_strCode);
    if (pExact != NULL && ShowGoodsInGroup(pExact, TRUE))
    {
        m_cbCode.AddString(NameOf(pExact));
        if (!m_cbCode.GetDroppedState())
            m_cbCode.ShowDropDown(TRUE);
    }
}

// Both FALSE returns come before any selection or m_wGoodsId has changed. A caller passing
// bSelectGroup FALSE must know that the shown group holds the goods, because only the current rows
// are searched.
BOOL COverlayGoodsDlg::ShowGoodsInGroup(const CGoodsMainInfo* pInfo, BOOL bSelectGroup)
{
    CListBox* pGroups = ListOf(this, IDC_OVERLAY_GROUP_LIST);
    CListBox* pGoods = ListOf(this, IDC_OVERLAY_GOODS_LIST);
    if (bSelectGroup)
    {
        CGoodsGroupItem group;
        if (!CCoordinator::FindGroupOfGoods((short)pInfo->m_wGoodsId, group))
            return FALSE;
        int nGroup = pGroups->FindStringExact(-1, group.m_strName);
        if (nGroup == LB_ERR)
            return FALSE;
        pGroups->SetCurSel(nGroup);
        // The refill has to come before the row search below, which would otherwise look through
        // the previous group's rows.
        OnSelchangeGroupList();
    }
    pGoods->SetCurSel(pGoods->FindStringExact(-1, GoodsRowText(pInfo->m_wGoodsId)));
    m_wGoodsId = pInfo->m_wGoodsId;
    return TRUE;
}

// Catches Esc and Enter before the dialog's default handling turns them into Cancel and OK. Enter
// confirms the dialog while the code list is closed, and takes an entry while it is open.
BOOL COverlayGoodsDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
    {
        // Esc never closes the dialog; it only folds an open code list.
        if (m_cbCode.GetSafeHwnd() != NULL && m_cbCode.GetDroppedState())
            m_cbCode.ShowDropDown(FALSE);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_cbCode.GetSafeHwnd() != NULL)
    {
        if (!m_cbCode.GetDroppedState())
        {
            OnOK();
            return TRUE;
        }
        int nEntry = m_cbCode.GetCurSel();
        // With nothing highlighted, Enter takes the first entry.
        if (nEntry == CB_ERR && m_cbCode.GetCount() > 0)
            nEntry = 0;
        if (nEntry != CB_ERR)
        {
            CString strEntry;
            m_cbCode.GetLBText(nEntry, strEntry);
            m_cbCode.ShowDropDown(FALSE);
            SetCodeText(strEntry);
            m_strCode = strEntry;
            const CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->FindGoodsByName(strEntry) : NULL;
            if (pInfo != NULL)
            {
                // A goods may be in several groups. If the group on show already contains it, that
                // group stays selected; otherwise ShowGoodsInGroup switches to one that does.
                BOOL bInShownGroup = FALSE;
                CListBox* pGroups = ListOf(this, IDC_OVERLAY_GROUP_LIST);
                int nGroup = pGroups->GetCurSel();
                if (nGroup != LB_ERR && GpUserGoodsGroups != NULL)
                {
                    CString strName;
                    pGroups->GetText(nGroup, strName);
                    CWordArray arIds;
                    if (GpUserGoodsGroups->GetGroupItems(strName, arIds))
                        for (int i = 0; i < arIds.GetSize() && !bInShownGroup; i++)
                            bInShownGroup = arIds[i] == pInfo->m_wGoodsId;
                }
                ShowGoodsInGroup(pInfo, !bInShownGroup);
            }
            return TRUE;
        }
    }
    return CCenteredDlg::PreTranslateMessage(pMsg);
}

void COverlayGoodsDlg::OnOK()
{
    CListBox* pGroups = ListOf(this, IDC_OVERLAY_GROUP_LIST);
    CListBox* pGoods = ListOf(this, IDC_OVERLAY_GOODS_LIST);
    int nGroup = pGroups->GetCurSel();
    int nRow = pGoods->GetCurSel();
    CString strRow;
    if (nRow != LB_ERR)
        pGoods->GetText(nRow, strRow);
    // An empty row is what GoodsRowText gives for an unknown goods, so it is refused like a
    // missing selection.
    if (nGroup == LB_ERR || strRow.IsEmpty())
    {
        AfxMessageBox(IDS_OVERLAY_CHOOSE_GOODS, MB_ICONWARNING);
        return;
    }
    // The ratio first, so that a ratio that is no number leaves the caller's members as they were.
    if (!UpdateData(TRUE))
        return;
    CString strGroup;
    pGroups->GetText(nGroup, strGroup);
    CWordArray arIds;
    if (GpUserGoodsGroups != NULL)
        GpUserGoodsGroups->GetGroupItems(strGroup, arIds);
    if (m_pstrGroup != NULL)
        *m_pstrGroup = strGroup;
    if (m_pGoodsIds != NULL)
    {
        m_pGoodsIds->RemoveAll();
        m_pGoodsIds->Copy(arIds);
    }
    m_nGoodsIndex = nRow;
    // The list row may differ from the position in the id array, so the position is looked up by
    // id, from the end: ids {5, 9, 5} with goods 5 give index 2. If the id is absent, the row
    // number stands.
    if (m_wGoodsId != 0xFFFF)
        for (int i = (int)arIds.GetSize() - 1; i >= 0; i--)
            if (arIds[i] == m_wGoodsId)
            {
                m_nGoodsIndex = i;
                break;
            }
    EndDialog(IDOK);
}
