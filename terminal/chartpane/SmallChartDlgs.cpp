// The chart pane's small dialogs and the hooks through which the pane and the
// frame reach them.
#include "SmallChartDlgs.h"

#include "ChartDlgIds.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "FramePaneCommands.h"
#include "Graph.h"
#include "WinThread.h"
#include "GraphPane.h"
#include "ListBox.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "SpinButtonCtrl.h"
#include "StringArray.h"

#include <limits.h>
#include <stdlib.h>

namespace
{
// The picker hands back only a row number in m_nSel, so the order of these three tables is part of
// what the caller relies on: in period mode row 3 means the 1-minute line. In indicator mode the
// formula names follow the eight chart rows, so the first formula is added as row 8.
const char* const kScaleRows[] = {"数字坐标", "百分比坐标", "对数坐标"};
const char* const kPeriodRows[] = {"日线", "周线", "月线", "1分钟线", "5分钟线", "10分钟线", "15分钟线", "30分钟线", "60分钟线"};
const char* const kChartRows[] = {"K线", "美国线", "收盘价位图", "OX图", "宝塔线", "新价线", "时间图", "双向成交量"};

// Check boxes of the analysis-line kinds, bit 1 first.
const UINT kKindChecks[7] = {IDC_GRAPH_ITEM_TREND, IDC_GRAPH_ITEM_PARALLEL, IDC_GRAPH_ITEM_GANN, IDC_GRAPH_ITEM_GOLDEN,
                             IDC_GRAPH_ITEM_SPEED,  IDC_GRAPH_ITEM_CYCLE,    IDC_GRAPH_ITEM_SEVENTH};

// A colour that is not in the palette gives 0, so the combo then preselects the first entry. With
// a colour listed twice the lower index wins.
int ChartColorIndex(COLORREF cr)
{
    for (int i = 0; i < 16; i++)
        if (g_crChartColors[i] == cr)
            return i;
    return 0;
}
} // namespace

// ---- Chart picker ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChartSwitchDlg, CDialog)
    ON_LBN_DBLCLK(IDC_CHART_SWITCH_LIST, OnDblclkList)
END_MESSAGE_MAP()

CChartSwitchDlg::CChartSwitchDlg(int nMode, CWnd* pParent) : CDialog(IDD_CHART_SWITCH, pParent), m_nSel(-1), m_nMode(nMode)
{
}

// Only the fixed rows depend on the mode alone; a mode outside the three known ones leaves both
// the list and the caption empty. No row is preselected here.
BOOL CChartSwitchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHART_SWITCH_LIST));
    CString strCaption;
    if (m_nMode == CHART_SWITCH_INDICATORS)
    {
        strCaption = "更换指标";
        for (const char* pszRow : kChartRows)
            pList->AddString(pszRow);
        // Without the formula store the list still works and offers just the eight chart kinds.
        if (GpFormulaStoreService != NULL)
        {
            CStringArray arNames;
            GpFormulaStoreService->GetFormulas(0, arNames);
            for (int i = 0; i < arNames.GetSize(); i++)
                pList->AddString(arNames[i]);
        }
    }
    else if (m_nMode == CHART_SWITCH_SCALES)
    {
        strCaption = "更换坐标";
        for (const char* pszRow : kScaleRows)
            pList->AddString(pszRow);
    }
    else if (m_nMode == CHART_SWITCH_PERIODS)
    {
        strCaption = "更换时间单位";
        for (const char* pszRow : kPeriodRows)
            pList->AddString(pszRow);
    }
    SetWindowText(strCaption);
    return TRUE;
}

void CChartSwitchDlg::OnOK()
{
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHART_SWITCH_LIST));
    // The selection is read straight from the list, with no data exchange. Pressing OK with
    // nothing selected still closes with IDOK, so the caller has to check m_nSel for -1 as well as
    // the return value.
    m_nSel = pList->GetCurSel(); // LB_ERR is -1
    EndDialog(IDOK);
}

// The list has already selected the clicked row when it sends this notification, so OnOK finds it
// through GetCurSel.
void CChartSwitchDlg::OnDblclkList()
{
    OnOK();
}

// ---- Exchange-only dialogs ---------------------------------------------------------------------------

