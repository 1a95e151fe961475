/*
 * Edits the alarms and notification switches of the alarm manager. The tree chooses a condition
 * for a new alarm and the list picks an existing one; both fill the same name, period and
 * parameter fields. Whether the tree has the focus decides who owns those fields: with it
 * ApplyTreeSelection writes defaults, without it the values put there by ApplyListSelection stay.
 * Adding, modifying and deleting act on the manager at once, while the sound, pop-up, mail and
 * pause switches reach it in OnSave. The modify button follows m_bChanged, which needs a picked
 * alarm, then a focused field, then a change.
 */
#include "AlarmSetDlg.h"

#include "AlarmIds.h"
#include "AlarmRecordDlg.h"
#include "Coordinator.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "MailSetDlg.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "QuoteIds.h"
#include "SelfFormulaMgr.h"
#include "SendMail.h"
#include "TitleManager.h"
#include "WinThread.h"

#include <commctrl.h>
#include <stdlib.h>
#include <string.h>

// Bar minutes by entry of the period box, so the order must match the labels in the string
// resource. A day is 1440, a week 5 x 1440 = 7200 and a month 20 x 1440 = 28800; the final -1
// stands for a period typed in days.
const int g_nAlarmPeriodMinutes[ALARM_PERIOD_COUNT] = {1, 3, 5, 10, 15, 30, 60, 90, 120, 1440, 7200, 28800, -1};

namespace
{
const int kParamIds[4] = {IDC_ALARM_PARAM1, IDC_ALARM_PARAM2, IDC_ALARM_PARAM3, IDC_ALARM_PARAM4};
// The largest finite float, used as the upper limit of the price fields because thresholds are
// stored as floats.
const double kFloatMax = 3.4028234663852886e38;
const char kQuoteRoot[] = "报价预警";
const char kQuoteTitle[] = "最新价";
const char kPriceCaption[] = "价格1  价格2　价格3  价格4";
// The list's image of an alarm row.
const int kAlarmImage = 4;
// The most days of a custom period (the minutes stay a 32-bit number).
const INT64 kMaxPeriodMinutes = 0x7FFFFFFF;

// Shown text and title name of the quote titles with a unit.
const struct
{
    // Both directions are read from this table: Gf_AlarmTitleShown turns a title into its text
    // with the unit, Gf_AlarmTitleName turns it back.
    const char* pszShown;
    const char* pszTitle;
} kTitleTexts[] = {
    {"现量(单位:手)", "现量"},
    {"成交量(单位:手)", "成交量"},
    {"金额(单位:元)", "金额"},
    {"总金额(单位:元)", "总金额"},
};

// Gives the formula name from a tree text of the form "name  description": "ABC  some text"
// becomes "ABC". A text without a blank comes back whole.
CString UpToBlank(const CString& strText)
{
    const int n = strText.Find(' ');
    return n >= 0 ? strText.Left(n) : strText;
}

// The kind of a kind name of the list (its place in the kind-name table); -1 unknown.
int KindOfName(const CString& strKindName)
{
    for (int i = 0; i < ALARM_KIND_COUNT; i++)
        if (strKindName == g_szAlarmKindNames[i])
            return i;
    return -1;
}
} // namespace

// A title missing from the table is returned unchanged, so Gf_AlarmTitleName gives the same title
// back for it.
CString Gf_AlarmTitleShown(const CString& strTitleName)
{
    for (const auto& entry : kTitleTexts)
        if (strTitleName == entry.pszTitle)
            return entry.pszShown;
    return strTitleName;
}

CString Gf_AlarmTitleName(const CString& strShown)
{
    for (const auto& entry : kTitleTexts)
        if (strShown == entry.pszShown)
            return entry.pszTitle;
    return strShown;
}

// Compares with the fixed periods first and falls back to whole days: 4320 gives the custom entry
// and 3 days. A typed period of 5 days is 7200 minutes and therefore comes back as the week entry.
// *pnDays is written for the custom entry alone.
int Gf_AlarmPeriodEntry(int nMinutes, int* pnDays)
{
    for (int i = 0; i < ALARM_PERIOD_CUSTOM; i++)
        if (g_nAlarmPeriodMinutes[i] == nMinutes)
            return i;
    if (pnDays != NULL)
        *pnDays = nMinutes / 1440;
    return ALARM_PERIOD_CUSTOM;
}

// The tree's selection change is mapped in its ANSI and its Unicode form, since the control may
// send either.
BEGIN_MESSAGE_MAP(CAlarmSetDlg, CDialog)
    ON_BN_CLICKED(IDC_ALARM_ADD, OnAdd)
    ON_BN_CLICKED(IDC_ALARM_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_ALARM_MODIFY, OnModify)
    ON_BN_CLICKED(IDC_ALARM_RECORDS, OnRecords)
    ON_BN_CLICKED(IDC_ALARM_SAVE, OnSave)
    ON_BN_CLICKED(IDC_ALARM_PAUSE, OnPause)
    ON_BN_CLICKED(IDC_ALARM_MAIL, OnMail)
    ON_CBN_SELCHANGE(IDC_ALARM_PERIOD, OnPeriodChange)
    ON_CBN_SETFOCUS(IDC_ALARM_PERIOD, OnFieldFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_ALARM_PARAM1, IDC_ALARM_PARAM4, OnParamFocus)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_ALARM_PARAM1, IDC_ALARM_PARAM4, OnParamChange)
    ON_EN_SETFOCUS(IDC_ALARM_DAYS, OnFieldFocus)
    ON_EN_CHANGE(IDC_ALARM_DAYS, OnFieldChange)
    ON_NOTIFY(TVN_SELCHANGEDA, IDC_ALARM_TREE, OnTreeSelChanged)
    ON_NOTIFY(TVN_SELCHANGEDW, IDC_ALARM_TREE, OnTreeSelChanged)
    ON_NOTIFY(NM_SETFOCUS, IDC_ALARM_TREE, OnTreeSetFocus)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ALARM_LIST, OnListChanged)
    ON_NOTIFY(NM_SETFOCUS, IDC_ALARM_LIST, OnListSetFocus)
    ON_NOTIFY(LVN_KEYDOWN, IDC_ALARM_LIST, OnListKeyDown)
