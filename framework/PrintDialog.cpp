/*
 * Runs the system's print and print setup dialogs on one PRINTDLGA and keeps the printer selection
 * of the process. DoModal and GetDefaults first offer the question to AnswerBySeam and call
 * PrintDlgA only when it gives no answer; either way the getters read the result from m_pd. Device
 * mode and names are movable global blocks: they are locked for each read, and the process
 * selection is passed in and out as copies, so each side frees its own.
 */
#include "PrintDialog.h"
#include "PrintInfo.h"
#include <cstring>
#include <winspool.h>

namespace
{
HGLOBAL g_hDevMode = NULL;
// This handle alone decides whether a printer counts as chosen; g_hDevMode may be NULL beside it.
HGLOBAL g_hDevNames = NULL;
} // namespace

CString AFXAPI AfxGetDevNamesText(HGLOBAL hDevNames, WORD DEVNAMES::*pOffset)
{
    if (hDevNames == NULL)
        return CString();
    SIZE_T cb = ::GlobalSize(hDevNames);
    const DEVNAMES* pNames = static_cast<const DEVNAMES*>(::GlobalLock(hDevNames));
    if (pNames == NULL)
        return CString();
    CString str;
    WORD nOffset = pNames->*pOffset;
    // In the narrow structure offsets count bytes from its start, so they compare directly with
    // the block size. In a block of 64 bytes, offset 40 leaves at most 24 characters for strnlen,
    // even without a terminator.
    if (cb > sizeof(DEVNAMES) && nOffset < cb)
    {
        const char* psz = reinterpret_cast<const char*>(pNames) + nOffset;
        str = CString(psz, (int)strnlen(psz, cb - nOffset));
    }
    ::GlobalUnlock(hDevNames);
    return str;
}

BOOL AFXAPI AfxAnyPrinterInstalled()
{
    typedef BOOL(WINAPI * PFN_ENUMPRINTERS)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
    HMODULE hSpool = ::LoadLibraryW(L"winspool.drv");
    // When the question cannot be asked the answer is TRUE, which leaves the decision to the
    // system dialog.
    if (hSpool == NULL)
        return TRUE;
    PFN_ENUMPRINTERS pfnEnumPrinters =
        reinterpret_cast<PFN_ENUMPRINTERS>(reinterpret_cast<void*>(::GetProcAddress(hSpool, "EnumPrintersW")));
    BOOL bAny = TRUE;
    if (pfnEnumPrinters != NULL)
    {
        DWORD cbNeeded = 0, nPrinters = 0;
        // Called without a buffer, the function only reports the size it needs. Zero bytes means
        // that there is no local or connected printer to list.
        pfnEnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &cbNeeded, &nPrinters);
        bAny = cbNeeded != 0;
    }
    ::FreeLibrary(hSpool);
    return bAny;
}

BOOL AFXAPI AfxIsNoPrinterError(DWORD dwError)
{
    return dwError == PDERR_NODEFAULTPRN || dwError == PDERR_NODEVICES || dwError == PDERR_PRINTERNOTFOUND;
}

HGLOBAL AFXAPI AfxCopyGlobalBlock(HGLOBAL hSource)
{
    if (hSource == NULL)
        return NULL;
    SIZE_T cb = ::GlobalSize(hSource);
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, cb);
    if (hCopy == NULL)
        return NULL;
    void* pSource = ::GlobalLock(hSource);
    void* pCopy = ::GlobalLock(hCopy);
    if (pSource != NULL && pCopy != NULL)
        memcpy(pCopy, pSource, cb);
    ::GlobalUnlock(hCopy);
    ::GlobalUnlock(hSource);
    return hCopy;
}

BOOL AFXAPI AfxGetPrinterSelection(HGLOBAL* phDevMode, HGLOBAL* phDevNames)
{
    *phDevMode = NULL;
    *phDevNames = NULL;
    // Both outputs are NULL on FALSE. On TRUE the device mode can still be NULL, when none was
    // stored.
    if (g_hDevNames == NULL)
        return FALSE;
    *phDevMode = AfxCopyGlobalBlock(g_hDevMode);
    *phDevNames = AfxCopyGlobalBlock(g_hDevNames);
    return TRUE;
}

