/*
 * Breaks a marked-up GBK text into lines and pages and prints it, directly or through the
 * framework's preview. OnBeginPrinting converts the margins and lets CountPages record where each
 * page starts and with which font and centring; OnPrint jumps to such a start or reads the pages
 * before it again. Both read through GetNextLine and must use the same width and page-end rule, or
 * the pages would not match their count. Reading changes the current font and centring, so a pass
 * has to start with BeginPass. ClosePreview hands the main window back and destroys the frame
 * together with the view.
 */
#include "ViewPrintPreview.h"

#include "Dc.h"
#include "PrintDialog.h"
#include "PrintInfo.h"
#include "PrintPreview.h"
#include "WinApp.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char FORM_FEED = '\f';
// The framework's application-title string, the document name of a direct print.
const UINT DOCUMENT_NAME_STRING = 0xE000;
// Bytes looked at for one line before a longer look is needed.
const int LINE_SCAN_BYTES = 4096;

// The end of a preview: the view, when it still lives, gives the main window back.
void EndPreviewProc(CView* pView, CPrintInfo* pInfo, void* pContext)
{
    // pContext is the view that asked for the preview. It is just compared, not followed, as that
    // view may be gone.
    if (pView != NULL && pView == pContext)
        static_cast<CViewPrintPreview*>(pView)->OnEndPrintPreview(pInfo);
}

struct PreviewSearch
{
    HWND hOwner;
    CPrintPreviewWnd* pPreview;
};

// Looks among a thread's windows for a preview window owned by hOwner. TRUE goes on to the next
// window, FALSE ends the search at the first hit.
BOOL CALLBACK FindPreviewProc(HWND hWnd, LPARAM lParam)
{
    PreviewSearch* pSearch = reinterpret_cast<PreviewSearch*>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) != pSearch->hOwner)
        return TRUE;
    // FromHandlePermanent gives NULL for a window without a lasting CWnd object, and creates no
    // temporary one; the downcast passes the NULL on.
    CPrintPreviewWnd* pPreview = DYNAMIC_DOWNCAST(CPrintPreviewWnd, CWnd::FromHandlePermanent(hWnd));
    if (pPreview == NULL)
        return TRUE;
    pSearch->pPreview = pPreview;
    return FALSE;
}
}

// Gives the byte length of the character at p: 2 for a lead byte 0x81 to 0xFE followed by a trail
// byte 0x40 to 0xFE other than 0x7F, else 1. A lead byte at the end of the text or before a line
// feed counts as one byte, so a line end is not swallowed. With bytes left the result is at least
// 1, which keeps scanning loops moving.
int Gf_GbkCharLength(const char* p, int nLeft)
{
    if (nLeft <= 0)
        return 0;
    // Unsigned, because a signed char of 0x81 or above would be negative and fail the range test.
    const unsigned char byLead = static_cast<unsigned char>(p[0]);
    if (byLead < 0x81 || byLead > 0xFE || nLeft < 2)
        return 1;
    const unsigned char byTrail = static_cast<unsigned char>(p[1]);
    return byTrail >= 0x40 && byTrail <= 0xFE && byTrail != 0x7F ? 2 : 1;
}

// ---- CViewPrintPreview ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CViewPrintPreview, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CViewPrintPreview, CView)
END_MESSAGE_MAP()
// clang-format on

CViewPrintPreview::CViewPrintPreview()
    : m_nCharWidth(0), m_nLineHeight(0), m_bCenter(FALSE), m_nTopMargin(0), m_nBottomMargin(0), m_nLeftMargin(0),
      m_nRightMargin(0), m_nFontSize(0), m_pOldMainWnd(NULL), m_nSizeNow(0), m_rectMargins(0, 0, 0, 0),
      m_nCountedWidth(-1), m_nCountedLength(-1), m_nGreaterFrom(-1), m_nGreaterAt(-1), m_pGreaterText(NULL),
      m_nGreaterLength(-1)
{
}

CViewPrintPreview::~CViewPrintPreview()
{
    m_font.DeleteObject();
}

void CViewPrintPreview::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
}

// Nothing is drawn on the screen; OnPrint makes the pages for the printer and the preview alike.
void CViewPrintPreview::OnDraw(CDC*) {}