CGraphFlagDlg::CGraphFlagDlg(CWnd* pParent) : CDialog(IDD_GRAPH_FLAG, pParent), m_bFlag(0) {}

// The exchange runs both ways: CDialog::OnInitDialog loads the box from m_bFlag, and CDialog::OnOK
// stores it back. Cancel skips the store and leaves the member as the caller set it.
void CGraphFlagDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_GRAPH_FLAG_CHECK, m_bFlag);
}

COXParamDlg::COXParamDlg(CWnd* pParent) : CDialog(IDD_OX_PARAM, pParent), m_nReversal(4), m_fBoxSize(0.0f) {}

void COXParamDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OX_REVERSAL, m_nReversal);
    DDX_Text(pDX, IDC_OX_BOX_SIZE, m_fBoxSize);
}

CNewPriceLineDlg::CNewPriceLineDlg(CWnd* pParent) : CDialog(IDD_NEW_PRICE_LINE, pParent), m_nLineCount(0) {}

void CNewPriceLineDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_PRICE_LINE_COUNT, m_nLineCount);
    // The range check must directly follow the DDX call of its own field, because a failure puts
    // the focus on the control exchanged last. 0 and 100 pass; 101 shows a message and keeps the
    // dialog open.
    DDV_MinMaxInt(pDX, m_nLineCount, 0, 100);
}

CMinVolumeDlg::CMinVolumeDlg(CWnd* pParent) : CDialog(IDD_MIN_VOLUME, pParent), m_dwMinVolume(0) {}

void CMinVolumeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MIN_VOLUME, m_dwMinVolume);
}

// ---- Point-and-figure colours ------------------------------------------------------------------------

COXColorDlg::COXColorDlg(CWnd* pParent)
    : CDialog(IDD_OX_COLOR, pParent), m_crUp(g_crChartColors[0]), m_crDown(g_crChartColors[0]), m_byStyle(0)
{
}

// DDX_Control ties the two combo members to their windows during the first exchange, so items and
// selections can be set only after that.
void COXColorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OX_UP_COLOR, m_cbUp);
    DDX_Control(pDX, IDC_OX_DOWN_COLOR, m_cbDown);
}

BOOL COXColorDlg::OnInitDialog()
{
    // The mode is set before the base call because that call runs DoDataExchange, which attaches
    // the combos. They are thus already in colour mode when they get their windows.
    m_cbUp.SetMode(LINE_STYLE_COMBO_COLORS);
    m_cbDown.SetMode(LINE_STYLE_COMBO_COLORS);
    CDialog::OnInitDialog();
    // Items are added in palette order, so a combo index equals a palette index. ChartColorIndex
    // and OnOK both depend on this.
    for (int i = 0; i < 16; i++)
    {
        m_cbUp.AddItem(g_crChartColors[i]);
        m_cbDown.AddItem(g_crChartColors[i]);
    }
    m_cbUp.SetCurSel(ChartColorIndex(m_crUp));
    m_cbDown.SetCurSel(ChartColorIndex(m_crDown));
    // Any style other than 0 shows as the second button, and OnOK stores it back as 1.
    CheckRadioButton(IDC_OX_STYLE_0, IDC_OX_STYLE_1, m_byStyle == 0 ? IDC_OX_STYLE_0 : IDC_OX_STYLE_1);
    return TRUE;
}

void COXColorDlg::OnOK()
{
    // A combo without a selection keeps its colour.
    int nUp = m_cbUp.GetCurSel();
    if (nUp >= 0 && nUp < 16)
        m_crUp = g_crChartColors[nUp];
    int nDown = m_cbDown.GetCurSel();
    if (nDown >= 0 && nDown < 16)
        m_crDown = g_crChartColors[nDown];
    m_byStyle = IsDlgButtonChecked(IDC_OX_STYLE_0) ? 0 : 1;
    CDialog::OnOK();
}

// ---- Period length -----------------------------------------------------------------------------------

CPeriodLengthDlg::CPeriodLengthDlg(CWnd* pParent) : CDialog(IDD_PERIOD_LENGTH, pParent), m_nUnit(0), m_nLength(0) {}

void CPeriodLengthDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PERIOD_LENGTH, m_nLength);
    // The limits are enforced only when the dialog saves, so the initial length of 0 can be shown
    // but not confirmed. Keep them equal to the spin button's range in OnInitDialog.
    DDV_MinMaxInt(pDX, m_nLength, 1, 32766);
}

