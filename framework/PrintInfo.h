#pragma once
// CPrintInfo and the print path of a view.
//
// A print job runs the view's printing virtuals in this order:
//   OnPreparePrinting (which calls AfxDoPreparePrinting: the print dialog,
//   or the chosen or default printer for a direct print and the preview)
//   -> OnBeginPrinting -> for each page: OnPrepareDC, OnPrint
//   -> OnEndPrinting.
// Before each page's OnPrepareDC, m_bContinuePrinting is TRUE when the
// last page is known, and only for the first page when it is not
// (GetMaxPage() 0xFFFF); the view's OnPrepareDC may change it, and FALSE
// ends the job before that page.
//
// The pages go to a printer DC (AfxPrintToDC: StartDoc, StartPage, EndPage,
// EndDoc; AbortDoc when a page fails) or each into an enhanced metafile of
// its own, recorded against a reference DC (AfxPrintToMetafiles, and the
// print preview of PrintPreview.h), so a test or the preview can look at
// every page.
//
// Without a printer a print or a preview fails with the message
// AFX_IDP_NO_PRINTER ("没有可用的打印机。请先安装打印机，然后再打印。",
// through the message-box seam); nothing else happens.
#include "FrameworkDefs.h"
#include "Geometry.h"
#include "String.h"
#include <vector>

#ifndef AFXAPI
#define AFXAPI
#endif

class CDC;
class CView;
class CPrintDialog;

// No printer is installed (a language library may translate it).
#define AFX_IDP_NO_PRINTER 0xF1C0

class FWAPI CPrintInfo
{
public:
    // A print dialog for all pages, pages 1 to 0xFFFF (unknown), page 1 current.
    CPrintInfo();
    // Deletes the dialog and the printer DC it holds.
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    CPrintDialog* m_pPD; // the print dialog of the job; m_pPD->m_pd.hDC is the printer
    BOOL m_bDocObject;
    BOOL m_bPreview;          // running for the print preview
    BOOL m_bDirect;           // print without the dialog
    BOOL m_bContinuePrinting; // FALSE ends the job (set in OnPrepareDC)
    UINT m_nCurPage;          // the page being printed or shown
    UINT m_nNumPreviewPages;  // 1 or 2 pages side by side in the preview
    CString m_strPageDesc;    // preview status: "第 %u 页\n第 %u-%u 页\n"
    LPVOID m_lpUserData;
    CRect m_rectDraw; // the page's printable area, in logical units
    int m_nJobNumber; // StartDoc's result

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    // 0xFFFF: not known.
    UINT GetMaxPage() const;
    // The range to print: the dialog's page range when the user chose one,
    // else the first and last page.
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const;
};

// The framework's DoPreparePrinting: makes sure m_pPD holds a printer DC.
// A preview or a direct print takes the printer chosen last, else the
// default one; otherwise the print dialog asks (through the modal seam).
// FALSE when the user cancelled or there is no printer (then after the
// AFX_IDP_NO_PRINTER message).
FWAPI BOOL AFXAPI AfxDoPreparePrinting(CView* pView, CPrintInfo* pInfo);
// Shows the AFX_IDP_NO_PRINTER message.
FWAPI void AFXAPI AfxReportNoPrinter();
// How many times the no-printer message has been shown (a caller that
// failed tells by it whether its user has been told why already).
FWAPI LONG AFXAPI AfxGetNoPrinterReportCount();

// The pages of a prepared job on a printer DC, as document lpszDocName
// (GBK). FALSE when the document could not start (after the message
// AFX_IDP_FAILED_TO_START_PRINT) or a page failed (the job is aborted).
FWAPI BOOL AFXAPI AfxPrintToDC(CView* pView, CPrintInfo* pInfo, CDC* pDC, LPCTSTR lpszDocName);

// The pages of a prepared job, each into an enhanced metafile recorded
// against pRefDC (normally the printer DC; its page size is the picture
// frame). OnBeginPrinting and OnEndPrinting run on pRefDC. The caller
// deletes the metafiles. Returns their number.
FWAPI int AFXAPI AfxPrintToMetafiles(CView* pView, CPrintInfo* pInfo, CDC* pRefDC, std::vector<HENHMETAFILE>& pages);
// One page (between OnBeginPrinting and OnEndPrinting): OnPrepareDC and
// OnPrint into a new metafile; NULL when the view ends the job before it.
FWAPI HENHMETAFILE AFXAPI AfxRenderPrintPage(CView* pView, CPrintInfo* pInfo, CDC* pRefDC, UINT nPage);

// The print command of a view (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT):
// OnPreparePrinting, the printer DC (AfxDoPreparePrinting when the view did
// not call it) and the job on the printer. FALSE when nothing was printed.
FWAPI BOOL AFXAPI AfxPrintView(CView* pView, BOOL bDirect = FALSE);