END_MESSAGE_MAP()

CAlarmSetDlg::CAlarmSetDlg(int nGoodsId, CWnd* pParent)
    : CDialog(IDD_ALARM_SET, pParent), m_hRoots{NULL, NULL, NULL}, m_nDays(0), m_bSound(0), m_bPopup(0), m_bMail(0),
      m_bPause(0), m_nGoodsId(nGoodsId == 0xFFFF ? -1 : nGoodsId), m_nKind(ALARMSET_KIND_NONE), m_nCustomPeriod(1440),
      m_wPickedGoods(0xFFFF), m_nPickedKind(-1), m_bPicked(FALSE), m_bFocused(FALSE), m_bChanged(FALSE),
      m_pFormula(new FormulaAlarmCondition), m_bFilling(FALSE)
{
    // Both conditions are copied as raw bytes into alarm records, so they start out zeroed, unused
    // bytes included.
    memset(&m_Quote, 0, sizeof(m_Quote));
    memset(m_pFormula.get(), 0, sizeof(*m_pFormula));
    if (GpAlarmManager != NULL)
    {
        // The dialog works on its own copies of the switches; leaving without OnSave keeps the
        // manager's values.
        m_bPause = GpAlarmManager->m_byPaused != 0;
        m_bSound = GpAlarmManager->m_bySound != 0;
        m_bPopup = GpAlarmManager->m_byPopup != 0;
        m_bMail = GpAlarmManager->m_nUseMail != 0;
    }
}

CAlarmSetDlg::~CAlarmSetDlg() {}

void CAlarmSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ALARM_TREE, m_Tree);
    DDX_Control(pDX, IDC_ALARM_LIST, m_List);
    DDX_Control(pDX, IDC_ALARM_GOODS, m_GoodsCombo);
    DDX_Control(pDX, IDC_ALARM_PERIOD, m_PeriodCombo);
    DDX_Text(pDX, IDC_ALARM_NAME, m_strName);
    // 16 characters and the terminator fill the 17-byte name field of a quote alarm.
    DDV_MaxChars(pDX, m_strName, 16);
    DDX_Text(pDX, IDC_ALARM_DAYS, m_nDays);
    DDX_Check(pDX, IDC_ALARM_SOUND, m_bSound);
    DDX_Check(pDX, IDC_ALARM_POPUP, m_bPopup);
    DDX_Check(pDX, IDC_ALARM_MAIL, m_bMail);
    DDX_Check(pDX, IDC_ALARM_PAUSE, m_bPause);
}

