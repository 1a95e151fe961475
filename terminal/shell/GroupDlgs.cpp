/*
 * Lets the user build an ordered list of titles or goods by moving entries from a candidate list
 * box to a chosen one. The title group dialog holds the shared list handling; the goods group and
 * index dialogs derive from it and offer goods narrowed by exchange instead. Each list box runs
 * parallel to an id array, so an insert, delete or sort must change both alike. The group dialogs
 * leave their outcome in members for GetResult, while the index dialog writes settings keys on OK.
 * The goods dialog must first load kind and category records over the network and closes if that
 * fails.
 */
#include "GroupDlgs.h"

#include "Coordinator.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "ExchangeManager.h"
#include "FrameMessages.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "ShellSettings.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "WinApp.h"
#include "ZorvanicMgr.h"

#include <algorithm>
#include <ctype.h>
#include <new>
#include <string.h>

const char GROUP_KIND_WORD_TITLE[] = "抬头";
const char GROUP_KIND_WORD_GOODS[] = "商品";
const char GOODS_NOT_FOUND_TEXT[] = "无法找到指定商品!";

namespace
{
const char NETWORK_BUSY_TEXT[] = "网络忙，请稍后再试!";
const char GOODS_CHOSEN_TEXT[] = "您已经选则了该商品!";
const char INDEX_TOO_MANY_TEXT[] = "所选的商品不能超过五个!";
const char INDEX_OVER_TEXT[] = "所选的商品已超过五个,不能再添加了!";
const char ALL_ENTRY[] = "<全部>";
const char INDEX_SECTION[] = "IndexCode";
// Texts used when the language library lacks the string.
const char NO_NAME_TEXT[] = "请输入%s组合的名称!";
// The %s of this text and the one above takes the kind word, title or goods, so both group dialogs
// share them.
const char NAME_EXISTS_TEXT[] = "该%s组合已经存在, 请换一个名称!";
const char NO_MEMORY_TEXT[] = "内存不足!";

const BYTE REQUEST_KIND_QUOTE = 101; // 'e'
const BYTE CATEGORY_SUB_KIND = 4;
const BYTE KIND_SUB_KIND = 5;
// Bytes 0 and 1 of a reply repeat the request, bytes 4 to 7 hold its total length, and that length
// counts these 10 bytes too.
const unsigned long REPLY_HEAD = 10;
const WORD NO_TITLE_ID = 255;
const UINT INDEX_TICKER_RELOAD = 32843; // the ticker takes the [IndexCode] keys again
const int NAME_MAX_CHARS = 64;
const UINT IDS_GROUP_NO_MEMORY = 61220;

void StandardBeep()
{
    ::MessageBeep(0xFFFFFFFF);
}

// Never null: the setter puts StandardBeep back when given NULL, so the beep can be called without
// a check.
PFN_GROUP_DIALOG_BEEP g_pfnGroupBeep = StandardBeep;

// The length a reply gives itself, bounded by the bytes received; 0 when the
// reply is shorter than its head or does not repeat the request.
unsigned long PayloadLength(const char* pReply, unsigned long nReceived, BYTE bySubKind)
{
    // A reply that is missing, too short or for another request yields -1 as an unsigned value,
    // which the readers test to tell it from a matching reply that carries no records (0).
    if (pReply == NULL || nReceived < REPLY_HEAD || BYTE(pReply[0]) != REQUEST_KIND_QUOTE ||
        BYTE(pReply[1]) != bySubKind)
        return (unsigned long)-1;
    DWORD dwTotal = 0;
    memcpy(&dwTotal, pReply + 4, sizeof(dwTotal));
    // The smaller of the two lengths counts, so a reply cut short is not read past its end: a
    // stated total of 50 with 42 bytes received gives 42 - 10 = 32 bytes of records.
    unsigned long nTotal = std::min<unsigned long>(dwTotal, nReceived);
    return nTotal > REPLY_HEAD ? nTotal - REPLY_HEAD : 0;
}

// The code of a goods (at most 9 characters, no terminator in the record).
CString GoodsCode(const CGoodsMainInfo* pInfo)
{
    char szCode[10] = {0};
    if (pInfo != NULL)
        pInfo->GetCode(szCode);
    return szCode;
}

CString GoodsName(const CGoodsMainInfo* pInfo)
{
    // One byte more than the record's field and zeroed, so a name that fills the whole field still
    // ends in a terminator. The sizeof only looks at the type, so a null pInfo does no harm here.
    char szName[sizeof(pInfo->m_szName) + 1] = {0};
    if (pInfo != NULL)
        memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    return szName;
}

// A list box's text of an item.
CString ItemText(const CListBox& list, int nIndex)
{
    CString str;
    list.GetText(nIndex, str);
    return str;
}

// Looks a title up by the low byte of its id; without a title manager the text is empty.
CString TitleText(WORD wTitleId)
{
    char szName[64] = {0};
    if (GpTitleManager != NULL)
        GpTitleManager->GetTitleName(BYTE(wTitleId), szName, sizeof(szName));
    return szName;
}

void WarnText(CWnd* pDialog, LPCTSTR lpszText, int nID)
{
    Gf_WarnAndFocus(pDialog, lpszText, nID);
}
} // namespace

// Returns the previous beep so that a caller can put it back later; NULL restores the standard
// one.
PFN_GROUP_DIALOG_BEEP Gf_SetGroupDialogBeep(PFN_GROUP_DIALOG_BEEP pfnBeep)
{
    PFN_GROUP_DIALOG_BEEP pfnOld = g_pfnGroupBeep;
    g_pfnGroupBeep = pfnBeep != NULL ? pfnBeep : StandardBeep;
    return pfnOld;
}

void Gf_GroupDialogBeep()
{
    g_pfnGroupBeep();
}

// Pads the code to 10 columns so the names line up: "600000" is followed by four blanks.
// InsertChosen compares these texts to find duplicates, so a goods offered as a candidate must be
// formatted the same way as a chosen one.
CString Gf_GoodsListText(const CGoodsMainInfo* pInfo)
{
    CString str;
    if (pInfo == NULL)
        str.Format("%-12s", "");
    else
        str.Format("%-10s%s", (LPCTSTR)GoodsCode(pInfo), (LPCTSTR)GoodsName(pInfo));
    return str;
}

