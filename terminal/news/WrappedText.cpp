#include "WrappedText.h"

#include "FontWidthTable.h"

#include "Dc.h"
#include "String.h"

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

int Gf_NewsWordEnd(const char* pText, int n, int nPos)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(pText);
    for (int q = nPos; q < n; q++)
    {
        const BYTE by = pb[q];
        if (by == ' ' || (by < 0x80 && ispunct(by)))
            return q + 1;
        if (AfxIsGbkLeadByte(by) && q + 1 < n && AfxIsGbkTrailByte(pb[q + 1]))
            return q + 2;
    }
    return n;
}

namespace
{
// Widths of byte runs of one text. On the screen the partial extents of the
// prefix and text together (from the font's width table when one is given and
// takes the DC, else one call on the DC) give every run's width as a
// difference of two of them: the same figure as measuring the run itself,
// without a call per word. A printer measures every run with tabs expanded.
class CRunMeasure
{
public:
    CRunMeasure(CDC* pDC, LPCTSTR lpszPrefix, LPCTSTR lpszText, int* pnTabStop, CFontWidthTable* pWidths)
        : m_pDC(pDC), m_pnTabStop(pnTabStop), m_bPrinter(pDC->IsPrinting()), m_nHeight(0), m_bMeasured(TRUE)
    {
        Join(lpszPrefix, lpszText);
        if (!m_bPrinter)
        {
            m_extents.assign(m_strAll.size() + 1, 0);
            SIZE size = {0, 0};
            const int nAll = (int)m_strAll.size();
            if (pWidths == NULL || !pWidths->Prepare(m_pDC) ||
                !pWidths->GetPartialExtents(m_pDC, m_strAll.data(), nAll, m_extents.data() + 1, &size))
                m_pDC->GetTextExtentExPoint(m_strAll.data(), nAll, 0, NULL, m_extents.data() + 1, &size);
            m_nHeight = size.cy;
        }
    }

    // Screen rules from the table alone, no DC: Measured() is FALSE when the
    // table cannot give the extents (a character it was never given).
    CRunMeasure(CFontWidthTable& widths, LPCTSTR lpszPrefix, LPCTSTR lpszText)
        : m_pDC(NULL), m_pnTabStop(NULL), m_bPrinter(FALSE), m_nHeight(0)
    {
        Join(lpszPrefix, lpszText);
        m_extents.assign(m_strAll.size() + 1, 0);
        SIZE size = {0, 0};
        m_bMeasured =
            widths.GetPartialExtents(NULL, m_strAll.data(), (int)m_strAll.size(), m_extents.data() + 1, &size);
        m_nHeight = size.cy;
    }

    BOOL Measured() const { return m_bMeasured; }
    const char* Text() const { return m_strAll.data() + m_nPrefix; }
    int TextLength() const { return (int)m_strAll.size() - m_nPrefix; }
    int PrefixWidth() { return Width(-m_nPrefix, 0); }
    // Width of the text's bytes nStart to nEnd (negative offsets: the prefix).
    int Width(int nStart, int nEnd)
    {
        if (nEnd <= nStart)
            return 0;
        if (m_bPrinter)
            return m_pDC->GetTabbedTextExtent(m_strAll.data() + m_nPrefix + nStart, nEnd - nStart, 1, m_pnTabStop).cx;
        return m_extents[m_nPrefix + nEnd] - m_extents[m_nPrefix + nStart];
    }
    // Height of the line of those bytes (0 for no bytes).
    int Height(int nStart, int nEnd)
    {
        if (nEnd <= nStart)
            return 0;
        if (m_bPrinter)
            return m_pDC->GetTabbedTextExtent(m_strAll.data() + m_nPrefix + nStart, nEnd - nStart, 1, m_pnTabStop).cy;
        return m_nHeight;
    }

private:
    void Join(LPCTSTR lpszPrefix, LPCTSTR lpszText)
    {
        m_nPrefix = lpszPrefix != NULL ? (int)strlen(lpszPrefix) : 0;
        m_strAll.assign(lpszPrefix != NULL ? lpszPrefix : "", m_nPrefix);
        m_strAll.append(lpszText);
    }

    CDC* m_pDC;
    int* m_pnTabStop;
    BOOL m_bPrinter;
    int m_nPrefix;
    int m_nHeight;
    BOOL m_bMeasured;
    std::string m_strAll;
    std::vector<int> m_extents; // m_extents[i]: width of the first i bytes
};
}

