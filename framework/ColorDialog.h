#pragma once
// CColorDialog: the system's colour dialog.
//
// The sixteen custom colours are one set for the whole process
// (GetSavedCustomColors): every colour dialog starts from them and what the
// user defines in one dialog is there in the next. clrInit (when not 0)
// preselects a colour; CC_FULLOPEN opens the custom-colour part at once.
//
// Modal seam: the answerer sets m_cc.rgbResult (and may change the custom
// colours through m_cc.lpCustColors, as the user would) and answers IDOK.
#include "FrameworkDefs.h"
#include "CommonDialog.h"
#include <commdlg.h>

class FWAPI CColorDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = NULL);
    virtual ~CColorDialog();

    CHOOSECOLORA m_cc;

    virtual INT_PTR DoModal() override;

    // The chosen colour (the initial one before DoModal).
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // While the dialog runs: selects the colour in it.
    void SetCurrentColor(COLORREF clr);

    // The process's custom colours (16 entries), white at the start.
    static COLORREF* PASCAL GetSavedCustomColors();

protected:
    // The user pressed OK: TRUE keeps the dialog open.
    virtual BOOL OnColorOK();
    virtual UINT_PTR HookMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
};
