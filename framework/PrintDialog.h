#pragma once
// CPrintDialog: the system's print and print setup dialogs.
//
// m_pd is the narrow structure (the system's narrow function runs it: its
// only texts are printer, driver and port names and the template names).
// The device mode and names it holds after the dialog belong to the dialog
// object and are freed with it; the printer DC (m_pd.hDC with PD_RETURNDC,
// or CreatePrinterDC) belongs to the caller (a CPrintInfo deletes its own).
//
// GetDefaults asks for the default printer without showing anything; with
// the modal seam installed it is offered to the answerer like DoModal, with
// PD_RETURNDEFAULT set in m_pd.Flags: IDOK means "there is a printer" (the
// answerer gives a DC in m_pd.hDC, or device names), anything else means
// none. Tests thus never depend on the machine's printers.
//
// Why a dialog gave no printer: m_dwExtendedError (CommDlgExtendedError of
// the last system call; an answerer may set it, e.g. to PDERR_NODEFAULTPRN).
// When DoModal ends because there is no printer it says so itself with the
// message AFX_IDP_NO_PRINTER (PrintInfo.h) in place of the system's warning.
#include "FrameworkDefs.h"
#include "CommonDialog.h"
#include "String.h"
#include <commdlg.h>
#include <cderr.h>

class FWAPI CPrintDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = NULL);
    virtual ~CPrintDialog();

    PRINTDLGA m_pd;
    DWORD m_dwExtendedError;

    virtual INT_PTR DoModal() override;
    // The default printer's device mode and names (no window). FALSE when
    // there is no printer.
    BOOL GetDefaults();

    // ---- Result ------------------------------------------------------------------------------
    int GetCopies() const;
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const;
    int GetToPage() const;
    LPDEVMODEA GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    // The DC the dialog made (PD_RETURNDC); the caller deletes it.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A new DC for the chosen printer (also kept in m_pd.hDC); NULL without one.
    HDC CreatePrinterDC();

protected:
    virtual UINT_PTR HookMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
};

// The printer of the process: the last one confirmed in a print dialog of
// the print path. AfxGetPrinterSelection gives copies (the caller frees
// them, FALSE when none was chosen yet); AfxSetPrinterSelection keeps copies.
FWAPI BOOL AFXAPI AfxGetPrinterSelection(HGLOBAL* phDevMode, HGLOBAL* phDevNames);
FWAPI void AFXAPI AfxSetPrinterSelection(HGLOBAL hDevMode, HGLOBAL hDevNames);
// Whether the system knows any printer (the system's print and page setup
// dialogs would show a warning of their own without one).
FWAPI BOOL AFXAPI AfxAnyPrinterInstalled();
// The dialog's error says there is no printer at all.
FWAPI BOOL AFXAPI AfxIsNoPrinterError(DWORD dwError);
// A copy of a global memory block (NULL for NULL).
FWAPI HGLOBAL AFXAPI AfxCopyGlobalBlock(HGLOBAL hSource);
// A text of a DEVNAMES block (&DEVNAMES::wDriverOffset, wDeviceOffset or
// wOutputOffset), read within the block's size; empty when there is none.
FWAPI CString AFXAPI AfxGetDevNamesText(HGLOBAL hDevNames, WORD DEVNAMES::*pOffset);
