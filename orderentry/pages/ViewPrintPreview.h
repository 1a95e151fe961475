#pragma once
// CViewPrintPreview: a view that prints, or shows in the print preview, one
// plain text laid out on pages, with a small line-start markup:
//   <Font Name=face> <Font Size=points> </Font Name> </Font Size> <Center> </Center>
// The view draws nothing in its own window. The caller sets the text, the
// font and the margins (millimetres), then calls PrintDirect or
// FilePrintPreview; ClosePreview gives the main window back and destroys
// the view's frame.
//
// Layout: a line ends at CR LF, CR, LF, before a form feed or at the end;
// a line as wide as the page is wrapped after its last space, or else
// before its last character (GBK characters stay whole). A page ends when
// the next line would pass the bottom margin, or at a form feed.
//
// CountPages remembers where each page starts (text position and markup
// state), so a page prints without reading the pages before it.
#include "FrameWnd.h"
#include "GdiObject.h"
#include "String.h"
#include "View.h"

#include <vector>

class CPrintInfo;

class CViewPrintPreview : public CView
{
    DECLARE_DYNCREATE(CViewPrintPreview)

public:
    CViewPrintPreview();
    virtual ~CViewPrintPreview();

    CFont m_font;
    int m_nCharWidth;
    int m_nLineHeight;
    BOOL m_bCenter;
    // Millimetres, as the caller sets them (never converted in place).
    int m_nTopMargin;
    int m_nBottomMargin;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nFontSize;
    CString m_strFontName;
    CWnd* m_pOldMainWnd;
    CString m_strText;

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // The end of a preview (its close or print button): gives the main window back.
    virtual void OnEndPrintPreview(CPrintInfo* pInfo);
    // The print preview of this view; FALSE when it could not start (the
    // framework said "命令失败。"), and then the main window is given back.
    virtual BOOL FilePrintPreview();

    // Prints the whole text after the print dialog. The number of pages
    // printed, 0 when cancelled, -1 when the job was aborted.
    int PrintDirect();
    void ClosePreview();

    // Pages of the text on pDC within rectDraw (the margins in device units
    // as OnBeginPrinting sets them); the markup state starts afresh.
    int CountPages(const CString& strText, const CRect& rectDraw, CDC* pDC);
    // The next line from nPos (moved past it), at most nWidth wide; a page
    // break is the line "\f". Applies the markup at the line's start.
    CString GetNextLine(const CString& strText, int& nPos, int nWidth, CDC* pDC);

    // Device margins of the current job (left, top, right, bottom).
    const CRect& GetDeviceMargins() const { return m_rectMargins; }
    // Starts a pass over the text: the markup state from the members, the
    // print font selected into pDC (the caller saves and restores the DC).
    void BeginPass(CDC* pDC);

protected:
    // The markup state of the line reader.
    CString m_strFaceNow;
    int m_nSizeNow;
    CRect m_rectMargins;
    // Where each page starts, from CountPages.
    struct PageStart
    {
        int nPos;
        CString strFace;
        int nSize;
        BOOL bCenter;
    };
    std::vector<PageStart> m_pageStarts;
    int m_nCountedWidth; // the text width the starts were counted for
    int m_nCountedLength;
    // The next '>' found from a position, so an unclosed "<" costs one search.
    int m_nGreaterFrom;
    int m_nGreaterAt;
    const char* m_pGreaterText;
    int m_nGreaterLength;

    void SelectPrintFont(CDC* pDC);
    BOOL ApplyMarkup(const CString& strText, int& nPos, CDC* pDC);
    int FindGreater(const CString& strText, int nFrom);

    DECLARE_MESSAGE_MAP()
};

// The frame of a print or preview: closing it (close box, Alt+F4) ends the
// print job's view through ClosePreview, never the program.
class CPrintPreviewFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CPrintPreviewFrame)

public:
    CPrintPreviewFrame();

protected:
    afx_msg void OnClose();
    afx_msg void OnFileClose();
    DECLARE_MESSAGE_MAP()
};

// The GBK length of the character at p (1 or 2), within nLeft bytes.
int Gf_GbkCharLength(const char* p, int nLeft);