BOOL CAlarmSetDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the tree, the list and the two combo
    // boxes; the steps below use them.
    CDialog::OnInitDialog();
    // 1. Paused: the three notification switches wait.
    if (m_bPause)
        for (int nId : {IDC_ALARM_SOUND, IDC_ALARM_POPUP, IDC_ALARM_MAIL})
            GetDlgItem(nId)->EnableWindow(FALSE);
    // 2. The list's columns; nothing to show before the main window exists.
    m_List.InsertColumn(0, "预警股票", LVCFMT_LEFT, 110);
    m_List.InsertColumn(1, "预警名称", LVCFMT_LEFT, 110);
    m_List.InsertColumn(2, "预警类型", LVCFMT_LEFT, 110);
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == NULL || GpAlarmManager == NULL)
    {
        AfxMessageBox("please wait a later, and try again.", MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // 3. The frame's small images; the day period.
    if (CCoordinator* pFrame = dynamic_cast<CCoordinator*>(pMain))
        m_List.SetImageList(pFrame->GetSmallImageList(), LVSIL_SMALL);
    // Fills an empty box from one string with labels separated by '|'. With "A|B" the first label
    // ends at 1 and the next starts at 2. If labels run out, empty ones are added, so the entry
    // numbers still match g_nAlarmPeriodMinutes.
    if (m_PeriodCombo.GetCount() == 0)
    {
        CString strLabels;
        strLabels.LoadString(IDS_ALARM_PERIOD_LABELS);
        int nStart = 0;
        for (int i = 0; i < ALARM_PERIOD_COUNT; i++)
        {
            const int nEnd = strLabels.Find('|', nStart);
            m_PeriodCombo.AddString(nEnd >= 0 ? strLabels.Mid(nStart, nEnd - nStart) : strLabels.Mid(nStart));
            nStart = nEnd >= 0 ? nEnd + 1 : strLabels.GetLength();
        }
    }
    // Entry 9 is 1440 minutes, the day. Setting the selection from code sends no change
    // notification, so the handler is called directly.
    m_PeriodCombo.SetCurSel(9);
    OnPeriodChange();
    // 4. The four fields.
    for (int i = 0; i < 4; i++)
    {
        // The fields must be attached before the tree gets a selection, because ApplyTreeSelection
        // shows them and sets their modes.
        m_Params[i].SubclassDlgItem(kParamIds[i], this, NUMEDIT_DECIMAL);
        m_Params[i].SetRange(0, kFloatMax, 0);
        m_Params[i].ShowWindow(SW_HIDE);
    }
    // 5. The tree, the quote branch open at its first child.
    BuildTree();
    m_Tree.Expand(m_hRoots[2], TVE_EXPAND);
    ClearParamFields();
    if (HTREEITEM hFirst = m_Tree.GetChildItem(m_hRoots[2]))
        m_Tree.SelectItem(hFirst);
    // 6. The alarms; the goods given is offered when it has none.
    FillList();
    void* pList = NULL;
    // A goods that already has alarms had its first row selected by FillList, so its code is
    // offered here just when the map has no entry for it.
    if (m_nGoodsId >= 0 && !GpAlarmManager->GetAlarmMap().Lookup(WORD(m_nGoodsId), pList) && GpGoodsManager != NULL)
    {
        char szCode[GOODS_CODE_SIZE] = {};
        if (GpGoodsManager->GetGoodsCode(WORD(m_nGoodsId), szCode) && szCode[0] != '\0')
        {
            m_GoodsCombo.SetWindowText(szCode);
            // The whole code is selected, so typing replaces it.
            m_GoodsCombo.SetEditSel(0, -1);
        }
    }
    UpdateModifyButton();
    // The given goods' alarm stays picked: the focus starts in the list, not
    // in the tree (whose focus would pick its condition instead).
    if (HasSelectedRow())
    {
        m_List.SetFocus();
        // FALSE tells the dialog manager that the focus is already set; with TRUE it would move
        // the focus to its default control.
        return FALSE;
    }
    return TRUE;
}

// The root texts must equal the kind names of the manager's table. ApplyListSelection finds the
// branch by comparing them with the row's kind name, and a row added by OnAdd carries the root
// text, which OnDelete turns back into a kind.
void CAlarmSetDlg::BuildTree()
{
    m_Tree.DeleteAllItems();
    m_hRoots[0] = m_Tree.InsertItem("选股预警");
    m_hRoots[1] = m_Tree.InsertItem("买卖策略预警");
    m_hRoots[2] = m_Tree.InsertItem(kQuoteRoot);
    for (HTREEITEM hRoot : m_hRoots)
        m_Tree.SetItemData(hRoot, 0);
    DWORD dwValue = 1;
    // Branch number plus one is the formula kind: branch 0 asks for kind 1 (selection), branch 1
    // for kind 2 (buy/sell points). A kind without formulas leaves its root empty.
    for (int nBranch = 0; nBranch < 2; nBranch++)
    {
        WORD wCount = 0;
        CBaseIndexSet* pFormulas =
            GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->GetFormulas(BYTE(nBranch + 1), &wCount) : NULL;
        if (pFormulas == NULL)
            continue;
        for (WORD i = 0; i < wCount; i++)
        {
            // One byte longer than the stored fields, so names and descriptions that fill theirs
            // are still terminated.
            char szName[FORMULA_NAME_SIZE + 1] = {};
            char szDescription[sizeof(pFormulas[i].m_szDescription) + 1] = {};
            memcpy(szName, pFormulas[i].m_szName, strnlen(pFormulas[i].m_szName, FORMULA_NAME_SIZE));
            memcpy(szDescription, pFormulas[i].m_szDescription,
                   strnlen(pFormulas[i].m_szDescription, sizeof(pFormulas[i].m_szDescription)));
            // The two blanks separate name and description; UpToBlank relies on them to recover
            // the name.
            HTREEITEM hItem = m_Tree.InsertItem(CString(szName) + "  " + szDescription, m_hRoots[nBranch]);
            m_Tree.SetItemData(hItem, dwValue++);
        }
    }
    if (GpTitleManager != NULL)
    {
        CTitleItem title;
        // TRUE starts the walk at the first title, FALSE continues it. Just the title called
        // kQuoteTitle is taken and the walk ends there, so the quote branch has one child at most.
        for (BOOL bRestart = TRUE; GpTitleManager->GetNextTitle(&title, bRestart); bRestart = FALSE)
        {
            if (title.m_bySpare2 == 0)
                continue;
            char szName[sizeof(title.m_szName) + 1] = {};
            memcpy(szName, title.m_szName, strnlen(title.m_szName, sizeof(title.m_szName)));
            if (strcmp(szName, kQuoteTitle) != 0)
                continue;
            HTREEITEM hItem = m_Tree.InsertItem(Gf_AlarmTitleShown(szName), m_hRoots[2]);
            m_Tree.SetItemData(hItem, dwValue++);
            break;
        }
    }
}

void CAlarmSetDlg::AppendRow(WORD wGoodsId, const char* pszName, const char* pszKindName)
{
    char szGoods[GOODS_NAME_SIZE] = {};
    if (GpGoodsManager != NULL)
        GpGoodsManager->GetGoodsName(wGoodsId, szGoods);
    // Inserting a row raises change notifications; m_bFilling makes OnListChanged ignore them, so
    // a new row does not count as a pick.
    m_bFilling = TRUE;
    const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_List.GetItemCount(), szGoods, 0, 0,
                                       kAlarmImage, LPARAM(wGoodsId));
    m_List.SetItemText(nRow, 1, pszName);
    m_List.SetItemText(nRow, 2, pszKindName);
    m_bFilling = FALSE;
}