void AFXAPI AfxSetPrinterSelection(HGLOBAL hDevMode, HGLOBAL hDevNames)
{
    // The old blocks are freed before the new ones are copied, so the arguments must not be the
    // stored handles themselves. Passing NULL for both clears the selection.
    if (g_hDevMode != NULL)
        ::GlobalFree(g_hDevMode);
    if (g_hDevNames != NULL)
        ::GlobalFree(g_hDevNames);
    g_hDevMode = AfxCopyGlobalBlock(hDevMode);
    g_hDevNames = AfxCopyGlobalBlock(hDevNames);
}

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_dwExtendedError(0)
{
    memset(&m_pd, 0, sizeof(m_pd));
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    // Only the print dialog is asked for a DC; setup just chooses the printer.
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    else
        m_pd.Flags |= PD_RETURNDC;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDevMode != NULL)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames != NULL)
        ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    m_dwExtendedError = 0;
    LPCTSTR lpszTemplate = NULL;
    // The template name that counts depends on the mode, and only when its own enable flag is set.
    if ((m_pd.Flags & PD_PRINTSETUP) && (m_pd.Flags & PD_ENABLESETUPTEMPLATE))
        lpszTemplate = m_pd.lpSetupTemplateName;
    else if (!(m_pd.Flags & PD_PRINTSETUP) && (m_pd.Flags & PD_ENABLEPRINTTEMPLATE))
        lpszTemplate = m_pd.lpPrintTemplateName;
    INT_PTR nAnswer = IDCANCEL;
    if (AnswerBySeam(lpszTemplate, &nAnswer))
    {
        // An answerer can set m_dwExtendedError, so the no-printer message also appears without a
        // system dialog. The field was cleared above, so an old error cannot trigger it.
        if (nAnswer != IDOK && AfxIsNoPrinterError(m_dwExtendedError))
            AfxReportNoPrinter();
        return nAnswer;
    }

    if (!AfxAnyPrinterInstalled())
    {
        // Sets the error that the system would give, so callers see one result for both ways of
        // having no printer.
        m_dwExtendedError = PDERR_NODEFAULTPRN;
        AfxReportNoPrinter();
        return IDCANCEL;
    }
    if ((m_pd.Flags & (PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE)) && m_pd.hInstance == NULL)
        m_pd.hInstance = TemplateInstance(lpszTemplate);
    // The hooks follow the flags at the time of the call, so a caller can clear a flag after
    // construction to run without that hook.
    m_pd.lpfnPrintHook =
        (m_pd.Flags & PD_ENABLEPRINTHOOK) ? reinterpret_cast<LPPRINTHOOKPROC>(&CCommonDialog::HookProc) : NULL;
    m_pd.lpfnSetupHook =
        (m_pd.Flags & PD_ENABLESETUPHOOK) ? reinterpret_cast<LPSETUPHOOKPROC>(&CCommonDialog::HookProc) : NULL;
    // Our own message tells the user when there is no printer.
    m_pd.Flags |= PD_NOWARNING;
    m_pd.hwndOwner = BeginSystemDialog();
    BOOL bResult = ::PrintDlgA(&m_pd);
    EndSystemDialog();
    m_pd.hwndOwner = NULL;
    if (!bResult)
    {
        // PrintDlgA returns FALSE for a plain cancel as well. The extended error is 0 then, and no
        // message appears.
        m_dwExtendedError = ::CommDlgExtendedError();
        if (AfxIsNoPrinterError(m_dwExtendedError))
            AfxReportNoPrinter();
        return IDCANCEL;
    }
    return IDOK;
}