namespace
{
// The lines of the measured text in nWidth: onLine(start, end) for each (its
// bytes without the blanks at its end), until it returns false.
template <class OnLine>
void WalkLines(CRunMeasure& measure, int nWidth, OnLine onLine)
{
    const char* pText = measure.Text();
    const int n = measure.TextLength();
    int nPos = 0;
    for (;;)
    {
        while (nPos < n && pText[nPos] == ' ')
            nPos++;
        if (nPos >= n)
            break;
        const int nStart = nPos;
        int nLineEnd = nStart;
        int nFirstWordEnd = -1;
        int p = nStart;
        while (p < n)
        {
            const int nWordEnd = Gf_NewsWordEnd(pText, n, p);
            if (nFirstWordEnd < 0)
                nFirstWordEnd = nWordEnd;
            if (measure.Width(nStart, nWordEnd) >= nWidth)
                break;
            nLineEnd = p = nWordEnd;
        }
        // A single word wider than the line makes a line of its own.
        if (nLineEnd == nStart)
            nLineEnd = nFirstWordEnd;
        int nEnd = nLineEnd;
        while (nEnd > nStart && pText[nEnd - 1] == ' ')
            nEnd--;
        nPos = nLineEnd;
        if (!onLine(nStart, nEnd) || nPos >= n)
            break;
    }
}
} // namespace

BOOL Gf_MeasureWrappedText(CFontWidthTable& widths, LPCTSTR lpszPrefix, LPCTSTR lpszText, int nWidth, int nGap,
                           int* pnHeight)
{
    if (lpszText == NULL || lpszText[0] == '\0')
    {
        *pnHeight = 0;
        return TRUE;
    }
    CRunMeasure measure(widths, lpszPrefix, lpszText);
    if (!measure.Measured())
        return FALSE;
    const int nStep = widths.GetFontHeight() + 2 * nGap;
    const int nTextWidth = nWidth - measure.PrefixWidth();
    int y = 0;
    WalkLines(measure, nTextWidth,
              [&](int nStart, int nEnd)
              {
                  if (measure.Height(nStart, nEnd) != 0)
                      y += nStep;
                  return true;
              });
    *pnHeight = y;
    return TRUE;
}

void Gf_DrawWrappedText(CDC* pDC, LPCTSTR lpszPrefix, LPCTSTR lpszText, LPRECT pRect, BOOL bDraw, int nGap,
                        CFontWidthTable* pWidths)
{
    const int nLeft = pRect->left;
    if (lpszText == NULL || lpszText[0] == '\0')
    {
        pRect->bottom = 0;
        return;
    }
    int y = bDraw ? pRect->top : 0;
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof(tm));
    pDC->GetTextMetrics(&tm);
    const BOOL bPrinter = pDC->IsPrinting();
    const int nLineGap = bPrinter ? (tm.tmExternalLeading > 4 ? tm.tmExternalLeading : 4) : nGap;
    const int nStep = tm.tmHeight + 2 * nLineGap;
    pDC->SetTextJustification(0, 0);
    // Tabs are expanded on a printer only.
    int nTabStop = 0;
    if (bPrinter)
    {
        nTabStop = pDC->GetTextExtent("\t", 1).cx / 2;
        // A font without a tab glyph would give tab stops of width 0, which
        // expand to nothing: take half the usual eight average characters then.
        if (nTabStop <= 0)
            nTabStop = tm.tmAveCharWidth * 4;
    }

    CRunMeasure measure(pDC, lpszPrefix, lpszText, &nTabStop, pWidths);
    const int nPrefixWidth = measure.PrefixWidth();
    if (bDraw && lpszPrefix != NULL && lpszPrefix[0] != '\0')
    {
        if (bPrinter)
            pDC->TabbedTextOut(pRect->left, y, lpszPrefix, (int)strlen(lpszPrefix), 1, &nTabStop, nLeft);
        else
            pDC->TextOut(pRect->left, y + nLineGap, lpszPrefix, (int)strlen(lpszPrefix));
    }
    // Every line starts after the prefix (a hanging indent).
    pRect->left += nPrefixWidth;
    const int nWidth = pRect->right - pRect->left;

    const char* pText = measure.Text();
    // Nothing here justifies: the reset above holds for every word.
    WalkLines(measure, nWidth,
              [&](int nStart, int nEnd)
              {
                  const int nHeight = measure.Height(nStart, nEnd);
                  if (bDraw)
                  {
                      if (bPrinter)
                          pDC->TabbedTextOut(pRect->left, y, pText + nStart, nEnd - nStart, 1, &nTabStop, nLeft);
                      else
                          pDC->TextOut(pRect->left, y + nLineGap, pText + nStart, nEnd - nStart);
                  }
                  if (bPrinter || nHeight != 0)
                      y += nStep;
                  return !(bDraw && y >= pRect->bottom);
              });
    if (!bDraw)
        pRect->bottom = y;
    pRect->left = nLeft;
}