BOOL CViewPrintPreview::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The number of pages is not known yet: OnBeginPrinting sets it, once there is a DC to measure
    // with.
    return DoPreparePrinting(pInfo);
}

void CViewPrintPreview::SelectPrintFont(CDC* pDC)
{
    // The old font leaves the DC before it goes.
    HGDIOBJ hStock = ::GetStockObject(SYSTEM_FONT);
    if (pDC->m_hDC != NULL)
        ::SelectObject(pDC->m_hDC, hStock);
    // In a preview the attribute DC is a separate one, and the font must be out of both before it
    // is deleted.
    if (pDC->m_hAttribDC != NULL && pDC->m_hAttribDC != pDC->m_hDC)
        ::SelectObject(pDC->m_hAttribDC, hStock);
    m_font.DeleteObject();
    // CreatePointFont counts in tenths of a point: size 12 is passed as 120.
    m_font.CreatePointFont(m_nSizeNow * 10, m_strFaceNow, pDC);
    pDC->SelectObject(&m_font);
    const CSize size = pDC->GetTextExtent("A", 1);
    m_nCharWidth = size.cx;
    // The line height follows the font in force, so after a font tag the following lines advance
    // by the new height.
    m_nLineHeight = size.cy;
}

// Puts the state that markup changes back to the base font and left alignment. SelectPrintFont
// comes last, as it builds the font from the values set here.
void CViewPrintPreview::BeginPass(CDC* pDC)
{
    m_strFaceNow = m_strFontName;
    m_nSizeNow = m_nFontSize;
    m_bCenter = FALSE;
    m_nGreaterFrom = -1;
    SelectPrintFont(pDC);
}

void CViewPrintPreview::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Device margins beside the millimetres: a second job (the preview's
    // print button) converts the same millimetres again.
    CSize sizeLeftTop(m_nLeftMargin * 100, m_nTopMargin * 100);
    CSize sizeRightBottom(m_nRightMargin * 100, m_nBottomMargin * 100);
    pDC->HIMETRICtoDP(&sizeLeftTop);
    pDC->HIMETRICtoDP(&sizeRightBottom);
    // The rectangle holds four distances in device units, not corners. Millimetres times 100 are
    // HIMETRIC units: 20 mm is 2000, which at 300 dpi becomes about 236 pixels.
    m_rectMargins.SetRect(sizeLeftTop.cx, sizeLeftTop.cy, sizeRightBottom.cx, sizeRightBottom.cy);
    pInfo->m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    // Counting selects fonts into the DC; restoring it afterwards brings back the font that was
    // there before.
    const int nSaved = pDC->SaveDC();
    const int nPages = CountPages(m_strText, pInfo->m_rectDraw, pDC);
    pInfo->SetMaxPage(nPages);
    pInfo->SetMinPage(1);
    pDC->RestoreDC(nSaved);
}

void CViewPrintPreview::OnEndPrinting(CDC*, CPrintInfo*) {}

int CViewPrintPreview::FindGreater(const CString& strText, int nFrom)
{
    const char* pText = strText;
    // A text is known again by its buffer address and length alone. New content of equal length in
    // the same buffer would look the same, which is why a pass resets m_nGreaterFrom.
    if (pText != m_pGreaterText || strText.GetLength() != m_nGreaterLength)
        m_nGreaterFrom = -1; // another text
    m_pGreaterText = pText;
    m_nGreaterLength = strText.GetLength();
    // The last answer holds for any start between the earlier start and the place found: a search
    // from 10 that found 50 also answers one from 30, while one from 51 searches anew. "None
    // found" holds for all later starts, so a text with many "<" and no ">" is not searched to its
    // end for each of them.
    if (m_nGreaterFrom >= 0 && m_nGreaterFrom <= nFrom && (m_nGreaterAt < 0 || m_nGreaterAt >= nFrom))
        return m_nGreaterAt;
    const int nLength = strText.GetLength();
    const char* p = strText;
    const void* pFound = nFrom < nLength ? memchr(p + nFrom, '>', nLength - nFrom) : NULL;
    m_nGreaterFrom = nFrom;
    m_nGreaterAt = pFound != NULL ? static_cast<int>(static_cast<const char*>(pFound) - p) : -1;
    return m_nGreaterAt;
}

