#pragma once
// CGraphOptionDlg (template 262): the columns a tick table shows, one check box
// per column; the boxes of the other goods kind are disabled.
#include "Dialog.h"

class CGraphOptionDlg : public CDialog
{
public:
    explicit CGraphOptionDlg(CWnd* pParent);

    // The thirteen check boxes' controls, in the order of m_bChecks.
    static const UINT s_nControls[13];
    int m_bChecks[13];
    // 1 a futures table (the stock boxes disabled), 0 a stock table (the futures boxes disabled).
    int m_bFutures;

    virtual BOOL OnInitDialog() override;
    // The box of a control; NULL for a control not in the dialog's list.
    int* CheckOf(UINT nControl);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};
