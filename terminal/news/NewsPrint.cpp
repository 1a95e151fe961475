// Printing of the news text window: the title in bold, a rule, then the text
// line by line, wrapped, page after page; one job for all copies.
#include "NewsPrint.h"

#include "Dc.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "NewsTextDlg.h"
#include "PrintDialog.h"
#include "TextConvert.h"
#include "WrappedText.h"

#include <new>
#include <string.h>

namespace
{
// Size of the shared text buffer with its terminating zero, so one piece of text holds at most
// 3999 bytes.
const int PRINT_BUFFER = 4000;
const char NEWS_DOCUMENT_NAME[] = "[PelmarNortane] 新闻";
// The framework's text for memory that could not be had.
const UINT IDS_OUT_OF_MEMORY = 61220;

// The printer DC's own calls.
class CPrinterJob : public INewsPrintJob
{
public:
    explicit CPrinterJob(HDC hDC)
    {
        m_dc.Attach(hDC);
        m_dc.m_bPrinting = TRUE;
    }
    // Detaching keeps the CDC destructor from deleting the printer DC, which still belongs to
    // whoever passed it in.
    ~CPrinterJob() override { m_dc.Detach(); }
    CDC* GetMeasureDC() override { return &m_dc; }
    int StartDoc(LPCTSTR lpszDocName) override { return m_dc.StartDoc(lpszDocName); }
    CDC* StartPage() override { return m_dc.StartPage() > 0 ? &m_dc : NULL; }
    int EndPage() override { return m_dc.EndPage(); }
    int EndDoc() override { return m_dc.EndDoc(); }
    int AbortDoc() override { return m_dc.AbortDoc(); }

private:
    CDC m_dc;
};

INewsPrintJob* MakePrinterJob(HDC hDC)
{
    return new CPrinterJob(hDC);
}

// NULL stands for MakePrinterJob; Gf_MakeNewsPrintJob makes that choice at each call.
PFN_NEWS_PRINT_JOB s_pfnMakeJob = NULL;

// Returns an empty string when there is no text for the number, which Gf_PrintErrorText takes as
// the sign to try the next source.
CString FormatSystemText(DWORD dwFlags, HMODULE hModule, DWORD dwError)
{
    wchar_t* pszText = NULL;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of a pointer to a pointer and the LocalFree
    // below. Inserts are ignored because no arguments are passed for them.
    const DWORD n = ::FormatMessageW(dwFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, hModule,
                                     dwError, 0, reinterpret_cast<wchar_t*>(&pszText), 0, NULL);
    CString str;
    if (n > 0 && pszText != NULL)
        str = AfxWideToGbk(pszText, (int)n).c_str();
    if (pszText != NULL)
        ::LocalFree(pszText);
    // System messages usually end with a line break, which would show as an empty line in the
    // message box.
    str.TrimRight();
    return str;
}
} // namespace

PFN_NEWS_PRINT_JOB Gf_SetNewsPrintJobMaker(PFN_NEWS_PRINT_JOB pfnMaker)
{
    // The previous maker is returned so that a caller can put it back afterwards.
    PFN_NEWS_PRINT_JOB pfnOld = s_pfnMakeJob;
    s_pfnMakeJob = pfnMaker;
    return pfnOld;
}

INewsPrintJob* Gf_MakeNewsPrintJob(HDC hPrinterDC)
{
    return s_pfnMakeJob != NULL ? s_pfnMakeJob(hPrinterDC) : MakePrinterJob(hPrinterDC);
}

CString Gf_PrintErrorText(DWORD dwError)
{
    CString str = FormatSystemText(FORMAT_MESSAGE_FROM_SYSTEM, NULL, dwError);
    if (str.IsEmpty())
    {
        // Loaded as data only: the message table is all that is needed, and none of the library's
        // code runs. It may be freed right after the call because the text has been copied into
        // str by then.
        HMODULE hNetMsg = ::LoadLibraryExW(L"netmsg.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
        if (hNetMsg != NULL)
        {
            str = FormatSystemText(FORMAT_MESSAGE_FROM_HMODULE, hNetMsg, dwError);
            ::FreeLibrary(hNetMsg);
        }
    }
    if (str.IsEmpty())
        str.Format("打印无法开始（错误号 %lu）。", (unsigned long)dwError);
    return str;
}

// Steps by whole GBK characters. For "A" followed by two double-byte characters, nMax 4 gives 3,
// as the second pair would end at 5. A lead byte without a valid trail byte counts as one byte. A
// line feed alone does not end a line. nMax must be at least 2, or a leading double-byte character
// would give 0 and the caller would not advance.
int Gf_NewsPrintLineLength(const char* p, int n, int nMax)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(p);
    int i = 0;
    while (i < n && pb[i] != '\r')
    {
        const int nChar = (AfxIsGbkLeadByte(pb[i]) && i + 1 < n && AfxIsGbkTrailByte(pb[i + 1])) ? 2 : 1;
        if (i + nChar > nMax)
            break;
        i += nChar;
    }
    return i;
}

