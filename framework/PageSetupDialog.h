#pragma once
// CPageSetupDialog: the system's page setup dialog (paper, orientation,
// margins). m_psd is the narrow structure, run by the system's narrow
// function (printer names and template names are its only texts). Sizes
// are in thousandths of an inch or hundredths of a millimetre as
// PSD_INTHOUSANDTHSOFINCHES / PSD_INHUNDREDTHSOFMILLIMETERS say.
//
// Without any printer DoModal shows the message AFX_IDP_NO_PRINTER and
// returns IDCANCEL.
//
// Modal seam: the answerer sets ptPaperSize and rtMargin (as the user would)
// and answers IDOK.
#include "FrameworkDefs.h"
#include "CommonDialog.h"
#include "String.h"
#include <commdlg.h>

class CDC;

class FWAPI CPageSetupDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* pParentWnd = NULL);
    virtual ~CPageSetupDialog();

    PAGESETUPDLGA m_psd;

    virtual INT_PTR DoModal() override;

    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    // Either pointer may be NULL.
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
    LPDEVMODEA GetDevMode() const; // locked: the caller unlocks m_psd.hDevMode
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    // A DC of the chosen printer; the caller deletes it. NULL without one.
    HDC CreatePrinterDC();

    // Paint hook (PSD_ENABLEPAGEPAINTHOOK): drawing of the sample page. A
    // non-zero result replaces the system's drawing of that part.
    virtual UINT PreDrawPage(WORD wPaper, WORD wFlags, LPPAGESETUPDLGA pPSD);
    virtual UINT OnDrawPage(CDC* pDC, UINT nMessage, LPRECT lpRect);

protected:
    static UINT_PTR CALLBACK PaintHookProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
};