// Rebuilds the list from the manager's map, one row per alarm, with the goods in the map's own
// order. It needs the tree to be built, because selecting the given goods' row at the end also
// selects a condition there.
void CAlarmSetDlg::FillList()
{
    m_List.DeleteAllItems();
    int nGivenRow = -1;
    CMapWordToPtr& map = GpAlarmManager->GetAlarmMap();
    for (POSITION pos = map.GetStartPosition(); pos != NULL;)
    {
        WORD wGoodsId = 0;
        void* pValue = NULL;
        map.GetNextAssoc(pos, wGoodsId, pValue);
        CPtrArray* pList = static_cast<CPtrArray*>(pValue);
        if (pList == NULL || pList->GetSize() == 0)
            continue;
        std::unique_ptr<AlarmNameEntry[]> entries(new AlarmNameEntry[size_t(pList->GetSize())]);
        const int nCount = GpAlarmManager->GetAlarmNames(pList, entries.get());
        // The row count before this goods' rows are appended is the index its first row will get.
        if (int(wGoodsId) == m_nGoodsId && nGivenRow < 0 && nCount > 0)
            nGivenRow = m_List.GetItemCount();
        for (int i = 0; i < nCount; i++)
            AppendRow(wGoodsId, entries[i].m_szName, entries[i].m_szKindName);
    }
    if (nGivenRow >= 0)
    {
        // m_bFilling is off here, so this selection reaches OnListChanged and loads the alarm into
        // the fields.
        m_List.SetItemState(nGivenRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_List.EnsureVisible(nGivenRow, FALSE);
    }
}

BOOL CAlarmSetDlg::HasSelectedRow() const
{
    return m_List.GetSelectedCount() > 0;
}

// Tells a choice made by the user in the tree from one the code makes while showing a picked
// alarm. The NULL test keeps a missing focus from matching a tree without a window.
BOOL CAlarmSetDlg::IsTreeFocused()
{
    const HWND hFocus = ::GetFocus();
    return hFocus != NULL && hFocus == m_Tree.GetSafeHwnd();
}

// Hides the fields and disables the period. The texts are erased just when the tree has the focus;
// during a list pick they already hold the alarm's values and must survive.
void CAlarmSetDlg::ClearParamFields()
{
    const BOOL bTreeFocused = IsTreeFocused();
    for (CNumEdit& field : m_Params)
    {
        if (field.GetSafeHwnd() == NULL)
            continue;
        field.ShowWindow(SW_HIDE);
        if (bTreeFocused)
            field.SetWindowText("");
    }
    SetDlgItemText(IDC_ALARM_PARAM_CAPTION, "");
    GetDlgItem(IDC_ALARM_PERIOD)->EnableWindow(FALSE);
    GetDlgItem(IDC_ALARM_DAYS)->EnableWindow(FALSE);
}

void CAlarmSetDlg::ShowParams(int nCount)
{
    for (int i = 0; i < 4; i++)
        m_Params[i].ShowWindow(i < nCount ? SW_SHOW : SW_HIDE);
}

void CAlarmSetDlg::SetParamMode(int nIndex, WORD wMode, double fMax, int nDecimals)
{
    m_Params[nIndex].SetMode(wMode);
    m_Params[nIndex].SetRange(0, fMax, nDecimals);
}

// Adapts the fields to the selected tree item. It runs on a selection change, when the tree gets
// the focus, and through SelectTreeItem for a list pick. With the tree focused it ends the pick
// and writes the name and default values; otherwise it just shows the right number of fields and
// sets their modes.
void CAlarmSetDlg::ApplyTreeSelection()
{
    // The kind stays NONE when nothing or a root is selected, and OnAdd then asks for a condition.
    m_nKind = ALARMSET_KIND_NONE;
    HTREEITEM hItem = m_Tree.GetSelectedItem();
    if (hItem == NULL)
        return;
    HTREEITEM hRoot = m_Tree.GetParentItem(hItem);
    if (hRoot == NULL)
    {
        ShowParams(0);
        SetDlgItemText(IDC_ALARM_PARAM_CAPTION, "");
        SetDlgItemText(IDC_ALARM_NAME, "");
        m_strKindName.Empty();
        return;
    }
    const BOOL bTreeFocused = IsTreeFocused();
    const CString strText = m_Tree.GetItemText(hItem);
    m_strKindName = m_Tree.GetItemText(hRoot);
    m_strCondName = UpToBlank(strText);
    if (bTreeFocused)
    {
        SetDlgItemText(IDC_ALARM_NAME, m_strCondName);
        // Choosing in the tree ends the pick, so later edits belong to a new alarm and OnModify
        // does nothing.
        m_bPicked = FALSE;
        m_bFocused = FALSE;
    }
    if (hRoot == m_hRoots[2])
    {
        ClearParamFields();
        ShowParams(4);
        SetDlgItemText(IDC_ALARM_PARAM_CAPTION, kPriceCaption);
        m_nKind = ALARMSET_KIND_QUOTE;
        BYTE byTitleId = 0;
        if (GpTitleManager != NULL)
            GpTitleManager->FindTitleId(Gf_AlarmTitleName(strText), &byTitleId);
        // A title type other than 0 takes decimal input with up to 6 places, type 0 takes whole
        // numbers.
        const BOOL bPrice = GpTitleManager != NULL && GpTitleManager->GetTitleType(byTitleId) != 0;
        for (int i = 0; i < 4; i++)
        {
            if (bPrice)
                SetParamMode(i, NUMEDIT_DECIMAL, kFloatMax, 6);
            else
                SetParamMode(i, NUMEDIT_INTEGER, 2147483647.0, 0);
        }
        // A pick from the list keeps the alarm's own name.
        if (bTreeFocused)
            SetDlgItemText(IDC_ALARM_NAME, strText);
    }
    else
    {
        ClearParamFields();
        // These come after ClearParamFields, which has just disabled both controls.
        GetDlgItem(IDC_ALARM_DAYS)->EnableWindow(TRUE);
        GetDlgItem(IDC_ALARM_PERIOD)->EnableWindow(TRUE);
        const BYTE byKind = hRoot == m_hRoots[0] ? ALARM_KIND_SELECT : ALARM_KIND_STRATEGY;
        CBaseIndexSet* pFormula = GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->FindFormula(m_strCondName, byKind) : NULL;
        int nNamed = 0;
        CString strNames;
        if (pFormula != NULL)
        {
            // The first empty parameter name ends the list. With the names N and M the loop stops
            // at 2, the caption lists "N,M" and two fields are shown.
            for (; nNamed < MAX_FORMULA_PARAMS && pFormula->m_szParamNames[nNamed][0] != '\0'; nNamed++)
            {
                char szName[FORMULA_NAME_SIZE + 1] = {};
                memcpy(szName, pFormula->m_szParamNames[nNamed],
                       strnlen(pFormula->m_szParamNames[nNamed], FORMULA_NAME_SIZE));
                if (nNamed > 0)
                    strNames += ",";
                strNames += szName;
                // The formula's own values are defaults for a new alarm; a picked alarm has its
                // own in the fields already.
                if (bTreeFocused)
                {
                    CString strValue;
                    strValue.Format("%d", int(pFormula->m_nValue[nNamed]));
                    m_Params[nNamed].SetWindowText(strValue);
                }
            }
        }
        ShowParams(nNamed);
        SetDlgItemText(IDC_ALARM_PARAM_CAPTION, "公式参数(" + strNames + ")");
        m_nKind = byKind;
        for (int i = 0; i < 4; i++)
            SetParamMode(i, NUMEDIT_INTEGER, 2147483647.0, 0);
    }
    // The texts written above are not edits by the user, so the change mark is cleared after them.
    m_bChanged = FALSE;
    UpdateModifyButton();
}

void CAlarmSetDlg::SelectTreeItem(HTREEITEM hItem)
{
    if (hItem == NULL)
        return;
    // Selecting the item that is already selected raises no notification, so its effects are
    // applied directly.
    if (m_Tree.GetSelectedItem() == hItem)
        ApplyTreeSelection();
    else
        m_Tree.SelectItem(hItem);
}

// bWhole compares the full text, as quote titles need; formulas are compared by the part before
// the first blank, which leaves out the description. NULL when no child matches.
HTREEITEM CAlarmSetDlg::FindChild(HTREEITEM hRoot, const CString& strName, BOOL bWhole)
{
    for (HTREEITEM hChild = m_Tree.GetChildItem(hRoot); hChild != NULL; hChild = m_Tree.GetNextSiblingItem(hChild))
    {
        const CString strText = m_Tree.GetItemText(hChild);
        if ((bWhole ? strText : UpToBlank(strText)) == strName)
            return hChild;
    }
    return NULL;
}

void CAlarmSetDlg::OnTreeSelChanged(NMHDR*, LRESULT* pResult)
{
    ApplyTreeSelection();
    *pResult = 0;
}

void CAlarmSetDlg::OnTreeSetFocus(NMHDR*, LRESULT* pResult)
{
    // Coming back to the tree applies its selection again, now with the focus, so the name and
    // defaults replace those of a picked alarm.
    ApplyTreeSelection();
    *pResult = 0;
}

// Shows the days field for the custom entry and keeps the period in m_nCustomPeriod, where -1
// means that ReadPeriod must take the typed days. Without a selected entry the old period stays.
void CAlarmSetDlg::OnPeriodChange()
{
    GetDlgItem(IDC_ALARM_DAYS)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_ALARM_DAYS_LABEL)->ShowWindow(SW_HIDE);
    const int nEntry = m_PeriodCombo.GetCurSel();
    if (nEntry == ALARM_PERIOD_CUSTOM)
    {
        GetDlgItem(IDC_ALARM_DAYS)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_ALARM_DAYS_LABEL)->ShowWindow(SW_SHOW);
        m_nCustomPeriod = -1;
    }
    else if (nEntry >= 0 && nEntry < ALARM_PERIOD_CUSTOM)
        m_nCustomPeriod = g_nAlarmPeriodMinutes[nEntry];
    // m_bFocused is off while SelectPeriod shows a stored period, so just a choice by the user
    // counts as a change.
    if (m_bFocused)
        m_bChanged = TRUE;
    UpdateModifyButton();
}

