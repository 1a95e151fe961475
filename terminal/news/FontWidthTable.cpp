#include "FontWidthTable.h"

#include "Dc.h"
#include "TextConvert.h"

#include <string.h>

#include <vector>

namespace
{
// The proof of a font: Latin letters and figures, ASCII punctuation and
// blanks, Chinese characters, full-width punctuation and letters.
const WCHAR PROOF_TEXT[] = L"Wg09 ,.:;!?()[]-%/ 沪深两市成交金额，。：；（）“”《》、？！ＡＢ１２３　";

// The font selected into a DC, described in full.
BOOL SelectedFont(HDC hDC, LOGFONTW* pLogFont)
{
    HGDIOBJ hFont = ::GetCurrentObject(hDC, OBJ_FONT);
    return hFont != NULL && ::GetObjectW(hFont, sizeof(LOGFONTW), pLogFont) == (int)sizeof(LOGFONTW);
}

// The code page's lead bytes, asked of the system once.
struct LeadBytes
{
    bool lead[256];
    LeadBytes()
    {
        for (int i = 0; i < 256; i++)
            lead[i] = ::IsDBCSLeadByteEx(CP_GBK, (BYTE)i) != FALSE;
    }
};

bool IsLeadByte(char ch)
{
    static const LeadBytes s_lead;
    return s_lead.lead[(BYTE)ch];
}

bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    // The face name compared up to its end: what follows may be anything.
    return memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) == 0 && ::lstrcmpW(a.lfFaceName, b.lfFaceName) == 0;
}
} // namespace

CFontWidthTable::CFontWidthTable() : m_bHasFont(FALSE), m_bUsable(FALSE), m_nHeight(0), m_nFontHeight(0), m_nAsked(0)
{
    memset(&m_lf, 0, sizeof(m_lf));
}

CFontWidthTable::~CFontWidthTable() {}

void CFontWidthTable::Forget()
{
    for (std::unique_ptr<int[]>& block : m_blocks)
        block.reset();
    memset(&m_lf, 0, sizeof(m_lf));
    m_bHasFont = FALSE;
    m_bUsable = FALSE;
    m_nHeight = 0;
    m_nFontHeight = 0;
    m_nAsked = 0;
}

BOOL CFontWidthTable::HoldsFont(HFONT hFont) const
{
    LOGFONTW lf;
    return m_bUsable && hFont != NULL && ::GetObjectW(hFont, sizeof(lf), &lf) == (int)sizeof(lf) && SameFont(lf, m_lf);
}

BOOL CFontWidthTable::Prepare(CDC* pDC)
{
    if (pDC == NULL || pDC->IsPrinting())
        return FALSE;
    HDC hDC = pDC->m_hAttribDC;
    if (hDC == NULL || ::GetMapMode(hDC) != MM_TEXT || ::GetTextCharacterExtra(hDC) != 0)
        return FALSE;
    LOGFONTW lf;
    if (!SelectedFont(hDC, &lf))
        return FALSE;
    if (!m_bHasFont || !SameFont(lf, m_lf))
        return TakeFont(pDC, lf);
    return m_bUsable;
}

BOOL CFontWidthTable::TakeFont(CDC* pDC, const LOGFONTW& lf)
{
    Forget();
    m_lf = lf;
    m_bHasFont = TRUE;
    // Sums of the table against the DC's own partial extents of the proof text.
    HDC hDC = pDC->m_hAttribDC;
    const int nProof = (int)(sizeof(PROOF_TEXT) / sizeof(PROOF_TEXT[0])) - 1;
    std::vector<INT> extents(nProof, 0);
    SIZE size = {0, 0};
    if (!::GetTextExtentExPointW(hDC, PROOF_TEXT, nProof, 0, NULL, extents.data(), &size))
        return FALSE;
    int nSum = 0;
    for (int i = 0; i < nProof; i++)
    {
        int nWidth = 0;
        if (!WidthOf(hDC, PROOF_TEXT[i], &nWidth))
            return FALSE;
        nSum += nWidth;
        if (nSum != extents[i])
            return FALSE;
    }
    if (nSum != size.cx || size.cy <= 0)
        return FALSE;
    TEXTMETRICW tm;
    if (!::GetTextMetricsW(hDC, &tm))
        return FALSE;
    m_nHeight = size.cy;
    m_nFontHeight = tm.tmHeight;
    m_bUsable = TRUE;
    return TRUE;
}

BOOL CFontWidthTable::WidthOf(HDC hDC, WCHAR ch, int* pnWidth)
{
    std::unique_ptr<int[]>& block = m_blocks[ch / BLOCK];
    if (hDC == NULL && (!block || block[ch % BLOCK] < 0))
        return FALSE;
    if (!block)
    {
        block.reset(new int[BLOCK]);
        for (int i = 0; i < BLOCK; i++)
            block[i] = -1;
    }
    int& nWidth = block[ch % BLOCK];
    if (nWidth < 0)
    {
        // The extent of the character alone rather than its advance width from
        // the font: a character the font lacks is measured in the font the
        // system takes for it, as in a text.
        SIZE size = {0, 0};
        if (!::GetTextExtentPoint32W(hDC, &ch, 1, &size) || size.cx < 0)
            return FALSE;
        nWidth = size.cx;
        m_nAsked++;
    }
    *pnWidth = nWidth;
    return TRUE;
}

BOOL CFontWidthTable::GetPartialExtents(CDC* pDC, const char* pText, int n, int* alpDx, SIZE* pSize)
{
    if (!m_bUsable || n < 0 || (n > 0 && pText == NULL))
        return FALSE;
    HDC hDC = pDC != NULL ? pDC->m_hAttribDC : NULL;
    // The wide text at once; measured here only when every GBK character
    // became one wide character (a broken sequence goes to the DC).
    std::vector<WCHAR> wide(n > 0 ? n : 1);
    const int nWide = n > 0 ? ::MultiByteToWideChar(CP_GBK, 0, pText, n, wide.data(), n) : 0;
    if (n > 0 && nWide <= 0)
        return FALSE;
    int nCharacters = 0;
    for (int i = 0; i < n; nCharacters++)
        i += (i + 1 < n && IsLeadByte(pText[i])) ? 2 : 1;
    if (nCharacters != nWide)
        return FALSE;
    int nByte = 0;
    int nSum = 0;
    for (int w = 0; w < nWide; w++)
    {
        const WCHAR ch = wide[w];
        if (ch >= 0xD800 && ch <= 0xDFFF)
            return FALSE;
        int nWidth = 0;
        if (!WidthOf(hDC, ch, &nWidth))
            return FALSE;
        nSum += nWidth;
        const int nChar = (nByte + 1 < n && IsLeadByte(pText[nByte])) ? 2 : 1;
        if (alpDx != NULL)
            for (int k = 0; k < nChar; k++)
                alpDx[nByte + k] = nSum;
        nByte += nChar;
    }
    if (pSize != NULL)
    {
        pSize->cx = nSum;
        pSize->cy = m_nHeight;
    }
    return TRUE;
}
