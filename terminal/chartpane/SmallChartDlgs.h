#pragma once
// The chart pane's small modal dialogs: the chart picker, a chart flag, the
// point-and-figure parameters and colours, the new-price lines, the period
// length, the minimum row volume, the bar count, the analysis-line kinds to
// remove and the value input. The caller fills the members, runs DoModal and
// reads them after IDOK.
#include "CenteredDlg.h"
#include "Dialog.h"
#include "LineStyleCombo.h"
#include "String.h"

// Chart picker modes.
const int CHART_SWITCH_INDICATORS = 0;
const int CHART_SWITCH_SCALES = 1;
const int CHART_SWITCH_PERIODS = 2;

class CChartSwitchDlg : public CDialog
{
public:
    CChartSwitchDlg(int nMode, CWnd* pParent);

    int m_nSel;  // the chosen row, -1 none
    int m_nMode; // CHART_SWITCH_*

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

protected:
    void OnDblclkList();
    DECLARE_MESSAGE_MAP()
};

class CGraphFlagDlg : public CDialog
{
public:
    explicit CGraphFlagDlg(CWnd* pParent);
    BOOL m_bFlag;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class COXParamDlg : public CDialog
{
public:
    explicit COXParamDlg(CWnd* pParent);
    int m_nReversal;  // boxes of a reversal
    float m_fBoxSize; // price of a box

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class COXColorDlg : public CDialog
{
public:
    explicit COXColorDlg(CWnd* pParent);
    COLORREF m_crUp;
    COLORREF m_crDown;
    BYTE m_byStyle; // 0 or 1
    CLineStyleCombo m_cbUp;
    CLineStyleCombo m_cbDown;

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class CNewPriceLineDlg : public CDialog
{
public:
    explicit CNewPriceLineDlg(CWnd* pParent);
    int m_nLineCount; // 0..100

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class CPeriodLengthDlg : public CDialog
{
public:
    explicit CPeriodLengthDlg(CWnd* pParent);
    int m_nUnit;   // 0 minutes, 1 days
    int m_nLength; // 1..32766

    virtual BOOL OnInitDialog() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class CMinVolumeDlg : public CDialog
{
public:
    explicit CMinVolumeDlg(CWnd* pParent);
    DWORD m_dwMinVolume;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

// Most bars a chart draws.
const int MAX_DRAWN_BARS = 2000;

class CBarCountDlg : public CCenteredDlg
{
public:
    explicit CBarCountDlg(CWnd* pParent);
    int m_nBarCount; // 1..MAX_DRAWN_BARS

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
};

class CGraphItemDlg : public CCenteredDlg
{
public:
    explicit CGraphItemDlg(CWnd* pParent);
    // In: the kinds (bit flags) the graph has; out: the kinds to remove.
    int m_nKinds;

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
};

// Largest value of the value input, either sign.
const int INPUT_VALUE_LIMIT = 2000000000;

class CInputValueDlg : public CDialog
{
public:
    CInputValueDlg(CString strPrompt, CString strLabel, CString strUnit, int* pnResult, CString strCaption,
                   int nValue, CWnd* pParent);

    int m_nValue;
    CString m_strPrompt;
    CString m_strLabel;
    CString m_strUnit;
    int* m_pnResult; // written only with a value in range
    CString m_strCaption;

    virtual BOOL OnInitDialog() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    void OnInputOk();
    void OnInputCancel();
    DECLARE_MESSAGE_MAP()
};

// Fills the chart pane's dialog hooks (line kinds, value input) and the
// frame's period-length question with these dialogs.
void Gf_InstallPaneDialogs();