CString Gf_GoodsListText(WORD wGoodsId)
{
    return Gf_GoodsListText(GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL);
}

// FALSE means the reply does not answer the request. TRUE with no records covers both an empty
// reply and a failed allocation, so the dialog then still opens with only the entry for all kinds.
// On TRUE the caller owns the array and releases it with delete[].
BOOL Gf_ReadKindReply(const char* pReply, unsigned long nReceived, GoodsKindRecord*& pKinds, BYTE& nKinds)
{
    pKinds = NULL;
    nKinds = 0;
    const unsigned long nPayload = PayloadLength(pReply, nReceived, KIND_SUB_KIND);
    if (nPayload == (unsigned long)-1)
        return FALSE;
    // The division drops an incomplete record at the end, and the cap of 255 keeps the count
    // within the BYTE that returns it.
    const unsigned long nCount = std::min<unsigned long>(nPayload / sizeof(GoodsKindRecord), 255);
    if (nCount == 0)
        return TRUE;
    pKinds = new (std::nothrow) GoodsKindRecord[nCount];
    if (pKinds == NULL)
        return TRUE;
    for (unsigned long i = 0; i < nCount; i++)
    {
        const char* p = pReply + REPLY_HEAD + i * sizeof(GoodsKindRecord);
        // The records are copied field by field from the raw bytes: the kind is the first byte and
        // the name follows directly.
        pKinds[i].m_byKind = BYTE(p[0]);
        memcpy(pKinds[i].m_szName, p + 1, sizeof(pKinds[i].m_szName));
    }
    nKinds = BYTE(nCount);
    return TRUE;
}

// Works as Gf_ReadKindReply does, with the same meaning of the return value and the same
// ownership, but counts in a WORD and so caps at 65535 records.
BOOL Gf_ReadCategoryReply(const char* pReply, unsigned long nReceived, GoodsCategoryRecord*& pCategories,
                          WORD& nCategories)
{
    pCategories = NULL;
    nCategories = 0;
    const unsigned long nPayload = PayloadLength(pReply, nReceived, CATEGORY_SUB_KIND);
    if (nPayload == (unsigned long)-1)
        return FALSE;
    const unsigned long nCount = std::min<unsigned long>(nPayload / sizeof(GoodsCategoryRecord), 0xFFFF);
    if (nCount == 0)
        return TRUE;
    pCategories = new (std::nothrow) GoodsCategoryRecord[nCount];
    if (pCategories == NULL)
        return TRUE;
    for (unsigned long i = 0; i < nCount; i++)
    {
        const char* p = pReply + REPLY_HEAD + i * sizeof(GoodsCategoryRecord);
        // The category number takes two bytes at an offset that need not be aligned for a short,
        // hence the memcpy; the name starts at byte 2.
        memcpy(&pCategories[i].m_nCategory, p, sizeof(short));
        memcpy(pCategories[i].m_szName, p + 2, sizeof(pCategories[i].m_szName));
    }
    nCategories = WORD(nCount);
    return TRUE;
}

// A selection index of the combo is later used directly as an index into aCodes, so the names and
// codes are sorted as pairs and added in one order. Without an exchange manager both stay empty.
void Gf_FillExchangeCombo(CComboBox& combo, CByteArray& aCodes)
{
    combo.ResetContent();
    aCodes.RemoveAll();
    CExchangeItem* pItems = NULL;
    const int nCount = GpExchangeManager != NULL ? GpExchangeManager->GetExchanges(&pItems) : 0;
    std::vector<std::pair<CString, BYTE>> exchanges;
    for (int i = 0; i < nCount && pItems != NULL; i++)
    {
        char szName[sizeof(pItems[i].m_szName) + 1] = {0};
        memcpy(szName, pItems[i].m_szName, sizeof(pItems[i].m_szName));
        exchanges.push_back(std::make_pair(CString(szName), pItems[i].m_byCode));
    }
    // The stable sort leaves exchanges of equal name in the order the manager gave them.
    std::stable_sort(exchanges.begin(), exchanges.end(),
                     [](const std::pair<CString, BYTE>& a, const std::pair<CString, BYTE>& b)
                     { return a.first.Compare(b.first) < 0; });
    for (size_t i = 0; i < exchanges.size(); i++)
    {
        combo.AddString(exchanges[i].first);
        aCodes.Add(exchanges[i].second);
    }
}

