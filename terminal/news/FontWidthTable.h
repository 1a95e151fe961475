#pragma once
// The widths of one font's characters (each character's own extent), asked
// of the system once per character and kept, so that a text's extents are
// summed here instead of asked of the device context text by text. On a
// screen DC in MM_TEXT with no extra character spacing or justification the
// sums are the figures GetTextExtentExPoint gives (it does not kern); the
// table proves that for its font when it takes it, and refuses any other DC,
// which then measures itself. The title list keeps one for its title font.
#include "FrameworkDefs.h"

#include <memory>

class CDC;

class CFontWidthTable
{
public:
    CFontWidthTable();
    ~CFontWidthTable();

    // Takes the font selected into pDC, forgetting the widths of another font
    // (fonts are told apart by their whole description, not their handle).
    // FALSE when pDC cannot be measured from the table: a DC that prints, a
    // mapping mode other than MM_TEXT, extra character spacing, or a font
    // whose summed widths differ from the DC's own extents.
    BOOL Prepare(CDC* pDC);
    // The extents of the n GBK bytes at pText as CDC::GetTextExtentExPoint
    // gives them: alpDx[i] the width of the text up to the end of the
    // character that byte i belongs to; *pSize the width and height of the
    // whole. Only after Prepare succeeded on the same DC with the same font;
    // FALSE for a text the table cannot measure (a byte sequence that is not
    // whole GBK characters; what was written then means nothing), which the
    // DC then measures.
    // pDC may be NULL when the font is known to be the table's (HoldsFont):
    // then a character not asked yet makes it FALSE too.
    BOOL GetPartialExtents(CDC* pDC, const char* pText, int n, int* alpDx, SIZE* pSize);
    // TRUE when the table took hFont's description and its proof held: texts
    // in that font can be measured without a DC (as far as their characters
    // were asked already).
    BOOL HoldsFont(HFONT hFont) const;
    // The font's height (its text metrics' tmHeight), once a font was taken.
    int GetFontHeight() const { return m_nFontHeight; }
    // Forgets the font and its widths.
    void Forget();

    // Characters whose widths were asked of the system since the font was taken.
    int GetCharactersAsked() const { return m_nAsked; }

private:
    enum
    {
        BLOCK = 256,
        BLOCKS = 0x10000 / BLOCK
    };
    BOOL TakeFont(CDC* pDC, const LOGFONTW& lf);
    // The width of a UTF-16 unit, asked of the DC the first time.
    BOOL WidthOf(HDC hDC, WCHAR ch, int* pnWidth);

    LOGFONTW m_lf;
    BOOL m_bHasFont;
    BOOL m_bUsable; // the proof held for this font
    int m_nHeight;  // the extents' height for this font
    int m_nFontHeight;
    int m_nAsked;
    std::unique_ptr<int[]> m_blocks[BLOCKS]; // -1: not asked yet
};