BOOL CPrintDialog::GetDefaults()
{
    m_dwExtendedError = 0;
    // The flags are put back at the end; otherwise a later DoModal would keep PD_RETURNDEFAULT and
    // show no dialog.
    DWORD dwFlags = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT;
    BOOL bResult;
    INT_PTR nAnswer = IDCANCEL;
    if (AnswerBySeam(NULL, &nAnswer))
    {
        bResult = nAnswer == IDOK;
    }
    else
    {
        // The system asks for empty handles here.
        if (m_pd.hDevMode != NULL)
            ::GlobalFree(m_pd.hDevMode);
        if (m_pd.hDevNames != NULL)
            ::GlobalFree(m_pd.hDevNames);
        // Cleared after the free, so that the destructor cannot free the old blocks again if the
        // call fails.
        m_pd.hDevMode = m_pd.hDevNames = NULL;
        // No dialog appears here, and the hook procedures are set only in DoModal.
        m_pd.Flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);
        m_pd.Flags |= PD_NOWARNING;
        bResult = ::PrintDlgA(&m_pd);
        if (!bResult)
            m_dwExtendedError = ::CommDlgExtendedError();
    }
    m_pd.Flags = dwFlags;
    return bResult;
}

int CPrintDialog::GetCopies() const
{
    // With this flag the count is taken from the device mode, and nCopies serves only when that
    // cannot be locked.
    if (m_pd.Flags & PD_USEDEVMODECOPIES)
    {
        LPDEVMODEA pDevMode = GetDevMode();
        int nCopies = pDevMode != NULL ? pDevMode->dmCopies : m_pd.nCopies;
        // Balances the lock that GetDevMode took.
        if (pDevMode != NULL)
            ::GlobalUnlock(m_pd.hDevMode);
        return nCopies;
    }
    return m_pd.nCopies;
}

int CPrintDialog::GetFromPage() const
{
    // The page fields mean something only when the user chose a page range.
    return PrintRange() ? m_pd.nFromPage : -1;
}

int CPrintDialog::GetToPage() const
{
    return PrintRange() ? m_pd.nToPage : -1;
}

LPDEVMODEA CPrintDialog::GetDevMode() const
{
    // Locked: the caller unlocks m_pd.hDevMode.
    return m_pd.hDevMode != NULL ? static_cast<LPDEVMODEA>(::GlobalLock(m_pd.hDevMode)) : NULL;
}

CString CPrintDialog::GetDriverName() const
{
    return AfxGetDevNamesText(m_pd.hDevNames, &DEVNAMES::wDriverOffset);
}

CString CPrintDialog::GetDeviceName() const
{
    return AfxGetDevNamesText(m_pd.hDevNames, &DEVNAMES::wDeviceOffset);
}

CString CPrintDialog::GetPortName() const
{
    return AfxGetDevNamesText(m_pd.hDevNames, &DEVNAMES::wOutputOffset);
}

HDC CPrintDialog::CreatePrinterDC()
{
    if (m_pd.hDevNames == NULL)
        return NULL;
    CString strDriver = GetDriverName(), strDevice = GetDeviceName(), strPort = GetPortName();
    // A device name is required, while an empty driver or port is passed on as NULL.
    if (strDevice.IsEmpty())
        return NULL;
    LPDEVMODEA pDevMode = GetDevMode();
    HDC hDC = ::CreateDCA(strDriver.IsEmpty() ? NULL : (LPCSTR)strDriver, strDevice,
                          strPort.IsEmpty() ? NULL : (LPCSTR)strPort, pDevMode);
    // The device mode has to stay locked until CreateDCA has read it.
    if (pDevMode != NULL)
        ::GlobalUnlock(m_pd.hDevMode);
    // On failure m_pd.hDC keeps its earlier value.
    if (hDC != NULL)
        m_pd.hDC = hDC;
    return hDC;
}

UINT_PTR CPrintDialog::HookMessage(UINT, WPARAM, LPARAM)
{
    // Zero lets the dialog handle the message itself; derived classes override this to step in.
    return 0;
}
