/*
 * Prepares a view's print job and runs it, onto a printer DC or into enhanced metafiles.
 * AfxPrintView drives the printer path: the view prepares a CPrintInfo, AfxDoPreparePrinting
 * supplies a printer DC if there is none yet, and AfxPrintToDC sends the pages.
 * AfxPrintToMetafiles walks the same page range but has AfxRenderPrintPage record the pages. Page
 * limits, range and printer DC live in the PRINTDLG inside m_pPD, so the dialog, the view and the
 * page loops share them. Code that wraps this DC in a CDC must detach it, because the CPrintInfo
 * destructor deletes it.
 */
#include "PrintInfo.h"
#include "Dc.h"
#include "Document.h"
#include "FrameworkIds.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "View.h"
#include "WinApp.h"

namespace
{

const UINT kUnknownMaxPage = 0xFFFF;

// The framework's rule before a page's OnPrepareDC: a job of unknown length
// prints its first page unless the view says more.
void SetDefaultContinue(CPrintInfo* pInfo)
{
    // With pages 1 to 0xFFFF this gives TRUE for page 1 and FALSE for page 2, so the view must set
    // TRUE itself to go on. With a maximum of 3 it gives TRUE throughout, and the page limit ends
    // the job.
    pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != kUnknownMaxPage || pInfo->m_nCurPage == pInfo->GetMinPage();
}

void SetDrawRect(CDC* pDC, CPrintInfo* pInfo)
{
    pInfo->m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    // The conversion uses the mapping in force at this moment: 4800 by 6600 pixels at two device
    // units per logical unit become 2400 by 3300.
    pDC->DPtoLP(&pInfo->m_rectDraw);
}

CString DocumentName(CView* pView)
{
    CDocument* pDocument = pView->GetDocument();
    // A missing document and an untitled one both fall back to the application title, then to the
    // application name.
    if (pDocument != NULL && !pDocument->GetTitle().IsEmpty())
        return pDocument->GetTitle();
    CString str;
    if (AfxLoadChainString(AFX_IDS_APP_TITLE, str))
        return str;
    return CString(AfxGetAppName());
}

} // namespace