// Lists the goods of one exchange sorted by their text, code first. A negative nKind means any
// kind; for nCategory only exactly -1 means any, so other negative category numbers still filter.
void Gf_FillGoodsCandidates(CListBox& list, CWordArray& aIds, BYTE byExchange, int nKind, int nCategory)
{
    std::vector<CString> texts;
    if (GpGoodsManager != NULL)
    {
        CGoodsMainInfo* pInfo = NULL;
        for (BOOL bRestart = TRUE; GpGoodsManager->GetNextGoods(&pInfo, bRestart); bRestart = FALSE)
        {
            if (pInfo == NULL || pInfo->m_byExchange != byExchange)
                continue;
            if (nKind >= 0 && pInfo->m_byKind != nKind)
                continue;
            if (nCategory != -1 && pInfo->m_nCategory != nCategory)
                continue;
            CString str;
            // The id travels behind a '#' through the sort, so text and id cannot come apart. Code
            // 600000 with id 12 becomes "600000    name#12", which the loop below splits into the
            // list text and the id 12.
            str.Format("%-10s%s#%d", (LPCTSTR)GoodsCode(pInfo), (LPCTSTR)GoodsName(pInfo), int(pInfo->m_wGoodsId));
            texts.push_back(str);
        }
    }
    std::sort(texts.begin(), texts.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    list.SetRedraw(FALSE);
    list.ResetContent();
    aIds.RemoveAll();
    for (size_t i = 0; i < texts.size(); i++)
    {
        // Searched from the end, because the name may itself contain a '#' while the digits of the
        // id cannot.
        const int nMark = texts[i].ReverseFind('#');
        list.AddString(texts[i].Left(nMark));
        aIds.Add(WORD(atoi(texts[i].Mid(nMark + 1))));
    }
    list.SetRedraw(TRUE);
    list.Invalidate();
}

// ==== The title group dialog ====================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CTitleGroupDlg, CDialog)
    ON_BN_CLICKED(IDC_GRP_ADD, OnAdd)
    ON_LBN_DBLCLK(IDC_GRP_SOURCE, OnAdd)
    ON_BN_CLICKED(IDC_GRP_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_GRP_REMOVE, OnRemove)
    ON_LBN_DBLCLK(IDC_GRP_CHOSEN, OnRemove)
    ON_BN_CLICKED(IDC_GRP_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_GRP_UP, OnUp)
    ON_BN_CLICKED(IDC_GRP_DOWN, OnDown)
END_MESSAGE_MAP()
// clang-format on

CTitleGroupDlg::CTitleGroupDlg(CTitleGroupItem* pGroup, UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_bModify(pGroup != NULL ? 1 : 0), m_pGroup(pGroup), m_pManager(NULL)
{
    // An edited group brings its own name, which stays fixed in this mode; a new group may get a
    // starting name before the dialog runs.
    if (pGroup != NULL)
        m_strName = pGroup->m_strName;
}

CTitleGroupDlg::~CTitleGroupDlg() {}

// Meant for after the dialog has closed: it reads only members, no controls, so the destroyed
// window does not matter. The ids come in the order of the chosen list.
void CTitleGroupDlg::GetResult(CString& strName, CWordArray& aIds) const
{
    strName = m_strName;
    aIds.Copy(m_aChosenIds);
}

CGroupManager* CTitleGroupDlg::GetManager() const
{
    // A manager set on the dialog goes before the global title groups.
    return m_pManager != NULL ? m_pManager : GpTitleGroups;
}

void CTitleGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_CHOSEN, m_lbChosen);
    DDX_Control(pDX, IDC_GRP_SOURCE, m_lbSource);
    // The name is exchanged only for a new group. When editing, m_strName keeps the group's name
    // whatever the hidden edit control contains, and a template without the control is accepted
    // too.
    if (GetDlgItem(IDC_GRP_NAME_EDIT) != NULL && !m_bModify)
    {
        DDX_Text(pDX, IDC_GRP_NAME_EDIT, m_strName);
        DDV_MaxChars(pDX, m_strName, NAME_MAX_CHARS);
    }
}

// Switches between an edit box for a new name and a plain display of the edited group's name. It
// needs the window's controls, so it must run after CDialog::OnInitDialog; a control that the
// template lacks is skipped.
void CTitleGroupDlg::ShowNameControls(LPCTSTR lpszEditCaption, LPCTSTR lpszNewCaption, UINT nLabelId)
{
    if (GetDlgItem(IDC_GRP_NAME_EDIT) != NULL)
        m_edName.SubclassDlgItem(IDC_GRP_NAME_EDIT, this, 7);
    CWnd* pLabel = GetDlgItem(nLabelId);
    CWnd* pFrame = GetDlgItem(IDC_GRP_NAME_FRAME);
    CWnd* pShown = GetDlgItem(IDC_GRP_NAME_SHOWN);
    CWnd* pEdit = GetDlgItem(IDC_GRP_NAME_EDIT);
    if (m_bModify)
    {
        SetWindowText(lpszEditCaption);
        if (pLabel != NULL)
            pLabel->SetWindowText("组合名称:");
        if (pFrame != NULL)
            pFrame->ShowWindow(SW_SHOW);
        if (pShown != NULL)
        {
            pShown->SetWindowText(m_strName);
            pShown->ShowWindow(SW_SHOW);
        }
        if (pEdit != NULL)
            pEdit->ShowWindow(SW_HIDE);
        // The label stands where the edited group's name is shown.
        if (pLabel != NULL && pFrame != NULL)
            pLabel->ShowWindow(SW_HIDE);
    }
    else
    {
        SetWindowText(lpszNewCaption);
        if (pLabel != NULL)
        {
            pLabel->SetWindowText("组合名称[&N]:");
            pLabel->ShowWindow(SW_SHOW);
        }
        if (pFrame != NULL)
            pFrame->ShowWindow(SW_HIDE);
        if (pShown != NULL)
            pShown->ShowWindow(SW_HIDE);
        if (pEdit != NULL)
        {
            pEdit->ShowWindow(SW_SHOW);
            pEdit->SetWindowText(m_strName);
        }
    }
}

BOOL CTitleGroupDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the list box members; they cannot be
    // filled before it.
    CDialog::OnInitDialog();
    ShowNameControls("修改抬头组合", "新设抬头组合", IDC_GRP_TITLE_LABEL);

    SetListsRedraw(FALSE);
    if (GpTitleManager != NULL)
    {
        CTitleItem item;
        for (BOOL bRestart = TRUE; GpTitleManager->GetNextTitle(&item, bRestart); bRestart = FALSE)
        {
            // The id goes in at the same position as the text. This holds only while AddString
            // appends, so neither list box may have a sorting style.
            m_lbSource.AddString(TitleText(item.m_byTitleId));
            m_aSourceIds.Add(item.m_byTitleId);
        }
    }
    if (m_pGroup != NULL)
    {
        for (INT_PTR i = 0; i < m_pGroup->m_aIds.GetSize(); i++)
        {
            const WORD wId = m_pGroup->m_aIds[i];
            // Skipped in the list and in the array alike, so the indexes still match; an edited
            // group therefore comes back without these entries.
            if (wId == NO_TITLE_ID)
                continue;
            m_lbChosen.AddString(TitleText(wId));
            m_aChosenIds.Add(wId);
        }
    }
    SetListsRedraw(TRUE);
    return TRUE;
}

// Reads m_strName, so UpdateData must have run first. An edited group keeps its name and passes at
// once, since its own name would otherwise be found as already existing. Without a manager, only
// the check for an empty name remains.
BOOL CTitleGroupDlg::CheckNewName()
{
    if (m_bModify)
        return TRUE;
    if (m_strName.IsEmpty())
    {
        WarnText(this, Gf_FormatGroupText(IDS_GRP_NO_NAME, NO_NAME_TEXT, GetKindWord()), IDC_GRP_NAME_EDIT);
        return FALSE;
    }
    CGroupManager* pManager = GetManager();
    if (pManager != NULL && pManager->IsGroupExist(m_strName))
    {
        WarnText(this, Gf_FormatGroupText(IDS_GRP_NAME_EXISTS, NAME_EXISTS_TEXT, GetKindWord()), IDC_GRP_NAME_EDIT);
        return FALSE;
    }
    return TRUE;
}