// Returns the period in minutes, or -1 after a message. For the custom entry 3 days give 4320;
// text that does not start with a number reads as 0 and is refused. The largest accepted value is
// 1491308 days, whose minutes still fit a 32-bit int.
int CAlarmSetDlg::ReadPeriod()
{
    if (m_nCustomPeriod != -1)
        return m_nCustomPeriod;
    CString strDays;
    GetDlgItemText(IDC_ALARM_DAYS, strDays);
    const INT64 nDays = _atoi64(strDays);
    if (nDays <= 0 || nDays * 1440 > kMaxPeriodMinutes)
    {
        Gf_WarnAndFocus(this, "天数必须大于0!", IDC_ALARM_DAYS);
        return -1;
    }
    return int(nDays * 1440);
}

// Shows a stored period: 1440 selects the day entry, 4320 the custom entry with 3 in the days
// field. OnPeriodChange is called by hand because SetCurSel does not notify.
void CAlarmSetDlg::SelectPeriod(int nMinutes)
{
    int nDays = 0;
    const int nEntry = Gf_AlarmPeriodEntry(nMinutes, &nDays);
    m_PeriodCombo.SetCurSel(nEntry);
    if (nEntry == ALARM_PERIOD_CUSTOM)
        SetDlgItemInt(IDC_ALARM_DAYS, UINT(nDays), FALSE);
    OnPeriodChange();
}

// Reads four prices as typed, without the decimals scale of the stored thresholds. An empty field
// becomes 0, the mark of an unused slot: 12.5 in the first field alone gives 12.5, 0, 0, 0. FALSE
// after a message when all four are empty.
BOOL CAlarmSetDlg::ReadPrices(float* pfPrices)
{
    int nEmpty = 0;
    for (int i = 0; i < 4; i++)
    {
        CString strText;
        m_Params[i].GetWindowText(strText);
        strText.Trim();
        if (strText.IsEmpty())
            nEmpty++;
        pfPrices[i] = strText.IsEmpty() ? 0.0f : float(atof(strText));
    }
    // A quote alarm needs at least one price.
    if (nEmpty == 4)
    {
        Gf_WarnAndFocusId(this, IDS_ALARM_NO_PRICE, IDC_ALARM_PARAM1);
        return FALSE;
    }
    return TRUE;
}

void CAlarmSetDlg::ReadParams(INT16* pnValues)
{
    for (int i = 0; i < 4; i++)
    {
        CString strText;
        m_Params[i].GetWindowText(strText);
        const long nValue = strtol(strText, NULL, 10);
        // Formula parameters are 16-bit, so larger input is held at the limit: 40000 becomes
        // 32767. An empty field reads as 0.
        pnValues[i] = INT16(nValue < -32768 ? -32768 : nValue > 32767 ? 32767 : nValue);
    }
}

// Turns the goods text into an id, or returns 0xFFFF after a message. The exchange code is tried
// first, then the user code, then the name, and the first match wins.
WORD CAlarmSetDlg::ResolveGoods()
{
    CString strText;
    m_GoodsCombo.GetWindowText(strText);
    const int nMark = strText.Find('>');
    // Just the part after '>' is looked up: "A>600000" gives "600000". A mark in first place is
    // not treated as a separator.
    if (nMark >= 1)
        strText = strText.Mid(nMark + 1);
    strText.Trim();
    if (strText.IsEmpty())
    {
        Gf_WarnAndFocus(this, "请输入商品的名称、交易所代码或用户代码!", IDC_ALARM_GOODS);
        return 0xFFFF;
    }
    CGoodsMainInfo* pInfo = NULL;
    if (GpGoodsManager != NULL)
    {
        if (!GpGoodsManager->FindGoodsByCode(strText, &pInfo))
            pInfo = NULL;
        if (pInfo == NULL)
            pInfo = GpGoodsManager->FindGoodsByUserCode(strText);
        if (pInfo == NULL)
            pInfo = GpGoodsManager->FindGoodsByName(strText);
    }
    if (pInfo == NULL)
    {
        AfxMessageBox(IDS_QUOTE_NO_GOODS, MB_OK | MB_ICONINFORMATION);
        return 0xFFFF;
    }
    return pInfo->m_wGoodsId;
}

