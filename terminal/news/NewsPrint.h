#pragma once
// The document and page calls of a news text's print job, in one small place:
// the printer DC for real; tests put a recorder in (each page into an
// enhanced metafile, any chosen call failing).
#include "FrameworkDefs.h"
#include "String.h"

class CDC;

class INewsPrintJob
{
public:
    virtual ~INewsPrintJob() {}
    // The DC that measures (the printer's attributes); valid for the job's life.
    virtual CDC* GetMeasureDC() = 0;
    // > 0 on success; on failure the system's last error says why.
    virtual int StartDoc(LPCTSTR lpszDocName) = 0;
    // The DC of the new page; NULL when the page could not be started.
    virtual CDC* StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
};

// Makes the job of a printer DC (the job does not own the DC).
typedef INewsPrintJob* (*PFN_NEWS_PRINT_JOB)(HDC hPrinterDC);
// Installs a maker (NULL: the printer DC's own calls); the previous one comes back.
PFN_NEWS_PRINT_JOB Gf_SetNewsPrintJobMaker(PFN_NEWS_PRINT_JOB pfnMaker);
INewsPrintJob* Gf_MakeNewsPrintJob(HDC hPrinterDC);

// The message for a failed document start: the system's text for the error,
// else the network message library's, else ours with the number.
CString Gf_PrintErrorText(DWORD dwError);

// The length of the next line of the text at p (n bytes left): up to the next
// carriage return, at most nMax bytes, never in the middle of a character.
int Gf_NewsPrintLineLength(const char* p, int n, int nMax);
// The position after the line breaks that end a line: every carriage return, then one line feed.
int Gf_SkipNewsLineBreak(const char* p, int n, int nPos);