// ---- CPrintInfo ---------------------------------------------------------------------------

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDocObject(FALSE),
      m_bPreview(FALSE), m_bDirect(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(1),
      m_strPageDesc("第 %u 页\n第 %u-%u 页\n"), m_lpUserData(NULL), m_rectDraw(0, 0, 0, 0), m_nJobNumber(-1)
{
    // The setters write through m_pPD, so the dialog must exist by now.
    SetMinPage(1);
    SetMaxPage(kUnknownMaxPage);
}

CPrintInfo::~CPrintInfo()
{
    if (m_pPD != NULL && m_pPD->m_pd.hDC != NULL)
    {
        ::DeleteDC(m_pPD->m_pd.hDC);
        // Cleared before the dialog is deleted, so its destructor cannot meet a handle that is
        // already gone.
        m_pPD->m_pd.hDC = NULL;
    }
    delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT nMinPage)
{
    m_pPD->m_pd.nMinPage = (WORD)nMinPage;
}

void CPrintInfo::SetMaxPage(UINT nMaxPage)
{
    // Clamped before the cast to 16 bits: 70000 becomes 0xFFFF, unknown, where the bare cast would
    // leave a false limit of 4464.
    m_pPD->m_pd.nMaxPage = (WORD)(nMaxPage > kUnknownMaxPage ? kUnknownMaxPage : nMaxPage);
}

UINT CPrintInfo::GetMinPage() const
{
    return m_pPD->m_pd.nMinPage;
}

UINT CPrintInfo::GetMaxPage() const
{
    return m_pPD->m_pd.nMaxPage;
}

UINT CPrintInfo::GetFromPage() const
{
    if (m_pPD->PrintRange())
    {
        UINT nFrom = m_pPD->m_pd.nFromPage;
        // A chosen start below the first page is raised to it: 1 becomes 3 when the job starts at
        // page 3.
        return nFrom < GetMinPage() ? GetMinPage() : nFrom;
    }
    return GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    if (m_pPD->PrintRange())
    {
        UINT nTo = m_pPD->m_pd.nToPage;
        // A chosen end past the last page is lowered to it: 9 becomes 5 in a job of 5 pages. An
        // unknown maximum, 0xFFFF, cuts nothing off.
        return nTo > GetMaxPage() ? GetMaxPage() : nTo;
    }
    return GetMaxPage();
}

UINT CPrintInfo::GetOffsetPage() const
{
    // Zero-based distance from the first page: page 5 of a job starting at page 3 gives 2.
    return m_nCurPage - GetMinPage();
}

// ---- Preparing ----------------------------------------------------------------------------

namespace
{
LONG s_nNoPrinterReports = 0;
}

LONG AFXAPI AfxGetNoPrinterReportCount()
{
    return s_nNoPrinterReports;
}

void AFXAPI AfxReportNoPrinter()
{
    ++s_nNoPrinterReports;
    CString strText;
    if (!AfxLoadChainString(AFX_IDP_NO_PRINTER, strText))
        strText = "没有可用的打印机。请先安装打印机，然后再打印。";
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

BOOL AFXAPI AfxDoPreparePrinting(CView* pView, CPrintInfo* pInfo)
{
    if (pInfo == NULL)
        return FALSE;
    CPrintDialog* pDialog = pInfo->m_pPD;
    if (!pDialog->PrintRange())
    {
        // Seeds the range with the whole job. GetFromPage and GetToPage ignore these two fields
        // until a page range is chosen.
        pDialog->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
        pDialog->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
    }
    if (pView != NULL && pDialog->m_pParentWnd == NULL)
        pDialog->m_pParentWnd = pView->GetTopLevelParent();

    if (pInfo->m_bPreview || pInfo->m_bDirect)
    {
        // A DC obtained earlier is kept, so preparing the same job twice does not replace it.
        if (pDialog->m_pd.hDC != NULL)
            return TRUE;
        // The printer chosen last, else the default one.
        HGLOBAL hDevMode, hDevNames;
        if (AfxGetPrinterSelection(&hDevMode, &hDevNames))
        {
            // The handles already held are freed before they are overwritten, as nothing else here
            // keeps them.
            if (pDialog->m_pd.hDevMode != NULL)
                ::GlobalFree(pDialog->m_pd.hDevMode);
            if (pDialog->m_pd.hDevNames != NULL)
                ::GlobalFree(pDialog->m_pd.hDevNames);
            pDialog->m_pd.hDevMode = hDevMode;
            pDialog->m_pd.hDevNames = hDevNames;
            pDialog->CreatePrinterDC();
        }
        if (pDialog->m_pd.hDC == NULL)
        {
            // Reached when no printer was remembered or no DC could be made for it. GetDefaults
            // may leave hDC empty, hence the separate attempt to create one below.
            if (!pDialog->GetDefaults())
            {
                AfxReportNoPrinter();
                return FALSE;
            }
            if (pDialog->m_pd.hDC == NULL)
                pDialog->CreatePrinterDC();
        }
        if (pDialog->m_pd.hDC == NULL)
        {
            AfxReportNoPrinter();
            return FALSE;
        }
        return TRUE;
    }

    // The dialog starts from the printer chosen last.
    HGLOBAL hDevMode, hDevNames;
    if (pDialog->m_pd.hDevNames == NULL && AfxGetPrinterSelection(&hDevMode, &hDevNames))
    {
        pDialog->m_pd.hDevMode = hDevMode;
        pDialog->m_pd.hDevNames = hDevNames;
    }
    // Asks the dialog to hand back a DC in hDC; should it still be empty after OK, one is created
    // from the chosen settings.
    pDialog->m_pd.Flags |= PD_RETURNDC;
    // A dialog that found no printer has said so.
    if (pDialog->DoModal() != IDOK)
        return FALSE;
    // Remembers the choice, from which later direct prints, previews and dialogs start.
    if (pDialog->m_pd.hDevNames != NULL)
        AfxSetPrinterSelection(pDialog->m_pd.hDevMode, pDialog->m_pd.hDevNames);
    if (pDialog->m_pd.hDC == NULL)
        pDialog->CreatePrinterDC();
    if (pDialog->m_pd.hDC == NULL)
    {
        AfxReportNoPrinter();
        return FALSE;
    }
    return TRUE;
}

// ---- Printing -----------------------------------------------------------------------------

BOOL AFXAPI AfxPrintToDC(CView* pView, CPrintInfo* pInfo, CDC* pDC, LPCTSTR lpszDocName)
{
    if (pView == NULL || pInfo == NULL || pDC == NULL || pDC->GetSafeHdc() == NULL)
        return FALSE;
    // The flag is put back on both ways out below, since the DC belongs to the caller.
    BOOL bWasPrinting = pDC->m_bPrinting;
    pDC->m_bPrinting = TRUE;
    // Set before OnBeginPrinting so that the view can already measure the page there, for example
    // to count its pages.
    SetDrawRect(pDC, pInfo);
    pView->OnBeginPrinting(pDC, pInfo);

    DOCINFOA docInfo;
    memset(&docInfo, 0, sizeof(docInfo));
    docInfo.cbSize = sizeof(docInfo);
    docInfo.lpszDocName = lpszDocName != NULL ? lpszDocName : "";
    if (pInfo->m_pPD->PrintToFile())
        docInfo.lpszOutput = "FILE:";
    pInfo->m_nJobNumber = pDC->StartDoc(&docInfo);
    // StartDoc reports failure with zero or less. OnBeginPrinting has already run, so
    // OnEndPrinting must still run to balance it.
    if (pInfo->m_nJobNumber <= 0)
    {
        pView->OnEndPrinting(pDC, pInfo);
        pDC->m_bPrinting = bWasPrinting;
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_FAILED_TO_START_PRINT), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    BOOL bError = FALSE;
    UINT nFrom = pInfo->GetFromPage(), nTo = pInfo->GetToPage();
    // The counter is wider than 16 bits, so after page 0xFFFF it becomes 0x10000 and the loop ends
    // instead of wrapping to 0.
    for (UINT nPage = nFrom; nPage <= nTo && nPage <= kUnknownMaxPage; ++nPage)
    {
        pInfo->m_nCurPage = nPage;
        SetDefaultContinue(pInfo);
        pView->OnPrepareDC(pDC, pInfo);
        // Tested before StartPage, so a declined page does not come out blank.
        if (!pInfo->m_bContinuePrinting)
            break;
        // Recomputed because OnPrepareDC may have changed the mapping mode.
        SetDrawRect(pDC, pInfo);
        if (pDC->StartPage() <= 0)
        {
            bError = TRUE;
            break;
        }
        // A new page may have reset the DC's attributes.
        pView->OnPrepareDC(pDC, pInfo);
        pView->OnPrint(pDC, pInfo);
        if (pDC->EndPage() <= 0)
        {
            bError = TRUE;
            break;
        }
    }
    // Runs after a failed page too, and while the document is still open on the DC.
    pView->OnEndPrinting(pDC, pInfo);
    if (bError)
        pDC->AbortDoc();
    else if (pDC->EndDoc() <= 0)
        bError = TRUE;
    pDC->m_bPrinting = bWasPrinting;
    return !bError;
}

HENHMETAFILE AFXAPI AfxRenderPrintPage(CView* pView, CPrintInfo* pInfo, CDC* pRefDC, UINT nPage)
{
    if (pView == NULL || pInfo == NULL || pRefDC == NULL || pRefDC->GetSafeHdc() == NULL)
        return NULL;
    // The page's frame in hundredths of a millimetre.
    int nDpiX = pRefDC->GetDeviceCaps(LOGPIXELSX), nDpiY = pRefDC->GetDeviceCaps(LOGPIXELSY);
    // For example, 4800 pixels at 600 dpi give 4800 * 2540 / 600 = 20320, or 203.2 mm. The 96
    // stands in when a device reports no resolution, as MulDiv cannot divide by zero.
    CRect rectFrame(0, 0, ::MulDiv(pRefDC->GetDeviceCaps(HORZRES), 2540, nDpiX > 0 ? nDpiX : 96),
                    ::MulDiv(pRefDC->GetDeviceCaps(VERTRES), 2540, nDpiY > 0 ? nDpiY : 96));
    CMetaFileDC dc;
    if (!dc.CreateEnhanced(pRefDC, NULL, &rectFrame, NULL))
        return NULL;
    dc.m_bPrinting = TRUE;
    pInfo->m_nCurPage = nPage;
    SetDefaultContinue(pInfo);
    pView->OnPrepareDC(&dc, pInfo);
    // The limit is tested after OnPrepareDC because the view may set the maximum there. A metafile
    // must be closed to yield the handle that is then deleted.
    if (!pInfo->m_bContinuePrinting || nPage > pInfo->GetMaxPage())
    {
        ::DeleteEnhMetaFile(dc.CloseEnhanced());
        return NULL;
    }
    SetDrawRect(&dc, pInfo);
    pView->OnPrint(&dc, pInfo);
    // The handle passes to the caller, who must delete it.
    return dc.CloseEnhanced();
}

int AFXAPI AfxPrintToMetafiles(CView* pView, CPrintInfo* pInfo, CDC* pRefDC, std::vector<HENHMETAFILE>& pages)
{
    if (pView == NULL || pInfo == NULL || pRefDC == NULL || pRefDC->GetSafeHdc() == NULL)
        return 0;
    BOOL bWasPrinting = pRefDC->m_bPrinting;
    pRefDC->m_bPrinting = TRUE;
    SetDrawRect(pRefDC, pInfo);
    pView->OnBeginPrinting(pRefDC, pInfo);
    int nCount = 0;
    UINT nFrom = pInfo->GetFromPage(), nTo = pInfo->GetToPage();
    for (UINT nPage = nFrom; nPage <= nTo && nPage <= kUnknownMaxPage; ++nPage)
    {
        HENHMETAFILE hPage = AfxRenderPrintPage(pView, pInfo, pRefDC, nPage);
        // NULL means that the view ended the job or that the metafile could not be created; both
        // stop the loop, and the pages recorded so far are kept.
        if (hPage == NULL)
            break;
        pages.push_back(hPage);
        ++nCount;
    }
    pView->OnEndPrinting(pRefDC, pInfo);
    pRefDC->m_bPrinting = bWasPrinting;
    return nCount;
}

BOOL AFXAPI AfxPrintView(CView* pView, BOOL bDirect)
{
    if (pView == NULL)
        return FALSE;
    CPrintInfo info;
    info.m_bDirect = bDirect;
    if (!pView->OnPreparePrinting(&info))
        return FALSE;
    if (info.m_pPD->m_pd.hDC == NULL && !AfxDoPreparePrinting(pView, &info))
        return FALSE;
    CDC dc;
    // Only borrowed: without the Detach below, both this CDC and info would delete the same DC.
    dc.Attach(info.m_pPD->m_pd.hDC);
    BOOL bResult = AfxPrintToDC(pView, &info, &dc, DocumentName(pView));
    // The print information deletes the DC.
    dc.Detach();
    return bResult;
}