// Consumes the run of known tags at nPos and applies them. GetNextLine calls it where a line
// begins, the rest of a wrapped line included; a tag further inside a line is printed as text.
BOOL CViewPrintPreview::ApplyMarkup(const CString& strText, int& nPos, CDC* pDC)
{
    const char* p = strText;
    const int nLength = strText.GetLength();
    BOOL bApplied = FALSE;
    while (nPos < nLength && p[nPos] == '<')
    {
        const int nClose = FindGreater(strText, nPos + 1);
        // Without a closing ">" the "<" is ordinary text.
        if (nClose < 0)
            break;
        const CString strTag(p + nPos + 1, nClose - nPos - 1);
        BOOL bFont = FALSE;
        // The prefix is ten characters long, and what follows is the value: "Font Size=14" gives
        // 14.
        if (strTag.Left(10) == "Font Name=")
        {
            m_strFaceNow = strTag.Mid(10);
            bFont = TRUE;
        }
        else if (strTag.Left(10) == "Font Size=")
        {
            m_nSizeNow = atoi(strTag.Mid(10));
            bFont = TRUE;
        }
        else if (strTag == "/Font Name")
        {
            // A closing tag goes back to the base font, not to that of an enclosing tag; the tags
            // do not nest.
            m_strFaceNow = m_strFontName;
            bFont = TRUE;
        }
        else if (strTag == "/Font Size")
        {
            m_nSizeNow = m_nFontSize;
            bFont = TRUE;
        }
        else if (strTag == "Center")
            m_bCenter = TRUE;
        else if (strTag == "/Center")
            m_bCenter = FALSE;
        else
            break; // any other "<" is text
        // Selected at once, because the line about to be read is measured with this font.
        if (bFont)
            SelectPrintFont(pDC);
        nPos = nClose + 1;
        bApplied = TRUE;
    }
    return bApplied;
}