// m_nUnit only picks the unit text beside the field and must be set before DoModal. A value other
// than 0 or 1 keeps the text of the dialog template.
BOOL CPeriodLengthDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nUnit == 0)
        SetDlgItemText(IDC_PERIOD_LENGTH_UNIT, "分钟");
    else if (m_nUnit == 1)
        SetDlgItemText(IDC_PERIOD_LENGTH_UNIT, "天");
    if (CSpinButtonCtrl* pSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PERIOD_LENGTH_SPIN)))
        ::SendMessage(pSpin->GetSafeHwnd(), UDM_SETRANGE32, 1, 32766);
    return TRUE;
}

// ---- Bar count ---------------------------------------------------------------------------------------

CBarCountDlg::CBarCountDlg(CWnd* pParent) : CCenteredDlg(IDD_BAR_COUNT, pParent), m_nBarCount(0) {}

BOOL CBarCountDlg::OnInitDialog()
{
    CCenteredDlg::OnInitDialog();
    CString strCount;
    strCount.Format("%d", m_nBarCount);
    SetDlgItemText(IDC_BAR_COUNT, strCount);
    if (CWnd* pEdit = GetDlgItem(IDC_BAR_COUNT))
        pEdit->SetFocus();
    // FALSE tells the dialog manager that the focus was set by hand; TRUE would let it move the
    // focus to its default control.
    return FALSE;
}

// m_nBarCount is overwritten before the range check, so it is meaningful only after IDOK. Parsing
// stops at the first character that is no digit: "12abc" gives 12 and is accepted, while 2500
// brings the message and leaves the dialog open.
void CBarCountDlg::OnOK()
{
    CString strCount;
    GetDlgItemText(IDC_BAR_COUNT, strCount);
    // A text that is no number reads as 0; a huge one stays out of range.
    long long nCount = strtoll(strCount, NULL, 10);
    // Clamping comes before the narrowing to int. A plain cast would turn 4294967297 into 1, which
    // would pass the range check below.
    m_nBarCount = nCount > INT_MAX ? INT_MAX : nCount < INT_MIN ? INT_MIN : (int)nCount;
    if (m_nBarCount >= 1 && m_nBarCount <= MAX_DRAWN_BARS)
    {
        EndDialog(IDOK);
        return;
    }
    CString strText;
    strText.Format("绘制笔数范围: 1 - %d", MAX_DRAWN_BARS);
    AfxMessageBox(strText, MB_ICONWARNING);
}

// ---- Analysis-line kinds -----------------------------------------------------------------------------

CGraphItemDlg::CGraphItemDlg(CWnd* pParent) : CCenteredDlg(IDD_GRAPH_ITEM, pParent), m_nKinds(0) {}

BOOL CGraphItemDlg::OnInitDialog()
{
    CCenteredDlg::OnInitDialog();
    // Each kind's name whole beside its box, whatever the font; centred again at the size that takes.
    const UINT kButtons[9] = {kKindChecks[0], kKindChecks[1], kKindChecks[2], kKindChecks[3], kKindChecks[4],
                              kKindChecks[5], kKindChecks[6], IDOK, IDCANCEL};
    Gf_FitControlsToText(this, kButtons, 9);
    CenterWindow(NULL);
    // Bit k belongs to box k: a mask of 5 (bits 0 and 2) enables the trend and Gann boxes. Boxes
    // of kinds the graph lacks keep the state the template gives them.
    for (int k = 0; k < 7; k++)
        if (m_nKinds & (1 << k))
            if (CWnd* pCheck = GetDlgItem(kKindChecks[k]))
                pCheck->EnableWindow(TRUE);
    if (CWnd* pSeventh = GetDlgItem(IDC_GRAPH_ITEM_SEVENTH))
        pSeventh->ShowWindow(SW_HIDE);
    // From here on the member collects the answer. OnOK only adds bits, so kinds left over from
    // the input would be reported as chosen.
    m_nKinds = 0;
    return TRUE;
}