// Builds a new condition from the fields and hands it to the manager. The goods, name and kind are
// checked first; a failing step shows its message and leaves the alarms as they were.
void CAlarmSetDlg::OnAdd()
{
    const WORD wGoodsId = ResolveGoods();
    if (wGoodsId == 0xFFFF || GpAlarmManager == NULL)
        return;
    // Brings the typed name into m_strName, which the checks and the copies below use.
    if (!UpdateData(TRUE))
        return;
    if (m_strName.IsEmpty())
    {
        Gf_WarnAndFocus(this, "请输入预警名称!", IDC_ALARM_NAME);
        return;
    }
    if (m_nKind == ALARMSET_KIND_NONE)
    {
        Gf_WarnAndFocus(this, "请选择预警条件!", IDC_ALARM_TREE);
        return;
    }
    int nAdded = 0;
    if (m_nKind == ALARMSET_KIND_SELECT || m_nKind == ALARMSET_KIND_STRATEGY)
    {
        FormulaAlarmCondition& condition = *m_pFormula;
        memset(&condition, 0, sizeof(condition));
        // The limit of 17 keeps the name at 16 characters and a terminator, as for quote alarms,
        // although the field has 18 bytes.
        Gf_CopyAlarmText(condition.m_szName, 17, m_strName);
        const int nPeriod = ReadPeriod();
        if (nPeriod < 0)
            return;
        condition.m_nPeriod = nPeriod;
        // A new alarm has no calculation state yet, so its first evaluation must calculate in
        // full.
        condition.m_byFirst = 1;
        CBaseIndexSet* pFormula =
            GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->FindFormula(m_strCondName, BYTE(m_nKind)) : NULL;
        if (pFormula == NULL)
            return;
        // The alarm gets its own copy of the formula. The typed values go in afterwards, because
        // this copy would overwrite them with the formula's own.
        memcpy(&condition.m_Formula, pFormula, sizeof(CBaseIndexSet));
        INT16 nValues[4];
        ReadParams(nValues);
        memcpy(condition.m_Formula.m_nValue, nValues, sizeof(nValues));
        nAdded = GpAlarmManager->AddAlarm(wGoodsId, BYTE(m_nKind), &condition, this);
    }
    else
    {
        memset(&m_Quote, 0, sizeof(m_Quote));
        Gf_CopyAlarmText(m_Quote.m_szName, sizeof(m_Quote.m_szName), m_strName);
        BYTE byTitleId = 0;
        HTREEITEM hItem = m_Tree.GetSelectedItem();
        if (GpTitleManager != NULL && hItem != NULL)
            GpTitleManager->FindTitleId(Gf_AlarmTitleName(m_Tree.GetItemText(hItem)), &byTitleId);
        // The watched title is found from the tree text, with the unit taken off first; it stays 0
        // when there is no match.
        m_Quote.m_byTitleId = byTitleId;
        float fPrices[4];
        if (!ReadPrices(fPrices))
            return;
        memcpy(m_Quote.m_fThresholds, fPrices, sizeof(fPrices));
        m_Quote.m_bySaved = 3;
        m_Quote.m_nFired = 0;
        nAdded = GpAlarmManager->AddAlarm(wGoodsId, ALARM_KIND_QUOTE, &m_Quote, this);
    }
    // One row is appended instead of refilling the list, so the existing rows and their selection
    // stay.
    if (nAdded == 1)
        AppendRow(wGoodsId, m_strName, m_strKindName);
}

void CAlarmSetDlg::OnDelete()
{
    if (m_List.GetSelectedCount() == 0)
    {
        Gf_WarnAndFocus(this, "请选择要删除的预警股票!", IDC_ALARM_LIST);
        return;
    }
    // The rows are collected before anything is deleted, since deletions would disturb the walk
    // through the selection.
    CArray<int, int> arRows;
    for (POSITION pos = m_List.GetFirstSelectedItemPosition(); pos != NULL;)
        arRows.Add(m_List.GetNextSelectedItem(pos));
    m_bFilling = TRUE;
    // Runs from the last row to the first, so the remaining indices stay valid: with rows 1 and 3
    // selected, row 3 goes first and row 1 keeps its place.
    for (INT_PTR i = arRows.GetSize() - 1; i >= 0; i--)
    {
        const int nRow = arRows[i];
        const WORD wGoodsId = WORD(m_List.GetItemData(nRow));
        const int nKind = KindOfName(m_List.GetItemText(nRow, 2));
        if (nKind < 0 || GpAlarmManager == NULL)
            continue;
        // The row goes with its alarm only.
        if (GpAlarmManager->DeleteAlarm(wGoodsId, BYTE(nKind), m_List.GetItemText(nRow, 1), this))
            m_List.DeleteItem(nRow);
    }
    m_bFilling = FALSE;
    // The picked alarm may be among the deleted ones, so the pick is dropped and OnModify has
    // nothing to act on.
    m_bPicked = m_bFocused = m_bChanged = FALSE;
    UpdateModifyButton();
}

void CAlarmSetDlg::OnListChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (m_bFilling || (pView->uChanged & LVIF_STATE) == 0)
        return;
    // Reacts just to a row that turns from unselected to selected; focus changes and deselection
    // also arrive here and are passed over.
    if ((pView->uNewState & LVIS_SELECTED) == 0 || (pView->uOldState & LVIS_SELECTED) != 0)
        return;
    ApplyListSelection();
}

void CAlarmSetDlg::OnListSetFocus(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    ApplyListSelection();
}

void CAlarmSetDlg::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR)->wVKey == VK_DELETE)
        OnDelete();
}