// From position 0, "\r\r\n" counts as one break and gives 3, while "\r\n\r\n" gives 2, so the
// second pair becomes an empty line of its own. Where a line was cut for length and no break
// follows, the position comes back unchanged.
int Gf_SkipNewsLineBreak(const char* p, int n, int nPos)
{
    while (nPos < n && p[nPos] == '\r')
        nPos++;
    if (nPos < n && p[nPos] == '\n')
        nPos++;
    return nPos;
}

int Gf_ScaleToPrinter(int nValue, int nScreenPixelsPerInch, int nPrinterPixelsPerInch)
{
    if (nScreenPixelsPerInch <= 0)
        return nValue;
    // Multiplied in 64 bits so that large values cannot overflow before the division. A height of
    // -18 taken from 96 to 600 pixels per inch is -112.5, cut to -112; the sign, which tells GDI
    // that character height is meant, is kept.
    return (int)((long long)nValue * nPrinterPixelsPerInch / nScreenPixelsPerInch);
}

int Gf_ScaleToPrinter(int nValue, CDC* pScreenDC, CDC* pPrinterDC)
{
    return Gf_ScaleToPrinter(nValue, pScreenDC->GetDeviceCaps(LOGPIXELSY), pPrinterDC->GetDeviceCaps(LOGPIXELSY));
}

namespace
{
// One copy's pages; FALSE when a page call failed.
class CNewsPrinter
{
public:
    CNewsPrinter(INewsPrintJob* pJob, char* pBuffer) : m_pJob(pJob), m_pBuffer(pBuffer) {}

