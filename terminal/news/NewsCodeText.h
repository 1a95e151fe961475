#pragma once
// The category and item text of the news query builder (code.dat): GBK lines
// ending in CR LF, searched by substring, each header at its first occurrence.
// Every search and every line stays inside the text's length.
#include "FrameworkDefs.h"
#include "String.h"

#include <vector>

// code.dat is read whole up to this size; a larger file is refused.
const int NEWS_CODE_TEXT_MAX = 1048576;

class CNewsCodeText
{
public:
    CNewsCodeText(const char* pText, int nLength) : m_pText(pText), m_nLength(nLength > 0 && pText ? nLength : 0) {}

    // The first occurrence of the text from nFrom on; -1 when none.
    int Find(LPCTSTR lpszText, int nFrom = 0) const;
    // The end of the line holding nPos (its CR or LF, else the text's end).
    int LineEnd(int nPos) const;
    // The start of the line after the one holding nPos (the length at the end).
    int NextLine(int nPos) const;
    CString Line(int nStart) const;
    // The rest of the line after nSkip characters from nPos.
    CString RestOfLine(int nPos, int nSkip) const;
    // 6, 7 when the text holds "7.", 8 when it holds "8.".
    int MaxLevel() const;
    // The lines starting after the header line at nHeader and before nEnd (-1: the end).
    std::vector<CString> LinesBetween(int nHeader, int nEnd) const;
    // A drill-down section: the lines after the header line at nHeader; the
    // first always belongs, then each until an empty line, a line beginning
    // with a blank, or the end.
    std::vector<CString> Section(int nHeader) const;

    // The items of category n (0 to 5), of sub-category n.m; empty when the header is missing.
    std::vector<CString> CategoryItems(int n) const;
    std::vector<CString> SubCategoryItems(int n, int m) const;
    // The header positions: category n ("n."), sub-category n.m ("n.m" from the category on).
    int CategoryHeader(int n) const;
    int SubCategoryHeader(int n, int m) const;
    // The drill-down section header of a level (1-8) for the chosen positions; -1 when none.
    int LevelHeader(int nLevel, int c1, int c5, int c6, int c7) const;

    const char* GetText() const { return m_pText; }
    int GetLength() const { return m_nLength; }

private:
    const char* m_pText;
    int m_nLength;
};

// The code of an item line: its last three characters, or the last two when
// the first of the three is a blank; empty for a line shorter than three.
CString Gf_GetNewsItemCode(LPCTSTR lpszLine);