// Cuts the next line from nPos and moves nPos past it. It takes the bytes up to a line end,
// measures them and, if they reach nWidth, breaks at a blank or between characters. A form feed at
// nPos comes back alone as "\f". An empty result can be an empty line, so callers test nPos for
// the end of the text; nPos rises with each call while text is left, which lets their loops end.
CString CViewPrintPreview::GetNextLine(const CString& strText, int& nPos, int nWidth, CDC* pDC)
{
    const char* p = strText;
    const int nLength = strText.GetLength();
    if (nPos < 0)
        nPos = 0;
    if (nPos >= nLength)
        return CString();
    if (p[nPos] == FORM_FEED)
    {
        nPos++;
        return CString("\f");
    }
    ApplyMarkup(strText, nPos, pDC);

    // In a preview the attribute DC stands for the printer, so lines break as they will on paper.
    HDC hAttrib = pDC->m_hAttribDC != NULL ? pDC->m_hAttribDC : pDC->m_hDC;
    std::wstring strWide;
    std::vector<int> offsets; // byte offset of each character, and the end
    std::vector<int> extents;
    // The look starts at 4096 bytes and doubles only when all of them fit, so a very long
    // paragraph is not measured to its end for each line cut from it.
    for (int nScan = LINE_SCAN_BYTES;; nScan *= 2)
    {
        // The line's bytes up to its end, or the first nScan of them.
        int nEnd = nPos;
        const int nLimit = nLength - nPos > nScan ? nPos + nScan : nLength;
        while (nEnd < nLimit && p[nEnd] != '\r' && p[nEnd] != '\n' && p[nEnd] != FORM_FEED)
            nEnd++;
        // True when a line end stopped the scan or the scan reached the end of the text; otherwise
        // the line goes on behind nEnd.
        const bool bWhole = nEnd < nLimit || nLimit == nLength;
        offsets.clear();
        for (int i = nPos; i < nEnd;)
        {
            offsets.push_back(i);
            i += Gf_GbkCharLength(p + i, nEnd - i);
        }
        const int nChars = static_cast<int>(offsets.size());
        // The closing entry gives the last character a length too, and makes offsets[nChars] a
        // valid line end.
        offsets.push_back(nEnd);
        // One character, one UTF-16 unit (GBK lies in the basic plane).
        strWide.assign(nChars, L'?');
        if (nChars > 0)
        {
            const int nWide = ::MultiByteToWideChar(936, 0, p + nPos, nEnd - nPos, NULL, 0);
            // Equal counts mean that the system split the bytes as Gf_GbkCharLength did. Otherwise
            // the characters are converted one by one, so that index i means the same character in
            // strWide and in offsets; one that cannot be converted stays "?".
            if (nWide == nChars)
                ::MultiByteToWideChar(936, 0, p + nPos, nEnd - nPos, &strWide[0], nChars);
            else
            {
                for (int i = 0; i < nChars; i++)
                {
                    wchar_t wc[2];
                    if (::MultiByteToWideChar(936, 0, p + offsets[i], offsets[i + 1] - offsets[i], wc, 2) >= 1)
                        strWide[i] = wc[0];
                }
            }
        }
        // The first k characters whose width reaches nWidth.
        int nReach = -1;
        if (nChars > 0)
        {
            extents.assign(nChars, 0);
            int nFit = 0;
            SIZE size;
            if (!::GetTextExtentExPointW(hAttrib, strWide.c_str(), nChars, nWidth > 0 ? nWidth : 0, &nFit,
                                         extents.data(), &size))
                nFit = 0;
            // nFit counts the characters that end within nWidth. With characters 10 wide and a
            // width of 100, the tenth ends exactly there and nReach is 10; with a width of 95 nine
            // fit and the tenth is the one that reaches it. A line exactly as wide as nWidth is
            // therefore wrapped.
            if (nFit > 0 && extents[nFit - 1] >= nWidth)
                nReach = nFit;
            else if (nFit < nChars)
                nReach = nFit + 1;
        }
        if (nReach < 0 && !bWhole)
            continue; // all of it fits: look further along the line
        if (nReach < 0)
        {
            // The whole line fits: it ends here, its line end consumed.
            CString strLine(p + nPos, nEnd - nPos);
            nPos = nEnd;
            // CR LF, a lone CR and a lone LF each count as one line end. A form feed is left in
            // place, for the next call to return.
            if (nPos < nLength && p[nPos] == '\r')
            {
                nPos++;
                if (nPos < nLength && p[nPos] == '\n')
                    nPos++;
            }
            else if (nPos < nLength && p[nPos] == '\n')
                nPos++;
            return strLine;
        }
        // Wrapped: after the last space, else before the last character.
        int nKeep = nReach;
        // With "AB CDE", characters 10 wide and a width of 40, nReach is 4 at "C". The last blank
        // before it has index 2, so nKeep is 3: this line is "AB " and the next starts with "C".
        if (strWide[nReach - 1] != L' ')
        {
            int nSpace = -1;
            for (int i = nReach - 1; i >= 0; i--)
            {
                if (strWide[i] == L' ')
                {
                    nSpace = i;
                    break;
                }
            }
            nKeep = nSpace >= 0 ? nSpace + 1 : nReach - 1;
        }
        // A width smaller than one character would keep nothing; taking one anyway moves nPos on.
        if (nKeep < 1)
            nKeep = 1;
        // Back from characters to bytes, so a two-byte character is not cut in half.
        const int nLineEnd = offsets[nKeep];
        CString strLine(p + nPos, nLineEnd - nPos);
        nPos = nLineEnd;
        return strLine;
    }
}