    // Starts the first page, prints title and rule, then places the text in rows of equal height.
    // It returns FALSE as soon as a page cannot be ended or started, and PrintText then aborts the
    // whole job.
    BOOL PrintCopy(const LOGFONT& lfBase, CDC* pScreenDC, const CString& strTitle, const CString& strText)
    {
        CDC* pMeasure = m_pJob->GetMeasureDC();
        m_pDC = m_pJob->StartPage();
        if (m_pDC == NULL)
            return FALSE;
        const int W = pMeasure->GetDeviceCaps(HORZRES);
        int H = pMeasure->GetDeviceCaps(VERTRES);

        // The title, bold.
        LOGFONT lf = lfBase;
        const int nTitleHeight = Gf_ScaleToPrinter(-18, pScreenDC, pMeasure);
        lf.lfHeight = nTitleHeight;
        lf.lfWidth = Gf_ScaleToPrinter(lfBase.lfWidth, pScreenDC, pMeasure);
        lf.lfWeight = FW_BOLD;
        CFont fontTitle;
        fontTitle.CreateFontIndirect(&lf);
        m_pDC->SelectObject(&fontTitle);
        CopyIntoBuffer(strTitle, 0, strTitle.GetLength());
        // nTitleHeight is negative, so the starting bottom is the letter height plus 2.
        CRect rect(0, 0, W, 2 - nTitleHeight);
        // The title is laid out first to get its height in rect.bottom, and drawn by the second
        // call. The rule goes 5 units above y0, where the text begins.
        Gf_DrawWrappedText(m_pDC, NULL, m_pBuffer, &rect, FALSE, 0);
        int y0 = rect.bottom + 10;
        Gf_DrawWrappedText(m_pDC, NULL, m_pBuffer, &rect, TRUE, 0);
        m_pDC->MoveTo(0, y0 - 5);
        m_pDC->LineTo(W, y0 - 5);
        H -= y0;

        // The text.
        lf.lfWeight = FW_NORMAL;
        const int nTextHeight = Gf_ScaleToPrinter(-15, pScreenDC, pMeasure);
        lf.lfHeight = nTextHeight;
        m_fontText.DeleteObject();
        m_fontText.CreateFontIndirect(&lf);
        // Also takes the title font out of the DC before fontTitle is destroyed at the end of this
        // function.
        m_pDC->SelectObject(&m_fontText);
        TEXTMETRIC tm;
        memset(&tm, 0, sizeof(tm));
        m_pDC->GetTextMetrics(&tm);
        // At least 4 units of space above and below a row, even for a font that reports no
        // external leading. A height of 90 with leading 0 gives a row of 98.
        const int nLead = tm.tmExternalLeading > 4 ? tm.tmExternalLeading : 4;
        // L is a divisor further down, so it is held to at least 1 even if the metrics could not
        // be read.
        const int L = tm.tmHeight + 2 * nLead > 0 ? tm.tmHeight + 2 * nLead : 1;
        // A line may reach down to here (the text's height above the page's foot).
        const int nFoot = H + nTextHeight;
        // Rows already used on the current page, counted from y0.
        int k = 0;

        const char* p = strText;
        const int n = strText.GetLength();
        int nPos = 0;
        BOOL bOk = TRUE;
        while (bOk && nPos < n)
        {
            const int nLine = Gf_NewsPrintLineLength(p + nPos, n - nPos, PRINT_BUFFER - 1);
            CopyIntoBuffer(strText, nPos, nLine);
            // The loop moves on in each round: a line of length 0 occurs only at a carriage
            // return, and that is skipped here.
            nPos = Gf_SkipNewsLineBreak(p, n, nPos + nLine);
            CRect rcLine(0, 0, W, 0);
            Gf_DrawWrappedText(m_pDC, NULL, m_pBuffer, &rcLine, FALSE, 0);
            // Rounded up to whole rows: with L at 98, a paragraph 200 units high takes (200 + 97)
            // / 98 = 3 rows.
            int nLines = (rcLine.bottom + L - 1) / L;
            if (nLines < 1)
                nLines = 1;
            // A paragraph that does not fit the rest of the page starts the next one.
            if (k > 0 && y0 + (k + nLines) * L > nFoot)
            {
                if (!NextPage())
                    return FALSE;
                k = 0;
                y0 = 0;
            }
            // Lines of the paragraph already printed on earlier pages lie above the page.
            int nDone = 0;
            // Splits a paragraph that is longer than a page. With y0 and k at 0, L at 98 and nFoot
            // at 1000 there is room for 10 rows, so 25 rows are printed as 10, 10 and 5. The whole
            // paragraph is drawn each time; on the second page its rectangle starts at -980, which
            // puts the first 10 rows above the paper.
            for (;;)
            {
                const int nTop = y0 + k * L;
                const int nRoom = (nFoot - nTop) / L;
                // With no room for even one row, all the remaining rows are taken at once; a share
                // of 0 would make this loop run for ever.
                const int nHere = nLines - nDone <= nRoom || nRoom < 1 ? nLines - nDone : nRoom;
                CRect rcDraw(0, nTop - nDone * L, W, nTop + nHere * L);
                Gf_DrawWrappedText(m_pDC, NULL, m_pBuffer, &rcDraw, TRUE, 0);
                nDone += nHere;
                k += nHere;
                if (nDone >= nLines)
                    break;
                if (!NextPage())
                    return FALSE;
                k = 0;
                y0 = 0;
            }
        }
        // The last page is still open here. An empty text gives one page with the title and the
        // rule alone.
        return EndCurrentPage();
    }

    ~CNewsPrinter()
    {
        // The fonts are deleted with the printer object: never while selected.
        if (m_pDC != NULL)
            ::SelectObject(m_pDC->GetSafeHdc(), ::GetStockObject(SYSTEM_FONT));
    }

private:
    INewsPrintJob* m_pJob;
    char* m_pBuffer;
    // Set only while a page is open, which tells the destructor whether one of the fonts may still
    // be selected.
    CDC* m_pDC = NULL;
    // A member and not a local of PrintCopy, because NextPage has to select it on each new page.
    CFont m_fontText;

    // A page ended and the next started with the text font.
    BOOL EndCurrentPage()
    {
        ::SelectObject(m_pDC->GetSafeHdc(), ::GetStockObject(SYSTEM_FONT));
        m_pDC = NULL;
        return m_pJob->EndPage() > 0;
    }

    BOOL NextPage()
    {
        if (!EndCurrentPage())
            return FALSE;
        m_pDC = m_pJob->StartPage();
        if (m_pDC == NULL)
            return FALSE;
        // EndCurrentPage put the stock font back, so the text font must be selected again.
        m_pDC->SelectObject(&m_fontText);
        return TRUE;
    }

    // An empty line is printed as one space.
    void CopyIntoBuffer(const CString& str, int nStart, int nLength)
    {
        // The length is limited here too, because the title comes in uncut. A title with a
        // carriage return is printed only up to it.
        const int nTake = Gf_NewsPrintLineLength(LPCTSTR(str) + nStart, nLength, PRINT_BUFFER - 1);
        memcpy(m_pBuffer, LPCTSTR(str) + nStart, nTake);
        m_pBuffer[nTake] = 0;
        if (nTake == 0)
            strcpy(m_pBuffer, " ");
    }
};
} // namespace

