#pragma once
// CDialogBar: a control bar made from a dialog template (any template: it
// is made a child), docked on an edge of its frame. Its size is the
// template's; docked on the top or bottom edge it stretches across the
// frame, on the left or right edge down it. The controls' commands and
// notifications go on to the frame, and the controls are updated at idle
// through CCmdUI like a dialog's (push buttons without a handler are disabled).
#include "FrameworkDefs.h"
#include "ControlBar.h"

class CFrameWnd;

class FWAPI CDialogBar : public CControlBar
{
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    virtual ~CDialogBar();

    // nStyle: CBRS_ alignment (CBRS_LEFT, CBRS_TOP ...) and WS_VISIBLE.
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

    // The template's size in pixels.
    CSize GetDefaultSize() const { return m_sizeDefault; }

    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    CSize m_sizeDefault;

    // Commands and notifications of the controls go to the frame.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    CWnd* GetCommandTarget() const;
};