void CTitleGroupDlg::OnOK()
{
    // A failed field check leaves the dialog open, as does a refused name below.
    if (!UpdateData(TRUE))
        return;
    if (!CheckNewName())
        return;
    // Ends the dialog directly instead of through CDialog::OnOK, which would exchange the data a
    // second time.
    EndDialog(IDOK);
}

// Stops painting while many lines change. Turning redraw on again does not repaint what changed in
// between, so both lists are invalidated then. The calls do not nest: the first TRUE switches
// painting on.
void CTitleGroupDlg::SetListsRedraw(BOOL bRedraw)
{
    m_lbChosen.SetRedraw(bRedraw);
    m_lbSource.SetRedraw(bRedraw);
    if (bRedraw)
    {
        m_lbChosen.Invalidate();
        m_lbSource.Invalidate();
    }
}

std::vector<int> CTitleGroupDlg::GetSelection(const CListBox& list)
{
    std::vector<int> indexes;
    // A list box without multiple selection reports an error value below zero here, which gives an
    // empty result just as no selection does.
    const int nCount = list.GetSelCount();
    if (nCount > 0)
    {
        indexes.resize(nCount);
        const int nGot = list.GetSelItems(nCount, indexes.data());
        indexes.resize(nGot > 0 ? nGot : 0);
        // Callers rely on ascending order: front() and back() are taken as the first and last
        // selected line, and RemoveSelected walks the indexes backwards.
        std::sort(indexes.begin(), indexes.end());
    }
    return indexes;
}

int CTitleGroupDlg::GetInsertionPoint() const
{
    std::vector<int> selected = GetSelection(m_lbChosen);
    return selected.empty() ? m_lbChosen.GetCount() : selected.front();
}

// Adds one entry to list and array together. Returns FALSE and changes nothing when a line with
// the same text is present; the text decides, not the id.
BOOL CTitleGroupDlg::InsertChosen(int nIndex, const CString& strText, WORD wId)
{
    if (m_lbChosen.FindStringExact(-1, strText) != LB_ERR)
    {
        // FindStringExact ignores case: only the same bytes count as chosen.
        for (int i = 0; i < m_lbChosen.GetCount(); i++)
            if (ItemText(m_lbChosen, i) == strText)
                return FALSE;
    }
    // An index outside the list means append. It is corrected before either insert, so both use
    // the same position.
    if (nIndex < 0 || nIndex > m_lbChosen.GetCount())
        nIndex = m_lbChosen.GetCount();
    m_lbChosen.InsertString(nIndex, strText);
    m_aChosenIds.InsertAt(nIndex, wId);
    return TRUE;
}

