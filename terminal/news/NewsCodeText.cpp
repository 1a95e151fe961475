/*
 * Reads a text of numbered headers and the lines below them, using byte positions in which -1
 * means not found. Find and the line functions do the scanning; the header functions build a
 * header's text and search for it, and the list functions collect the lines that follow until the
 * next header, a break in the section or the end of the text. Gf_GetNewsItemCode then takes the
 * code from the end of one such line.
 */
#include "NewsCodeText.h"

#include <string.h>

int CNewsCodeText::Find(LPCTSTR lpszText, int nFrom) const
{
    const int n = lpszText != NULL ? (int)strlen(lpszText) : 0;
    if (n == 0 || nFrom < 0)
        return -1;
    // m_nLength bounds the search, so no match reaches past it and the text needs no zero at its
    // end.
    for (int i = nFrom; i + n <= m_nLength; i++)
    {
        if (m_pText[i] == lpszText[0] && memcmp(m_pText + i, lpszText, (size_t)n) == 0)
            return i;
    }
    return -1;
}

int CNewsCodeText::LineEnd(int nPos) const
{
    int i = nPos < 0 ? 0 : nPos;
    while (i < m_nLength && m_pText[i] != '\r' && m_pText[i] != '\n')
        i++;
    return i;
}

int CNewsCodeText::NextLine(int nPos) const
{
    // CR LF counts as one break, and so does a lone CR or LF. From a position inside the text the
    // result is greater than nPos, which is what brings the loops over lines to an end.
    int i = LineEnd(nPos);
    if (i < m_nLength && m_pText[i] == '\r')
        i++;
    if (i < m_nLength && m_pText[i] == '\n')
        i++;
    return i;
}

CString CNewsCodeText::Line(int nStart) const
{
    if (nStart < 0 || nStart >= m_nLength)
        return CString();
    return CString(m_pText + nStart, LineEnd(nStart) - nStart);
}

CString CNewsCodeText::RestOfLine(int nPos, int nSkip) const
{
    const int nStart = nPos + nSkip;
    const int nEnd = LineEnd(nPos);
    if (nStart >= nEnd)
        return CString();
    return CString(m_pText + nStart, nEnd - nStart);
}

int CNewsCodeText::MaxLevel() const
{
    if (Find("8.") >= 0)
        return 8;
    if (Find("7.") >= 0)
        return 7;
    // 6 is also the answer for a text with neither header, even an empty one.
    return 6;
}

std::vector<CString> CNewsCodeText::LinesBetween(int nHeader, int nEnd) const
{
    std::vector<CString> lines;
    if (nHeader < 0)
        return lines;
    const int nStop = nEnd < 0 ? m_nLength : nEnd;
    for (int p = NextLine(nHeader); p < m_nLength && p < nStop; p = NextLine(p))
        lines.push_back(Line(p));
    return lines;
}

std::vector<CString> CNewsCodeText::Section(int nHeader) const
{
    std::vector<CString> lines;
    if (nHeader < 0)
        return lines;
    int p = NextLine(nHeader);
    if (p >= m_nLength)
        return lines;
    // The line after the header is taken whatever it begins with; only from the second on does an
    // empty line or a leading blank end the section.
    lines.push_back(Line(p));
    for (p = NextLine(p); p < m_nLength; p = NextLine(p))
    {
        const char c = m_pText[p];
        if (c == '\r' || c == '\n' || c == ' ')
            break;
        lines.push_back(Line(p));
    }
    return lines;
}

int CNewsCodeText::CategoryHeader(int n) const
{
    CString strHeader;
    strHeader.Format("%d.", n);
    return Find(strHeader);
}

int CNewsCodeText::SubCategoryHeader(int n, int m) const
{
    const int nCategory = CategoryHeader(n);
    if (nCategory < 0)
        return -1;
    CString strHeader;
    strHeader.Format("%d.%d", n, m);
    return Find(strHeader, nCategory);
}

std::vector<CString> CNewsCodeText::CategoryItems(int n) const
{
    const int nHeader = CategoryHeader(n);
    if (nHeader < 0)
        return std::vector<CString>();
    CString strNext;
    strNext.Format("%d.", n + 1);
    // Lines that begin before the next category's header.
    const int nNext = Find(strNext);
    std::vector<CString> lines;
    for (int p = NextLine(nHeader); p < m_nLength && (nNext < 0 || p < nNext); p = NextLine(p))
        lines.push_back(Line(p));
    return lines;
}

std::vector<CString> CNewsCodeText::SubCategoryItems(int n, int m) const
{
    const int nHeader = SubCategoryHeader(n, m);
    if (nHeader < 0)
        return std::vector<CString>();
    CString strNext;
    strNext.Format("%d.%d", n, m + 1);
    // For 5.3 the end is the next 5.4, failing that the next "6.", and without either LinesBetween
    // runs to the end of the text. The + 1 starts the search behind the header's first byte.
    int nEnd = Find(strNext, nHeader + 1);
    if (nEnd < 0)
    {
        strNext.Format("%d.", n + 1);
        nEnd = Find(strNext, nHeader + 1);
    }
    return LinesBetween(nHeader, nEnd);
}

int CNewsCodeText::LevelHeader(int nLevel, int c1, int c5, int c6, int c7) const
{
    CString str;
    // The line break in the searched texts keeps 5.1 from matching the beginning of 5.12.
    switch (nLevel)
    {
    case 1:
        return m_nLength > 0 ? 0 : -1;
    case 2:
    case 3:
    case 4:
        str.Format("%d.\r\n", nLevel);
        return Find(str);
    case 5:
        str.Format("5.%d\r\n", c1);
        return Find(str);
    case 6:
    {
        str.Format("6.%d.%d\r\n", c1, c5);
        int p = Find(str);
        if (p < 0)
        {
            str.Format("6.%d\r\n", c1);
            p = Find(str);
        }
        return p;
    }
    case 7:
    {
        CString a, b, c;
        a.Format("7.%d.%d.%d\r\n", c1, c5, c6);
        b.Format("7.%d.%d\r\n", c1, c5);
        c.Format("7.%d\r\n", c1);
        for (const CString* s : {&a, &b, &c})
        {
            const int p = Find(*s);
            if (p >= 0)
                return p;
        }
        return -1;
    }
    case 8:
    {
        CString a, b, c, d;
        a.Format("8.%d.%d.%d.%d\r\n", c1, c5, c6, c7);
        b.Format("8.%d.%d.%d\r\n", c1, c5, c6);
        c.Format("8.%d.%d\r\n", c1, c5);
        d.Format("8.%d\r\n", c1);
        for (const CString* s : {&a, &b, &c, &d})
        {
            const int p = Find(*s);
            if (p >= 0)
                return p;
        }
        return -1;
    }
    default:
        return -1;
    }
}

CString Gf_GetNewsItemCode(LPCTSTR lpszLine)
{
    const int n = lpszLine != NULL ? (int)strlen(lpszLine) : 0;
    if (n < 3)
        return CString();
    // A two-character code is known by the blank before it: a line ending in " 12" gives 12, one
    // ending in "123" gives 123. The line must come without its line break, as Line returns it.
    const char* p = lpszLine + n - 3;
    if (p[0] == ' ')
        return CString(p + 1, 2);
    return CString(p, 3);
}
