#pragma once
// CFormView: a view made from a dialog template (any template: it is made a
// child), with the dialog's controls, keyboard handling and data exchange.
// The view scrolls when the window is smaller than the template. On the
// first update the members go into the controls (UpdateData(FALSE)); the
// program reads them back with UpdateData(TRUE).
#include "FrameworkDefs.h"
#include "ScrollView.h"
#include "DataExchange.h"
#include "String.h"

class FWAPI CFormView : public CScrollView
{
    DECLARE_DYNAMIC(CFormView)
protected:
    // lpszTemplateName: a name (GBK) or MAKEINTRESOURCE id.
    explicit CFormView(LPCTSTR lpszTemplateName);
    explicit CFormView(UINT nIDTemplate);

public:
    virtual ~CFormView();

    // Makes the window from the template as a child of pParentWnd at rect.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;

    // DDX_/DDV_ calls of the form's controls.
    virtual void DoDataExchange(CDataExchange* pDX);
    // FALSE (after the prompt, the focus on the field) when a value failed its check.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // UpdateData(FALSE), then the scroll view's first update.
    virtual void OnInitialUpdate() override;
    // The frame's accelerators first, then the dialog keys (tab, arrows ...).
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnDraw(CDC* pDC) override;
    // The control that had the focus gets it back when the view is activated again.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;

    LPCTSTR m_lpszTemplateName;

protected:
    CCreateContext* m_pCreateContext; // for OnCreate (a dialog's creation cannot carry it)
    HWND m_hWndFocus;                 // the control that had the focus last
    CString m_strTemplateName;        // keeps a named template's name

    BOOL SaveFocusControl();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()
};