// Runs one document around all copies. m_bPrinting, which OnPrint set, is cleared on each way out,
// and the job and the buffer are freed with it. The printer DC stays the caller's to delete.
void CNewsTextDlg::PrintText(HDC hPrinterDC, int nCopies)
{
    char* pBuffer = new (std::nothrow) char[PRINT_BUFFER];
    if (pBuffer == NULL)
    {
        AfxMessageBox(IDS_OUT_OF_MEMORY, MB_ICONEXCLAMATION);
        m_bPrinting = 0;
        return;
    }
    INewsPrintJob* pJob = Gf_MakeNewsPrintJob(hPrinterDC);
    if (pJob->StartDoc(NEWS_DOCUMENT_NAME) <= 0)
    {
        // Read before anything else is called, since a later system call could overwrite the error
        // number.
        const DWORD dwError = ::GetLastError();
        AfxMessageBox(Gf_PrintErrorText(dwError), MB_ICONEXCLAMATION);
        m_bPrinting = 0;
        delete pJob;
        delete[] pBuffer;
        return;
    }
    LOGFONT lfBase;
    memset(&lfBase, 0, sizeof(lfBase));
    CFont* pDialogFont = GetSafeHwnd() != NULL ? GetFont() : NULL;
    // Without a usable dialog font the system's GUI font is the base, so lfBase gets a face name
    // and character set in either case.
    if (pDialogFont == NULL || pDialogFont->GetSafeHandle() == NULL ||
        ::GetObjectA(pDialogFont->GetSafeHandle(), sizeof(lfBase), &lfBase) == 0)
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lfBase), &lfBase);
    CDC dcScreen;
    // A DC from GetDC must be released, not deleted; that is why it is detached from dcScreen
    // again after the copies.
    dcScreen.Attach(::GetDC(NULL));
    BOOL bOk = TRUE;
    for (int i = 0; bOk && i < (nCopies > 0 ? nCopies : 1); i++)
    {
        // A new printer object for each copy: its destructor takes the font out of the DC before
        // the next copy starts or the document ends. Each copy begins on a page of its own.
        CNewsPrinter printer(pJob, pBuffer);
        bOk = printer.PrintCopy(lfBase, &dcScreen, m_strTitle, m_strText);
    }
    ::ReleaseDC(NULL, dcScreen.Detach());
    m_bPrinting = 0;
    // A failed page leaves nothing half printed behind.
    if (bOk)
        pJob->EndDoc();
    else
        pJob->AbortDoc();
    delete pJob;
    delete[] pBuffer;
}

namespace
{
// With PD_USEDEVMODECOPIES the count that comes back is the number of copies the program itself
// still has to print.
const DWORD NEWS_PRINT_FLAGS = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;

// The dialog leaves both memory blocks to the caller. Setting them to NULL prevents a second free.
void FreeDeviceHandles(CPrintDialog& dlg)
{
    if (dlg.m_pd.hDevMode != NULL)
        ::GlobalFree(dlg.m_pd.hDevMode);
    if (dlg.m_pd.hDevNames != NULL)
        ::GlobalFree(dlg.m_pd.hDevNames);
    dlg.m_pd.hDevMode = NULL;
    dlg.m_pd.hDevNames = NULL;
}
} // namespace

void CNewsTextDlg::OnPrint()
{
    CPrintDialog dlg(FALSE, NEWS_PRINT_FLAGS | PD_RETURNDC, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_bPrinting = 1;
    // The count the dialog returned, read before its device mode is freed.
    const int nCopies = dlg.m_pd.nCopies > 0 ? dlg.m_pd.nCopies : 1;
    // CreatePrinterDC works from the device mode and names, so it has to run before
    // FreeDeviceHandles. From here on hDC belongs to this function, which deletes it after
    // printing.
    HDC hDC = dlg.m_pd.hDC != NULL ? dlg.m_pd.hDC : dlg.CreatePrinterDC();
    dlg.m_pd.hDC = NULL;
    FreeDeviceHandles(dlg);
    if (hDC == NULL)
    {
        m_bPrinting = 0;
        return;
    }
    PrintText(hDC, nCopies);
    ::DeleteDC(hDC);
}

// Shows the dialog without asking for a DC and frees what it returned; nothing is printed from
// here.
void CNewsTextDlg::OnPrintDialog()
{
    CPrintDialog dlg(FALSE, NEWS_PRINT_FLAGS, this);
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_pd.hDC != NULL)
        ::DeleteDC(dlg.m_pd.hDC);
    dlg.m_pd.hDC = NULL;
    FreeDeviceHandles(dlg);
}
