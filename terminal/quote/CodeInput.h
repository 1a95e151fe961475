#pragma once
// The code entry: CCodeInputCombo, a drop-down combo whose list offers goods,
// pages, formulas and chart keywords matching what is typed, and
// CCodeInputDlg, the small movable popup (template 350) that holds it. The
// pane base makes the program's one popup through the service that
// Gf_GetCodeInputService returns.
#include "ComboBox.h"
#include "Dialog.h"
#include "Edit.h"
#include "PaneServices.h"
#include "PtrArray.h"
#include "StringArray.h"

struct CGoodsMainInfo;

// The ten main-chart kind codes of the chart panes, refilled by every chart
// pane's constructor; the code entry offers those that begin with the typed
// text while a chart pane is active.
extern CStringArray g_arGraphNames;

class CCodeInputCombo : public CComboBox
{
public:
    CCodeInputCombo();
    virtual ~CCodeInputCombo();

    virtual void RebuildList();
    BOOL IsListed(const CGoodsMainInfo* pInfo) const;
    static BOOL IsLetterText(LPCTSTR lpszText);
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    CEdit* GetEditField() const { return m_pEdit; }

protected:
    CPtrArray m_arListed; // CGoodsMainInfo* offered through user codes
    CEdit* m_pEdit;
    BOOL m_bRebuilding; // our own text changes do not rebuild again

    void AttachEdit();
    void Confirm();
    void KeepFirstSelected();
    void PutBackText(const CString& strText, int nStart, int nEnd);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnSelChange();
    DECLARE_MESSAGE_MAP()
};

class CCodeInputDlg : public CDialog
{
public:
    explicit CCodeInputDlg(CWnd* pParent = NULL);

    int m_bDragging;
    int m_bFirstMove;
    CCodeInputCombo m_combo;

protected:
    CPoint m_ptLast; // screen point of the last move while dragging

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void OnOK() override {}
    virtual void OnCancel() override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The service that makes the popup (the pane base asks it on the first typed
// character); the program installs it in GpCodeInputService at start-up.
CCodeInputService* Gf_GetCodeInputService();