// With boxes 0 and 2 checked the result is 1 | 4 = 5. OK with no box checked returns IDOK and 0.
void CGraphItemDlg::OnOK()
{
    for (int k = 0; k < 7; k++)
        if (IsDlgButtonChecked(kKindChecks[k]) == BST_CHECKED)
            m_nKinds |= 1 << k;
    EndDialog(IDOK);
}

// ---- Value input -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInputValueDlg, CDialog)
    ON_BN_CLICKED(IDC_INPUT_VALUE_OK, OnInputOk)
    ON_BN_CLICKED(IDC_INPUT_VALUE_CANCEL, OnInputCancel)
END_MESSAGE_MAP()

CInputValueDlg::CInputValueDlg(CString strPrompt, CString strLabel, CString strUnit, int* pnResult, CString strCaption,
                               int nValue, CWnd* pParent)
    : CDialog(IDD_INPUT_VALUE, pParent), m_nValue(nValue), m_strPrompt(strPrompt), m_strLabel(strLabel),
      m_strUnit(strUnit), m_pnResult(pnResult), m_strCaption(strCaption)
{
}

// The three texts travel through the same exchange as the number, so the base OnInitDialog puts
// them on screen. The caption belongs to the window itself and is set separately.
void CInputValueDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_VALUE, m_nValue);
    DDX_Text(pDX, IDC_INPUT_VALUE_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_INPUT_VALUE_LABEL, m_strLabel);
    DDX_Text(pDX, IDC_INPUT_VALUE_UNIT, m_strUnit);
}

BOOL CInputValueDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    return TRUE;
}

// The buttons have their own ids instead of IDOK and IDCANCEL, so these handlers must run the
// exchange and close the dialog themselves. Text that is no integer makes UpdateData fail and the
// dialog stays open.
void CInputValueDlg::OnInputOk()
{
    if (!UpdateData(TRUE))
        return;
    // The limits themselves are accepted: 2000000000 passes and 2000000001 does not, although it
    // would fit an int.
    if (m_nValue > INPUT_VALUE_LIMIT || m_nValue < -INPUT_VALUE_LIMIT)
    {
        AfxMessageBox("请输入 -2000000000 到 2000000000的整数", MB_OK);
        return;
    }
    // The result pointer may be NULL; the caller can then read m_nValue. Cancel never writes
    // through it.
    if (m_pnResult != NULL)
        *m_pnResult = m_nValue;
    EndDialog(IDOK);
}

void CInputValueDlg::OnInputCancel()
{
    EndDialog(IDCANCEL);
}

// ---- Hooks -------------------------------------------------------------------------------------------

namespace
{
// The caller's variable is written only after IDOK, and a TRUE result can still carry 0, meaning
// no kind was chosen.
BOOL ChooseLineKinds(CWnd* pParent, int nKinds, int* pnChosen)
{
    CGraphItemDlg dlg(pParent);
    dlg.m_nKinds = nKinds;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pnChosen = dlg.m_nKinds;
    return TRUE;
}

// pnValue supplies the starting value and receives the result, which the dialog writes itself, so
// nothing is copied here. It must not be NULL, since it is read first. The hook takes its texts in
// a different order from the constructor.
BOOL InputValue(CWnd* pParent, LPCSTR lpszCaption, LPCSTR lpszUnit, LPCSTR lpszLabel, LPCSTR lpszPrompt, int* pnValue)
{
    CInputValueDlg dlg(lpszPrompt, lpszLabel, lpszUnit, pnValue, lpszCaption, *pnValue, pParent);
    return dlg.DoModal() == IDOK;
}

// This hook receives no parent window, so the main window owns the dialog.
BOOL AskPeriodLength(int nUnit, int* pnCount)
{
    CPeriodLengthDlg dlg(AfxGetMainWnd());
    dlg.m_nUnit = nUnit;
    dlg.m_nLength = *pnCount;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pnCount = dlg.m_nLength;
    return TRUE;
}
} // namespace

// Stores plain function pointers, so calling it again changes nothing. The period-length question
// is a separate global, not a member of the hooks structure.
void Gf_InstallPaneDialogs()
{
    PaneDialogHooks& hooks = Gf_GetPaneDialogHooks();
    hooks.pfnChooseLineKinds = ChooseLineKinds;
    hooks.pfnInputValue = InputValue;
    Gf_AskPeriodLength = AskPeriodLength;
}