// Loads the one selected alarm into the fields and remembers its goods, kind and name for
// OnModify. The texts are set first and the tree item is selected last; that selection shows the
// matching fields and, while the focus is not in the tree, leaves their texts alone. With several
// rows selected nothing changes.
void CAlarmSetDlg::ApplyListSelection()
{
    if (m_List.GetSelectedCount() != 1 || GpAlarmManager == NULL)
        return;
    POSITION pos = m_List.GetFirstSelectedItemPosition();
    const int nRow = m_List.GetNextSelectedItem(pos);
    // The row's goods is its item data: names are not unique.
    const WORD wGoodsId = WORD(m_List.GetItemData(nRow));
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo == NULL)
        return;
    m_bPicked = TRUE;
    // Off while the fields are filled, so the change notifications of the texts below do not
    // enable the modify button.
    m_bFocused = FALSE;
    m_bChanged = FALSE;
    m_wPickedGoods = wGoodsId;
    m_strPickedName = m_List.GetItemText(nRow, 1);
    const CString strKindName = m_List.GetItemText(nRow, 2);
    m_nPickedKind = KindOfName(strKindName);
    SetDlgItemText(IDC_ALARM_NAME, m_strPickedName);
    char szCode[GOODS_CODE_SIZE] = {};
    GpGoodsManager->GetGoodsCode(wGoodsId, szCode);
    m_GoodsCombo.SetWindowText(szCode);
    // A trend-line alarm has no values to edit here: the fields are hidden and OnModify turns the
    // kind away.
    if (m_nPickedKind == ALARM_KIND_TREND)
    {
        GetDlgItem(IDC_ALARM_PARAM_CAPTION)->ShowWindow(SW_HIDE);
        ShowParams(0);
        UpdateModifyButton();
        return;
    }
    GetDlgItem(IDC_ALARM_PARAM_CAPTION)->ShowWindow(SW_SHOW);
    HTREEITEM hRoot = NULL;
    for (HTREEITEM h : m_hRoots)
        if (m_Tree.GetItemText(h) == strKindName)
            hRoot = h;
    if (hRoot == NULL || m_nPickedKind < 0)
        return;
    HTREEITEM hChild = NULL;
    if (m_nPickedKind == ALARM_KIND_QUOTE)
    {
        const QuoteAlarmCondition* pCondition = static_cast<const QuoteAlarmCondition*>(
            GpAlarmManager->GetAlarmCondition(wGoodsId, ALARM_KIND_QUOTE, m_strPickedName));
        if (pCondition == NULL)
            return;
        char szTitle[TITLE_TEXT_SIZE] = {};
        BOOL bPrice = FALSE;
        if (GpTitleManager != NULL)
        {
            GpTitleManager->GetTitleName(pCondition->m_byTitleId, szTitle);
            bPrice = GpTitleManager->GetTitleType(pCondition->m_byTitleId) != 0;
        }
        hChild = FindChild(hRoot, Gf_AlarmTitleShown(szTitle), TRUE);
        CGoodsPriceExItem* pItem =
            GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
        // Thresholds are stored multiplied by 10^decimals, for price titles alone. With 2 decimals
        // the scale is 100, and a stored 1250 is shown as 12.50; other titles use scale 1.
        const int nDecimals = bPrice && pItem != NULL ? pItem->m_PriceItem.m_byDecimals : 0;
        double fScale = 1.0;
        for (int i = 0; i < nDecimals; i++)
            fScale *= 10.0;
        for (int i = 0; i < 4; i++)
        {
            float fThreshold;
            // The condition is a byte-packed struct inside a record, so the float is copied out
            // bytewise.
            memcpy(&fThreshold, &pCondition->m_fThresholds[i], sizeof(float));
            // The decimal number the field is read back as (whatever the
            // price unit); a slot not used stays empty.
            m_Params[i].SetWindowText(fThreshold != 0.0f ? CString(Gf_DoubleToStr(fThreshold / fScale, nDecimals))
                                                         : CString());
        }
    }
    else
    {
        const FormulaAlarmCondition* pCondition = static_cast<const FormulaAlarmCondition*>(
            GpAlarmManager->GetAlarmCondition(wGoodsId, BYTE(m_nPickedKind), m_strPickedName));
        if (pCondition == NULL)
            return;
        char szFormula[FORMULA_NAME_SIZE + 1] = {};
        memcpy(szFormula, pCondition->m_Formula.m_szName, strnlen(pCondition->m_Formula.m_szName, FORMULA_NAME_SIZE));
        // The formula may no longer be in the tree; hChild is then NULL and SelectTreeItem leaves
        // the tree as it is.
        hChild = FindChild(hRoot, szFormula, FALSE);
        // Cleared first, so an alarm with fewer parameters does not keep values from the one shown
        // before.
        for (CNumEdit& field : m_Params)
            field.SetWindowText("");
        for (int i = 0; i < MAX_FORMULA_PARAMS && pCondition->m_Formula.m_szParamNames[i][0] != '\0'; i++)
        {
            CString strValue;
            strValue.Format("%d", int(pCondition->m_Formula.m_nValue[i]));
            m_Params[i].SetWindowText(strValue);
        }
        SelectPeriod(pCondition->m_nPeriod);
    }
    SelectTreeItem(hChild);
    // The pick's own field texts changed nothing.
    m_bFocused = FALSE;
    m_bChanged = FALSE;
    UpdateModifyButton();
}

// First step of the change mark: a field must get the focus while an alarm is picked before its
// changes count. Texts set by the code during a pick therefore do not.
void CAlarmSetDlg::OnFieldFocus()
{
    if (m_bPicked)
        m_bFocused = TRUE;
}

void CAlarmSetDlg::OnFieldChange()
{
    if (m_bFocused)
        m_bChanged = TRUE;
    UpdateModifyButton();
}

void CAlarmSetDlg::OnParamFocus(UINT)
{
    OnFieldFocus();
}

void CAlarmSetDlg::OnParamChange(UINT)
{
    OnFieldChange();
}

void CAlarmSetDlg::UpdateModifyButton()
{
    if (CWnd* pButton = GetDlgItem(IDC_ALARM_MODIFY))
        pButton->EnableWindow(m_bChanged);
}