// Reads the whole text once as OnPrint will, and records the start of each page. At the end
// m_pageStarts holds as many entries as pages are returned.
int CViewPrintPreview::CountPages(const CString& strText, const CRect& rectDraw, CDC* pDC)
{
    BeginPass(pDC);
    m_pageStarts.clear();
    // The state is recorded as it is before the page's first line is read; tags at that place are
    // applied when OnPrint reads them again.
    m_pageStarts.push_back(PageStart{0, m_strFaceNow, m_nSizeNow, m_bCenter});
    const int nWidth = rectDraw.right - rectDraw.left - m_rectMargins.right - m_rectMargins.left;
    // Kept for OnPrint, which uses the recorded starts only for the same width and text length.
    m_nCountedWidth = nWidth;
    m_nCountedLength = strText.GetLength();
    // An empty text still gives one blank page.
    if (strText.IsEmpty())
        return 1;
    const int nLimit = rectDraw.bottom - m_rectMargins.bottom - rectDraw.top;
    const int nTop = rectDraw.top + m_rectMargins.top;
    int y = nTop;
    int nPages = 0;
    BOOL bEnded = FALSE;
    BOOL bEmptySinceEnd = TRUE;
    int nPos = 0;
    m_nGreaterFrom = -1;
    while (nPos < strText.GetLength())
    {
        const CString strLine = GetNextLine(strText, nPos, nWidth, pDC);
        const BOOL bFormFeed = strLine == "\f";
        if (!bFormFeed && !strLine.IsEmpty())
            bEmptySinceEnd = FALSE;
        y += m_nLineHeight;
        if (y + m_nLineHeight > nLimit || bFormFeed)
        {
            nPages++;
            y = nTop;
            bEnded = TRUE;
            bEmptySinceEnd = TRUE;
            m_pageStarts.push_back(PageStart{nPos, m_strFaceNow, m_nSizeNow, m_bCenter});
        }
    }
    // When nothing but empty lines followed the last page end, the page opened there is dropped:
    // "A" with a form feed gives one page. Without any page end the text counts as one page, even
    // if all its lines are empty.
    if (bEnded && bEmptySinceEnd)
        m_pageStarts.pop_back(); // no page after the last page end
    else
        nPages++;
    return nPages;
}

void CViewPrintPreview::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect rectDraw = pInfo->m_rectDraw;
    const int nWidth = rectDraw.right - rectDraw.left - m_rectMargins.right - m_rectMargins.left;
    const int nLimit = rectDraw.bottom - m_rectMargins.bottom - rectDraw.top;
    const int nTop = rectDraw.top + m_rectMargins.top;
    const int nPage = static_cast<int>(pInfo->m_nCurPage);
    const int nSaved = pDC->SaveDC();
    BeginPass(pDC);
    m_nGreaterFrom = -1;
    int nPos = 0;
    if (nWidth == m_nCountedWidth && m_strText.GetLength() == m_nCountedLength && nPage >= 1 &&
        nPage <= static_cast<int>(m_pageStarts.size()))
    {
        // Straight to the page's start, with the markup state there.
        const PageStart& start = m_pageStarts[nPage - 1];
        nPos = start.nPos;
        m_bCenter = start.bCenter;
        // BeginPass has already selected the base font, so a new one is made only when the page
        // starts with another.
        if (start.strFace != m_strFaceNow || start.nSize != m_nSizeNow)
        {
            m_strFaceNow = start.strFace;
            m_nSizeNow = start.nSize;
            SelectPrintFont(pDC);
        }
    }
    else
    {
        // The lines of the pages before, by the page count's rule.
        int y = nTop;
        // Reading the earlier lines also applies their markup, so font and centring are right when
        // the wanted page begins.
        for (int nEnded = 0; nEnded < nPage - 1 && nPos < m_strText.GetLength();)
        {
            const CString strLine = GetNextLine(m_strText, nPos, nWidth, pDC);
            y += m_nLineHeight;
            if (y + m_nLineHeight > nLimit || strLine == "\f")
            {
                nEnded++;
                y = nTop;
            }
        }
    }
    int y = nTop;
    while (nPos < m_strText.GetLength())
    {
        const CString strLine = GetNextLine(m_strText, nPos, nWidth, pDC);
        if (strLine == "\f")
            break;
        int x = rectDraw.left + m_rectMargins.left;
        if (m_bCenter)
            x += (nWidth - pDC->GetTextExtent(strLine).cx) / 2;
        if (!strLine.IsEmpty())
            pDC->TextOut(x, y, strLine);
        y += m_nLineHeight;
        if (y + m_nLineHeight > nLimit)
            break;
    }
    pDC->RestoreDC(nSaved);
}