void CTitleGroupDlg::AddSelected()
{
    std::vector<int> selected = GetSelection(m_lbSource);
    int nAt = GetInsertionPoint();
    SetListsRedraw(FALSE);
    for (size_t i = 0; i < selected.size(); i++)
    {
        const int n = selected[i];
        if (n < 0 || n >= m_aSourceIds.GetSize())
            continue;
        if (InsertChosen(nAt, ItemText(m_lbSource, n), m_aSourceIds[n]))
            nAt++;
    }
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::AddAll()
{
    int nAt = GetInsertionPoint();
    SetListsRedraw(FALSE);
    // Stops at the shorter of list and id array, so a line without an id is never added.
    for (int n = 0; n < m_lbSource.GetCount() && n < m_aSourceIds.GetSize(); n++)
    {
        if (InsertChosen(nAt, ItemText(m_lbSource, n), m_aSourceIds[n]))
            nAt++;
    }
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::RemoveSelected()
{
    std::vector<int> selected = GetSelection(m_lbChosen);
    SetListsRedraw(FALSE);
    for (size_t i = selected.size(); i-- > 0;)
    {
        m_lbChosen.DeleteString(selected[i]);
        if (selected[i] < m_aChosenIds.GetSize())
            m_aChosenIds.RemoveAt(selected[i]);
    }
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::ClearChosen()
{
    SetListsRedraw(FALSE);
    m_lbChosen.ResetContent();
    m_aChosenIds.RemoveAll();
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::MoveChosenItem(int nFrom, int nTo)
{
    CString strText = ItemText(m_lbChosen, nFrom);
    const WORD wId = m_aChosenIds[nFrom];
    m_lbChosen.DeleteString(nFrom);
    m_aChosenIds.RemoveAt(nFrom);
    m_lbChosen.InsertString(nTo, strText);
    m_aChosenIds.InsertAt(nTo, wId);
}

void CTitleGroupDlg::MoveUp()
{
    std::vector<int> selected = GetSelection(m_lbChosen);
    // Nothing selected, or the selection already starts at the top: beep and change nothing.
    if (selected.empty() || selected.front() <= 0)
    {
        Gf_GroupDialogBeep();
        return;
    }
    const int f = selected.front();
    const int l = selected.back();
    SetListsRedraw(FALSE);
    // Instead of moving each selected line, the line above the block goes below it. With B and C
    // selected in A B C D, f is 1 and l is 2, so A moves from 0 to 2 and the list reads B C A D.
    // Unselected lines inside the span move up as well, so gaps in a selection are kept.
    MoveChosenItem(f - 1, l);
    // The moved block stays selected.
    m_lbChosen.SetSel(-1, FALSE);
    for (size_t i = 0; i < selected.size(); i++)
        m_lbChosen.SetSel(selected[i] - 1, TRUE);
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::MoveDown()
{
    std::vector<int> selected = GetSelection(m_lbChosen);
    if (selected.empty() || selected.back() >= m_lbChosen.GetCount() - 1)
    {
        Gf_GroupDialogBeep();
        return;
    }
    const int f = selected.front();
    const int l = selected.back();
    SetListsRedraw(FALSE);
    MoveChosenItem(l + 1, f);
    // Index -1 means all lines; the old selection is dropped before the shifted one is set.
    m_lbChosen.SetSel(-1, FALSE);
    for (size_t i = 0; i < selected.size(); i++)
        m_lbChosen.SetSel(selected[i] + 1, TRUE);
    SetListsRedraw(TRUE);
}

void CTitleGroupDlg::OnAdd()
{
    AddSelected();
}

void CTitleGroupDlg::OnAddAll()
{
    AddAll();
}

void CTitleGroupDlg::OnRemove()
{
    RemoveSelected();
}

void CTitleGroupDlg::OnClear()
{
    ClearChosen();
}

void CTitleGroupDlg::OnUp()
{
    MoveUp();
}

void CTitleGroupDlg::OnDown()
{
    MoveDown();
}

// ==== The goods group dialog ====================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CGoodsGroupDlg, CTitleGroupDlg)
    ON_CBN_SELCHANGE(IDC_GRP_EXCHANGE, OnExchangeChange)
    ON_CBN_SELCHANGE(IDC_GRP_KIND, OnFilterChange)
    ON_CBN_SELCHANGE(IDC_GRP_CATEGORY, OnFilterChange)
    ON_BN_CLICKED(IDC_GRP_ADD_CODE, OnAddCode)
    ON_BN_CLICKED(IDC_GRP_SORT, OnSort)
    ON_BN_CLICKED(IDC_GRP_FILTER, OnFilterCheck)
END_MESSAGE_MAP()
// clang-format on

CGoodsGroupDlg::CGoodsGroupDlg(CGoodsGroupItem* pGroup, CWnd* pParent)
    : CTitleGroupDlg(pGroup, IDD_GRP_GOODS, pParent), m_nKeyByte(0), m_pKinds(NULL), m_nKinds(0), m_pCategories(NULL),
      m_nCategories(0), m_bCategoryOn(0), m_bFilter(0), m_nFilterValue(-1), m_pPresetGoods(NULL),
      m_bBoard(pGroup != NULL && pGroup->m_byKey == GROUP_KEY_BOARD ? 1 : 0)
{
}

CGoodsGroupDlg::~CGoodsGroupDlg()
{
    // Repeats what OnOK and OnCancel have done, which is harmless since FreeRecords leaves null
    // pointers; it matters when the dialog ends another way.
    FreeRecords();
}

CGroupManager* CGoodsGroupDlg::GetManager() const
{
    return m_pManager != NULL ? m_pManager : GpUserGoodsGroups;
}

// Pointers and counts are reset together. Afterwards RefillCandidates finds counts of 0 and
// indexes neither array, and a second call has nothing to delete.
void CGoodsGroupDlg::FreeRecords()
{
    delete[] m_pKinds;
    m_pKinds = NULL;
    m_nKinds = 0;
    delete[] m_pCategories;
    m_pCategories = NULL;
    m_nCategories = 0;
}

// The filter flag, filter value, exchanges and kinds are set by OnOK to the values of a fixed
// list; the name and the ids carry the user's choice.
void CGoodsGroupDlg::GetResult(CString& strName, int& bFilter, CByteArray& aExchanges, CByteArray& aKinds,
                               short& nFilterValue, CWordArray& aIds) const
{
    strName = m_strName;
    bFilter = m_bFilter;
    aExchanges.Copy(m_aResultExchanges);
    aKinds.Copy(m_aResultKinds);
    nFilterValue = m_nFilterValue;
    aIds.Copy(m_aChosenIds);
}

// Returns 0 as soon as one chosen goods has a stock flag other than 1. Goods without a record are
// passed over, so an empty list also gives 1.
int CGoodsGroupDlg::IsAllStocks() const
{
    for (INT_PTR i = 0; i < m_aChosenIds.GetSize(); i++)
    {
        CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_aChosenIds[i]) : NULL;
        if (pInfo != NULL && pInfo->m_byStockFlag != 1)
            return 0;
    }
    return 1;
}

void CGoodsGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CTitleGroupDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_CATEGORY, m_cbCategory);
    DDX_Control(pDX, IDC_GRP_EXCHANGE, m_cbExchange);
    DDX_Control(pDX, IDC_GRP_KIND, m_cbKind);
    DDX_Text(pDX, IDC_GRP_CODE, m_strCode);
    DDV_MaxChars(pDX, m_strCode, 6);
    // The key field is hidden in OnInitDialog but still exchanged, so its control must remain in
    // the template.
    DDX_Text(pDX, IDC_GRP_KEY, m_nKeyByte);
    DDV_MinMaxByte(pDX, m_nKeyByte, 0, 255);
}

// Sends one two-byte request for the kinds and one for the categories, and waits for each reply.
// On FALSE the kinds may already be loaded, so the caller has to call FreeRecords.
BOOL CGoodsGroupDlg::LoadCategoryLists()
{
    if (GpKelvora == NULL)
        return FALSE;
    const BYTE aSubKinds[2] = {KIND_SUB_KIND, CATEGORY_SUB_KIND};
    for (int i = 0; i < 2; i++)
    {
        char* pRequest = static_cast<char*>(NetMemAlloc(2, 1));
        if (pRequest == NULL)
            return FALSE;
        pRequest[0] = char(REQUEST_KIND_QUOTE);
        pRequest[1] = char(aSubKinds[i]);
        char* pReply = NULL;
        unsigned long nReply = 0;
        const int nResult = GpKelvora->SendReq(this, pRequest, 2, pReply, nReply, 20, 1);
        // Released before the result is looked at, so the failure path frees the request too.
        NetMemFree(pRequest);
        if (nResult != KELVORA_OK)
            return FALSE;
        const BOOL bRead = aSubKinds[i] == KIND_SUB_KIND
                               ? Gf_ReadKindReply(pReply, nReply, m_pKinds, m_nKinds)
                               : Gf_ReadCategoryReply(pReply, nReply, m_pCategories, m_nCategories);
        // Only a reply that cannot be read shows the busy message here; a failed SendReq returns
        // above without one.
        if (!bRead)
        {
            AfxMessageBox(NETWORK_BUSY_TEXT, MB_OK);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CGoodsGroupDlg::OnInitDialog()
{
    // Calls CDialog directly and not the title dialog's version, which would fill the candidate
    // list with titles.
    CDialog::OnInitDialog();
    if (CWnd* pKey = GetDlgItem(IDC_GRP_KEY))
        pKey->ShowWindow(SW_HIDE);
    // Runs before the controls are filled, since the kind and category combos need the records. On
    // failure the dialog ends as cancelled.
    if (!LoadCategoryLists())
    {
        FreeRecords();
        EndDialog(IDCANCEL);
        return TRUE;
    }

    ShowNameControls("修改商品组合", "新设商品组合", IDC_GRP_GOODS_LABEL);
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(m_pGroup);
    if (pGroup != NULL)
    {
        CheckDlgButton(IDC_GRP_FILTER, pGroup->m_bFilter ? 1 : 0);
        // Both check boxes are cleared and hidden again at the end of this method; m_bBoard, set
        // by the constructor, still tells whether the group had the board key.
        CheckDlgButton(IDC_GRP_BOARD, pGroup->m_byKey == GROUP_KEY_BOARD ? 1 : 0);
    }

    Gf_FillExchangeCombo(m_cbExchange, m_aExchangeCodes);
    m_cbKind.ResetContent();
    // Entry 0 stands for all, so record i is entry i + 1; RefillCandidates subtracts 1 again. The
    // category combo below is built the same way.
    m_cbKind.AddString(ALL_ENTRY);
    for (int i = 0; i < m_nKinds; i++)
    {
        // The name field of a record need not end in a terminator, so it is copied into a zeroed
        // buffer one byte longer.
        char szName[sizeof(m_pKinds[i].m_szName) + 1] = {0};
        memcpy(szName, m_pKinds[i].m_szName, sizeof(m_pKinds[i].m_szName));
        m_cbKind.AddString(szName);
    }
    m_cbCategory.ResetContent();
    m_cbCategory.AddString(ALL_ENTRY);
    for (int i = 0; i < m_nCategories; i++)
    {
        char szName[sizeof(m_pCategories[i].m_szName) + 1] = {0};
        memcpy(szName, m_pCategories[i].m_szName, sizeof(m_pCategories[i].m_szName));
        m_cbCategory.AddString(szName);
    }
    m_cbExchange.SetCurSel(0);
    m_cbKind.SetCurSel(0);
    m_cbCategory.SetCurSel(0);
    // Must follow the SetCurSel calls, because it reads the selected exchange.
    UpdateCategoryFilter();

    SetListsRedraw(FALSE);
    if (GpGoodsManager != NULL)
    {
        // Offers the goods of all exchanges at first. When the exchange combo has entries,
        // RefillCandidates replaces this list further down, so it remains only when there are
        // none.
        CGoodsMainInfo* pInfo = NULL;
        for (BOOL bRestart = TRUE; GpGoodsManager->GetNextGoods(&pInfo, bRestart); bRestart = FALSE)
        {
            if (pInfo == NULL)
                continue;
            CString str;
            str.Format("%10s%s", (LPCTSTR)GoodsCode(pInfo), (LPCTSTR)GoodsName(pInfo));
            m_lbSource.AddString(str);
            m_aSourceIds.Add(pInfo->m_wGoodsId);
        }
    }
    // An edited group's own goods win; the preset goods serve only a new group.
    const CWordArray* pChosen = pGroup != NULL ? &pGroup->m_aIds : m_pPresetGoods;
    if (pChosen != NULL)
    {
        for (INT_PTR i = 0; i < pChosen->GetSize(); i++)
        {
            const WORD wId = pChosen->GetAt(i);
            if (wId == 0xFFFF)
                continue;
            // The id is kept even when no goods record is found for it. Its line is then blank,
            // but the goods is not lost from the group on OK.
            m_lbChosen.AddString(Gf_GoodsListText(wId));
            m_aChosenIds.Add(wId);
        }
    }
    SetListsRedraw(TRUE);

    CheckRadioButton(IDC_GRP_BY_CODE, IDC_GRP_BY_USER_CODE, IDC_GRP_BY_CODE);
    if (m_aExchangeCodes.GetSize() > 0)
        RefillCandidates();
    // A group made or edited here is a fixed list of goods.
    CheckDlgButton(IDC_GRP_FILTER, 0);
    CheckDlgButton(IDC_GRP_BOARD, 0);
    if (CWnd* pFilter = GetDlgItem(IDC_GRP_FILTER))
        pFilter->ShowWindow(SW_HIDE);
    if (CWnd* pBoard = GetDlgItem(IDC_GRP_BOARD))
        pBoard->ShowWindow(SW_HIDE);
    return TRUE;
}

// The category choice applies only to futures exchanges. The flag set here, not the state of the
// control, is what RefillCandidates later goes by.
void CGoodsGroupDlg::UpdateCategoryFilter()
{
    const int nSel = m_cbExchange.GetCurSel();
    m_bCategoryOn = nSel >= 0 && nSel < m_aExchangeCodes.GetSize() && GpExchangeManager != NULL &&
                            GpExchangeManager->IsFutures(m_aExchangeCodes[nSel])
                        ? 1
                        : 0;
    m_cbCategory.EnableWindow(m_bCategoryOn);
    if (CWnd* pLabel = GetDlgItem(IDC_GRP_CATEGORY_LABEL))
        pLabel->EnableWindow(m_bCategoryOn);
}

void CGoodsGroupDlg::RefillCandidates()
{
    const int nExchange = m_cbExchange.GetCurSel();
    if (nExchange < 0 || nExchange >= m_aExchangeCodes.GetSize())
        return;
    const int nKindSel = m_cbKind.GetCurSel();
    // With entry 3 selected this takes m_pKinds[2]; entry 0, or no selection, gives -1 for any
    // kind.
    const int nKind = nKindSel > 0 && nKindSel - 1 < m_nKinds ? m_pKinds[nKindSel - 1].m_byKind : -1;
    const int nCategorySel = m_cbCategory.GetCurSel();
    // A category selected earlier stays in the disabled combo but is ignored while m_bCategoryOn
    // is 0.
    const int nCategory = m_bCategoryOn && nCategorySel > 0 && nCategorySel - 1 < m_nCategories
                              ? m_pCategories[nCategorySel - 1].m_nCategory
                              : -1;
    Gf_FillGoodsCandidates(m_lbSource, m_aSourceIds, m_aExchangeCodes[nExchange], nKind, nCategory);
}

void CGoodsGroupDlg::OnExchangeChange()
{
    // Has to come first: RefillCandidates reads the m_bCategoryOn of the new exchange.
    UpdateCategoryFilter();
    RefillCandidates();
}

void CGoodsGroupDlg::OnFilterChange()
{
    RefillCandidates();
}

// Nothing to do: the box is cleared and hidden on opening, and OnOK stores a clear filter.
void CGoodsGroupDlg::OnFilterCheck() {}

void CGoodsGroupDlg::OnAddCode()
{
    AddTypedGoods();
}

BOOL CGoodsGroupDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter in the code box adds the typed goods. Returning TRUE swallows the key; otherwise the
    // dialog would treat it as its default button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        CWnd* pCode = GetDlgItem(IDC_GRP_CODE);
        if (pCode != NULL && pMsg->hwnd == pCode->m_hWnd)
        {
            AddTypedGoods();
            return TRUE;
        }
    }
    return CTitleGroupDlg::PreTranslateMessage(pMsg);
}

// Tries the typed text as a code or a user code, depending on the radio button, and falls back to
// the initials of the name if that finds nothing. A goods found either way goes before the first
// selected line, or to the end.
void CGoodsGroupDlg::AddTypedGoods()
{
    CString strText;
    GetDlgItemText(IDC_GRP_CODE, strText);
    CGoodsMainInfo* pInfo = NULL;
    if (GpGoodsManager != NULL)
    {
        if (IsDlgButtonChecked(IDC_GRP_BY_CODE))
        {
            // Reset on failure, because the null pointer is what leads to the search by initials
            // below.
            if (!strText.IsEmpty() && !GpGoodsManager->FindGoodsByCode(strText, &pInfo))
                pInfo = NULL;
        }
        else if (IsDlgButtonChecked(IDC_GRP_BY_USER_CODE))
            pInfo = strText.IsEmpty() ? NULL : GpGoodsManager->FindGoodsByUserCode(strText);
    }
    if (pInfo == NULL)
    {
        // Letters, the first may be a digit: pinyin initials of the names.
        BOOL bLetters = !strText.IsEmpty() && isalnum((unsigned char)strText[0]);
        // A leading digit is allowed but the rest must be letters: "pfyh" and "1pfyh" pass,
        // "600000" does not and is reported as not found. The unsigned char casts matter for bytes
        // above 127, which would reach these functions as negative values.
        for (int i = 1; bLetters && i < strText.GetLength(); i++)
            bLetters = isalpha((unsigned char)strText[i]) != 0;
        if (!bLetters)
        {
            AfxMessageBox(GOODS_NOT_FOUND_TEXT, MB_OK | MB_ICONEXCLAMATION);
            Gf_GroupDialogBeep();
            SetDlgItemText(IDC_GRP_CODE, "");
            return;
        }
        if (isdigit((unsigned char)strText[0]))
        {
            // A single digit leaves no letters to search for, so the method returns without a
            // message and leaves the text for further typing.
            if (strText.GetLength() == 1)
                return;
            // Drops the leading digit: "1pfyh" is searched as "PFYH".
            strText = strText.Mid(1);
        }
        strText.MakeUpper();
        WORD wCount = 0;
        CGoodsMainInfo** ppFound = GpGoodsManager != NULL ? GpGoodsManager->FindGoodsBySpell(strText, &wCount) : NULL;
        if (ppFound == NULL || wCount == 0)
        {
            AfxMessageBox(GOODS_NOT_FOUND_TEXT, MB_OK | MB_ICONEXCLAMATION);
            SetDlgItemText(IDC_GRP_CODE, "");
            return;
        }
        // If several goods share the initials, the first one found is taken.
        pInfo = ppFound[0];
    }
    SetListsRedraw(FALSE);
    const BOOL bInserted = InsertChosen(GetInsertionPoint(), Gf_GoodsListText(pInfo), pInfo->m_wGoodsId);
    SetListsRedraw(TRUE);
    if (!bInserted)
        AfxMessageBox(GOODS_CHOSEN_TEXT, MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemText(IDC_GRP_CODE, "");
}

// Orders the chosen goods by code, ignoring case. Goods without a record have an empty code and so
// come first, and equal codes keep their order. The selection is lost because the list is rebuilt.
void CGoodsGroupDlg::SortChosen()
{
    if (m_aChosenIds.GetSize() < 2)
        return;
    BeginWaitCursor();
    std::vector<std::pair<CString, WORD>> goods;
    try
    {
        for (INT_PTR i = 0; i < m_aChosenIds.GetSize(); i++)
        {
            CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_aChosenIds[i]) : NULL;
            goods.push_back(std::make_pair(GoodsCode(pInfo), m_aChosenIds[i]));
        }
    }
    catch (const std::bad_alloc&)
    {
        // The list box and the ids have not been touched yet, so running out of memory while
        // collecting leaves the chosen goods as they were. The wait cursor must be ended on this
        // path too.
        EndWaitCursor();
        CString strText;
        if (!strText.LoadString(IDS_GROUP_NO_MEMORY))
            strText = NO_MEMORY_TEXT;
        AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
        return;
    }
    std::stable_sort(goods.begin(), goods.end(),
                     [](const std::pair<CString, WORD>& a, const std::pair<CString, WORD>& b)
                     { return a.first.CompareNoCase(b.first) < 0; });
    // The sort worked on a copy; list and array are now emptied and refilled in the same order.
    SetListsRedraw(FALSE);
    m_lbChosen.ResetContent();
    m_aChosenIds.RemoveAll();
    for (size_t i = 0; i < goods.size(); i++)
    {
        m_lbChosen.AddString(Gf_GoodsListText(goods[i].second));
        m_aChosenIds.Add(goods[i].second);
    }
    SetListsRedraw(TRUE);
    EndWaitCursor();
}

void CGoodsGroupDlg::OnSort()
{
    SortChosen();
}

void CGoodsGroupDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (!CheckNewName())
        return;
    // A fixed list of goods: the filter is hidden and clear.
    m_bFilter = 0;
    m_nFilterValue = -1;
    m_aResultExchanges.RemoveAll();
    m_aResultKinds.RemoveAll();
    // The records serve only the open dialog, and GetResult does not use them, so they can go
    // before the dialog ends.
    FreeRecords();
    EndDialog(IDOK);
}

void CGoodsGroupDlg::OnCancel()
{
    // Closing without OK gives up the records as well; the group itself is not touched, since
    // edits were made only to the dialog's own list and ids.
    FreeRecords();
    CTitleGroupDlg::OnCancel();
}

// ==== The custom index dialog ===================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CIndexCodeDlg, CTitleGroupDlg)
    ON_CBN_SELCHANGE(IDC_GRP_INDEX_EXCHANGE, OnExchangeChange)
    ON_BN_CLICKED(IDC_GRP_ADD, OnIndexAdd)
    ON_LBN_DBLCLK(IDC_GRP_SOURCE, OnIndexAdd)
    ON_BN_CLICKED(IDC_GRP_ADD_ALL, OnIndexAddAll)
    ON_LBN_SELCHANGE(IDC_GRP_SOURCE, OnSourceSelChange)
END_MESSAGE_MAP()
// clang-format on

CIndexCodeDlg::CIndexCodeDlg(CWnd* pParent) : CTitleGroupDlg(NULL, IDD_GRP_INDEX_CODE, pParent) {}

// Skips the title dialog's exchange and attaches both lists itself, as no group name is asked for
// here.
void CIndexCodeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_CHOSEN, m_lbChosen);
    DDX_Control(pDX, IDC_GRP_SOURCE, m_lbSource);
    DDX_Control(pDX, IDC_GRP_INDEX_EXCHANGE, m_cbExchange);
}

