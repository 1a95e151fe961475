#pragma once
// CAlarmSetDlg (template 273): every alarm of every goods in one list; adds
// quote, stock-selection and trading-strategy alarms, changes and deletes
// them on the one alarm manager (at once), sets its sound, pop-up, pause and
// e-mail switches (written with the file only by the save button) and opens
// the alarm records.
#include "AlarmManager.h"
#include "CodeInput.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ListCtrl.h"
#include "NumEdit.h"
#include "TreeCtrl.h"

#include <memory>

class CDataExchange;

// The 13 bar periods of the period box, in minutes; entry 12 is the custom
// period (days x 1440).
const int ALARM_PERIOD_COUNT = 13;
const int ALARM_PERIOD_CUSTOM = 12;
extern const int g_nAlarmPeriodMinutes[ALARM_PERIOD_COUNT];
// The entry of a period in minutes: its own entry, else the custom one with
// the days in *pnDays.
int Gf_AlarmPeriodEntry(int nMinutes, int* pnDays);

// The condition kinds of the dialog.
enum AlarmSetKind
{
    ALARMSET_KIND_QUOTE = 0,
    ALARMSET_KIND_SELECT = 1,
    ALARMSET_KIND_STRATEGY = 2,
    ALARMSET_KIND_NONE = 4,
};

class CAlarmSetDlg : public CDialog
{
public:
    // nGoodsId -1 (or 0xFFFF): no goods.
    explicit CAlarmSetDlg(int nGoodsId, CWnd* pParent = NULL);
    virtual ~CAlarmSetDlg();

    virtual BOOL OnInitDialog() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    // Hides the four fields (empties them when the tree has the focus),
    // empties their caption and disables the period and the days.
    void ClearParamFields();
    BOOL IsTreeFocused();

    CTreeCtrl m_Tree;
    CListCtrl m_List;
    CCodeInputCombo m_GoodsCombo;
    CComboBox m_PeriodCombo;
    CNumEdit m_Params[4];
    HTREEITEM m_hRoots[3]; // selection, strategy, quote

    CString m_strName; // 1256
    int m_nDays;       // 1292
    int m_bSound;
    int m_bPopup;
    int m_bMail;
    int m_bPause;

    int m_nGoodsId;       // given at construction
    int m_nKind;          // AlarmSetKind of the tree's selection
    CString m_strCondName; // the child's text up to its first blank
    CString m_strKindName; // its root's text
    int m_nCustomPeriod;  // -1 while entry 12 is chosen, else minutes
    // The alarm last picked in the list.
    WORD m_wPickedGoods;
    int m_nPickedKind;
    CString m_strPickedName;
    // The modify button: picked, then a field focused, then a field changed.
    BOOL m_bPicked;
    BOOL m_bFocused;
    BOOL m_bChanged;

protected:
    QuoteAlarmCondition m_Quote;
    std::unique_ptr<FormulaAlarmCondition> m_pFormula;
    BOOL m_bFilling; // the dialog's own list changes run no selection event

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;

    void BuildTree();
    void FillList();
    BOOL HasSelectedRow() const;
    void AppendRow(WORD wGoodsId, const char* pszName, const char* pszKindName);
    // The goods of the code entry's text; 0xFFFF after its message.
    WORD ResolveGoods();
    // The minutes of the chosen period; -1 after the days' message.
    int ReadPeriod();
    void SelectPeriod(int nMinutes);
    // The four fields as decimal numbers (an empty one gives 0); FALSE after
    // message 61235 when all four are empty. Or as integers.
    BOOL ReadPrices(float* pfPrices);
    void ReadParams(INT16* pnValues);
    void ShowParams(int nCount);
    void SetParamMode(int nIndex, WORD wMode, double fMax, int nDecimals);
    void ApplyTreeSelection();
    void SelectTreeItem(HTREEITEM hItem);
    HTREEITEM FindChild(HTREEITEM hRoot, const CString& strName, BOOL bWhole);
    void UpdateModifyButton();

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnModify();
    afx_msg void OnRecords();
    afx_msg void OnSave();
    afx_msg void OnPause();
    afx_msg void OnMail();
    afx_msg void OnPeriodChange();
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeSetFocus(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListSetFocus(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFieldFocus();
    afx_msg void OnFieldChange();
    afx_msg void OnParamFocus(UINT nId);
    afx_msg void OnParamChange(UINT nId);
    void ApplyListSelection();

    DECLARE_MESSAGE_MAP()
};

// The shown text of a quote title name (and back): the tree and the list show
// units with a few titles.
CString Gf_AlarmTitleShown(const CString& strTitleName);
CString Gf_AlarmTitleName(const CString& strShown);

// The modal alarm settings of the goods (-1: none), the frame's command.
void Gf_RunAlarmSetDialog(WORD wGoodsId);