// Writes the edited prices, or parameters and period, back to the picked alarm. The alarm is found
// by the goods, kind and name remembered at the pick, so a different text in the name field does
// not rename it.
void CAlarmSetDlg::OnModify()
{
    if (!m_bPicked || GpAlarmManager == NULL || m_nPickedKind < 0 || m_nPickedKind == ALARM_KIND_TREND)
        return;
    int nResult = 0;
    if (m_nPickedKind == ALARM_KIND_QUOTE)
    {
        float fPrices[4];
        if (!ReadPrices(fPrices))
            return;
        const void* pStored = GpAlarmManager->GetAlarmCondition(m_wPickedGoods, ALARM_KIND_QUOTE, m_strPickedName);
        if (pStored != NULL)
        {
            // Works on a copy of the stored condition, so the name, title and other fields not
            // edited here are carried over.
            QuoteAlarmCondition condition;
            memcpy(&condition, pStored, sizeof(condition));
            condition.m_bySaved = 3;
            memcpy(condition.m_fThresholds, fPrices, sizeof(fPrices));
            nResult = GpAlarmManager->ModifyAlarm(m_wPickedGoods, ALARM_KIND_QUOTE, &condition);
        }
    }
    else
    {
        const int nPeriod = ReadPeriod();
        if (nPeriod < 0)
            return;
        const void* pStored =
            GpAlarmManager->GetAlarmCondition(m_wPickedGoods, BYTE(m_nPickedKind), m_strPickedName);
        if (pStored != NULL)
        {
            std::unique_ptr<FormulaAlarmCondition> pCondition(new FormulaAlarmCondition);
            memcpy(pCondition.get(), pStored, sizeof(FormulaAlarmCondition));
            pCondition->m_nPeriod = nPeriod;
            INT16 nValues[4];
            ReadParams(nValues);
            memcpy(pCondition->m_Formula.m_nValue, nValues, sizeof(nValues));
            // New parameters or period: the next evaluation calculates in full.
            pCondition->m_byFirst = 1;
            nResult = GpAlarmManager->ModifyAlarm(m_wPickedGoods, BYTE(m_nPickedKind), pCondition.get());
        }
    }
    // nResult is still 0 when the alarm is gone from the manager, which leads to the failure
    // message as well.
    if (nResult)
    {
        m_bFocused = FALSE;
        m_bChanged = FALSE;
        UpdateModifyButton();
    }
    else
        Gf_WarnAndFocus(this, "修改失败!", IDC_ALARM_NAME);
}

// Greys the three switches without changing their check marks, so they come back as they were.
// Evaluation itself pauses once OnSave passes the flag on.
void CAlarmSetDlg::OnPause()
{
    m_bPause = IsDlgButtonChecked(IDC_ALARM_PAUSE) == BST_CHECKED;
    for (int nId : {IDC_ALARM_SOUND, IDC_ALARM_MAIL, IDC_ALARM_POPUP})
        GetDlgItem(nId)->EnableWindow(!m_bPause);
}

// Switching mail on opens the mail settings. OK hands them to the mail object at once, independent
// of OnSave; leaving the dialog any other way takes the check mark back.
void CAlarmSetDlg::OnMail()
{
    m_bMail = IsDlgButtonChecked(IDC_ALARM_MAIL) == BST_CHECKED;
    if (!m_bMail)
        return;
    CMailSetDlg dlg(this);
    if (dlg.DoModal() == IDOK)
    {
        CString strFolder = Gf_GetSendMailFolder();
        CSendMail mail(NULL);
        mail.SetIniPath(strFolder.GetBuffer(strFolder.GetLength()));
        strFolder.ReleaseBuffer();
        mail.SetMailInfo(dlg.m_strServer, dlg.m_strUser, dlg.m_strAddress, dlg.m_strPassword, dlg.m_nNeedLogin);
    }
    else
    {
        // Setting the check from code sends no click, so this handler is not entered again.
        CheckDlgButton(IDC_ALARM_MAIL, BST_UNCHECKED);
        m_bMail = 0;
    }
}

void CAlarmSetDlg::OnRecords()
{
    CAlarmRecordDlg dlg(this);
    dlg.DoModal();
}

// Passes the switches to the manager, saves and closes. The list's alarms need no transfer, as the
// manager already holds them.
void CAlarmSetDlg::OnSave()
{
    if (!UpdateData(TRUE) || GpAlarmManager == NULL)
        return;
    GpAlarmManager->m_bySound = BYTE(m_bSound != 0);
    GpAlarmManager->m_byPopup = BYTE(m_bPopup != 0);
    GpAlarmManager->m_byPaused = BYTE(m_bPause != 0);
    GpAlarmManager->m_nUseMail = m_bMail != 0;
    CString strValue;
    strValue.Format("%d", m_bMail != 0 ? 1 : 0);
    // The alarm file has no place for the mail flag, so it goes to the mail settings file.
    AfxWriteProfileStringToFile(Gf_GetSendMailFolder() + "SendMail.ini", "AlarmSet", "UseSendMail", strValue);
    GpAlarmManager->Save();
    EndDialog(IDOK);
}

// Replaces the default handling, which would close the dialog.
void CAlarmSetDlg::OnOK()
{
    // Enter: adds, except in the list.
    const HWND hFocus = ::GetFocus();
    if (hFocus != NULL && (hFocus == m_List.GetSafeHwnd() || ::IsChild(m_List.GetSafeHwnd(), hFocus)))
        return;
    OnAdd();
}

BOOL CAlarmSetDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter is caught before the dialog manager sees it, so it also adds an alarm while a button
    // has the focus instead of pressing that button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        OnOK();
        return TRUE;
    }
    const BOOL bDone = CDialog::PreTranslateMessage(pMsg);
    UpdateModifyButton();
    return bDone;
}

// 0xFFFF means no goods and becomes -1; any other id has its first alarm picked, or its code
// offered when it has none.
void Gf_RunAlarmSetDialog(WORD wGoodsId)
{
    CAlarmSetDlg dlg(wGoodsId == 0xFFFF ? -1 : int(wGoodsId), AfxGetMainWnd());
    dlg.DoModal();
}