BOOL CIndexCodeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("自定义设置");
    Gf_FillExchangeCombo(m_cbExchange, m_aExchangeCodes);
    m_cbExchange.SetCurSel(0);

    SetListsRedraw(FALSE);
    // Only goods of exchange 0 are offered, matching the combo entry selected above; they come in
    // the manager's order and are sorted only after the user changes the exchange.
    if (GpGoodsManager != NULL && m_aExchangeCodes.GetSize() > 0)
    {
        CGoodsMainInfo* pInfo = NULL;
        for (BOOL bRestart = TRUE; GpGoodsManager->GetNextGoods(&pInfo, bRestart); bRestart = FALSE)
        {
            if (pInfo == NULL || pInfo->m_byExchange != m_aExchangeCodes[0])
                continue;
            m_lbSource.AddString(Gf_GoodsListText(pInfo));
            m_aSourceIds.Add(pInfo->m_wGoodsId);
        }
    }
    // Reads the keys O1, O2 and so on. Empty keys and codes no longer found are skipped and the
    // rest close up: with O2 empty, the goods of O3 becomes the second line, and the next OK
    // stores it as O2.
    for (int i = 1; i <= INDEX_CODE_MAX; i++)
    {
        CString strKey;
        strKey.Format("O%d", i);
        CString strValue = Gf_ReadUserString(INDEX_SECTION, strKey, "");
        if (strValue.IsEmpty())
            continue;
        const int nComma = strValue.Find(',');
        // OnOK stores "code,exchange", so "600000,1" yields the code 600000; a value without a
        // comma is taken whole.
        CString strCode = nComma >= 0 ? strValue.Left(nComma) : strValue;
        CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->SearchGoodsByCode(strCode) : NULL;
        if (pInfo == NULL)
            continue;
        InsertChosen(m_lbChosen.GetCount(), Gf_GoodsListText(pInfo), pInfo->m_wGoodsId);
    }
    SetListsRedraw(TRUE);
    return TRUE;
}