// Runs the print job without the framework's print command. Gives the number of pages printed, 0
// when the dialog is cancelled or yields no printer DC, and -1 when a page fails.
int CViewPrintPreview::PrintDirect()
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (dlg.DoModal() != IDOK)
        return 0;
    HDC hPrinter = dlg.GetPrinterDC();
    if (hPrinter == NULL)
        return 0;
    CDC dc;
    dc.Attach(hPrinter);
    CString strDocument;
    strDocument.LoadString(DOCUMENT_NAME_STRING);
    dc.StartDoc(strDocument);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Must come before the loop, because it counts the pages and sets the range the loop runs
    // over.
    OnBeginPrinting(&dc, &info);
    BOOL bOk = TRUE;
    int nPrinted = 0;
    for (UINT nPage = info.GetMinPage(); nPage <= info.GetMaxPage() && bOk; nPage++)
    {
        dc.StartPage();
        info.m_nCurPage = nPage;
        OnPrint(&dc, &info);
        // EndPage reports an error with 0 or less; the loop then stops and the job is aborted
        // instead of ended.
        if (dc.EndPage() > 0)
            nPrinted++;
        else
            bOk = FALSE;
    }
    OnEndPrinting(&dc, &info);
    if (bOk)
        dc.EndDoc();
    else
        dc.AbortDoc();
    // Detached so that the CDC's destructor does not delete the handle a second time.
    dc.Detach();
    // The dialog's DC is ours to free.
    ::DeleteDC(hPrinter);
    // The dialog must not keep a handle that no longer exists.
    dlg.m_pd.hDC = NULL;
    return bOk ? nPrinted : -1;
}

BOOL CViewPrintPreview::FilePrintPreview()
{
    // The view is passed as context too, for EndPreviewProc to compare with the view it is given.
    if (AfxPrintPreview(this, &EndPreviewProc, this))
        return TRUE;
    // The framework said "命令失败。"; the hidden frame must not stay the main window.
    ClosePreview();
    return FALSE;
}

void CViewPrintPreview::OnEndPrintPreview(CPrintInfo*)
{
    // Copied first: ClosePreview destroys the frame and this view with it, after which no member
    // may be read.
    CWnd* pOldMainWnd = m_pOldMainWnd;
    ClosePreview();
    // A sheet minimised for the preview comes back as it was.
    if (pOldMainWnd != NULL && ::IsWindow(pOldMainWnd->m_hWnd) && ::IsIconic(pOldMainWnd->m_hWnd))
        ::ShowWindow(pOldMainWnd->m_hWnd, SW_RESTORE);
}

void CViewPrintPreview::ClosePreview()
{
    CWnd* pOldMainWnd = m_pOldMainWnd;
    if (pOldMainWnd != NULL && ::IsWindow(pOldMainWnd->m_hWnd))
        pOldMainWnd->ShowWindow(SW_SHOW);
    // The old main window is put back before the frame is destroyed, because MFC ends the
    // application when its main window is destroyed.
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
        pApp->m_pMainWnd = pOldMainWnd;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != NULL)
        pFrame->DestroyWindow(); // takes this view with it
}

// ---- CPrintPreviewFrame --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPrintPreviewFrame, CFrameWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CPrintPreviewFrame, CFrameWnd)
    ON_WM_CLOSE()
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()
// clang-format on

CPrintPreviewFrame::CPrintPreviewFrame() {}

// Closes by what is there: an open preview window first, else the view, else the bare frame.
void CPrintPreviewFrame::OnClose()
{
    // An open preview ends the way its own close button ends it.
    PreviewSearch search = {m_hWnd, NULL};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindPreviewProc, reinterpret_cast<LPARAM>(&search));
    if (search.pPreview != NULL)
    {
        search.pPreview->ClosePreview();
        return;
    }
    CViewPrintPreview* pView = DYNAMIC_DOWNCAST(CViewPrintPreview, GetDlgItem(AFX_IDW_PANE_FIRST));
    if (pView != NULL)
    {
        // This destroys the frame too, so nothing may follow but the return.
        pView->ClosePreview();
        return;
    }
    CWinApp* pApp = AfxGetApp();
    // Without a view nobody hands the main window back. The pointer is cleared before
    // DestroyWindow, so that destroying the frame does not end the application.
    if (pApp != NULL && pApp->m_pMainWnd == this)
        pApp->m_pMainWnd = NULL;
    DestroyWindow();
}

void CPrintPreviewFrame::OnFileClose()
{
    OnClose();
}