void CIndexCodeDlg::RefillCandidates()
{
    const int nExchange = m_cbExchange.GetCurSel();
    if (nExchange < 0 || nExchange >= m_aExchangeCodes.GetSize())
        return;
    // The two -1 values switch the kind and category filters off.
    Gf_FillGoodsCandidates(m_lbSource, m_aSourceIds, m_aExchangeCodes[nExchange], -1, -1);
}

void CIndexCodeDlg::OnExchangeChange()
{
    RefillCandidates();
}

BOOL CIndexCodeDlg::IsOverLimit(int nAdding) const
{
    // Goods already chosen count twice here although InsertChosen would skip them, so a batch may
    // be refused whose new goods alone would fit.
    return nAdding + m_lbChosen.GetCount() > INDEX_CODE_MAX;
}

// This dialog's message map is searched before the title dialog's, so the add button and the
// double click come here and not to OnAdd, which has no limit. A batch over the limit is refused
// as a whole.
void CIndexCodeDlg::OnIndexAdd()
{
    if (IsOverLimit(m_lbSource.GetSelCount()))
    {
        AfxMessageBox(INDEX_TOO_MANY_TEXT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AddSelected();
}

void CIndexCodeDlg::OnIndexAddAll()
{
    if (IsOverLimit(m_lbSource.GetCount()))
    {
        AfxMessageBox(INDEX_TOO_MANY_TEXT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AddAll();
}

void CIndexCodeDlg::OnSourceSelChange()
{
    // Only a warning while selecting; the selection stays, and the limit is enforced when adding.
    if (IsOverLimit(m_lbSource.GetSelCount()))
        AfxMessageBox(INDEX_OVER_TEXT, MB_OK | MB_ICONEXCLAMATION);
}

void CIndexCodeDlg::OnOK()
{
    // The keys change here only: removing or clearing before a cancel leaves them.
    for (int i = 0; i < INDEX_CODE_MAX; i++)
    {
        CString strKey;
        strKey.Format("O%d", i + 1);
        CString strValue;
        // Positions beyond the chosen goods get an empty value, which clears what a longer list
        // left behind: with two goods chosen, O1 and O2 are filled and the remaining keys are
        // emptied. A goods without a record also leaves its key empty.
        if (i < m_aChosenIds.GetSize())
        {
            CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_aChosenIds[i]) : NULL;
            if (pInfo != NULL)
                strValue.Format("%s,%d", (LPCTSTR)GoodsCode(pInfo), int(pInfo->m_byExchange));
        }
        Gf_WriteUserString(INDEX_SECTION, strKey, strValue);
    }
    // Runs after all keys are written, because the ticker reads them again on this command and
    // SendMessage returns only when it has been handled. A main window of another class is
    // skipped, but the keys are stored regardless.
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    if (pFrame != NULL)
    {
        CZorvanicMgr* pBars = pFrame->GetZorvanicMgr();
        CWnd* pTicker = pBars != NULL ? pBars->GetXStockBar() : NULL;
        if (pTicker != NULL && pTicker->GetSafeHwnd() != NULL)
            pTicker->SendMessage(WM_COMMAND, INDEX_TICKER_RELOAD, 0);
        // Sent even when there is no ticker window to reload.
        pFrame->SendMessage(WM_FRAME_REBUILDSTOCKBAR, 0, 0);
    }
    Invalidate();
    UpdateWindow();
    EndDialog(IDOK);
}
