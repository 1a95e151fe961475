#pragma once
// A prefixed, wrapped text drawn or measured in a rectangle: the prefix (a
// title's date and time) on the first line, the text broken between words
// (every Chinese character a word of its own, punctuation kept with the word
// before it) and every further line indented to the start of the text. The
// news title list draws and measures its items with it; the news text window
// prints with it (a CDC that is printing takes the printer's rules).
#include "FrameworkDefs.h"

class CDC;
class CFontWidthTable;

// Draws (bDraw nonzero) or measures the prefix (may be NULL) and the text in
// rect. Measuring puts the height in rect.bottom (measured from 0); drawing
// starts at rect.top and stops before a line would start at or below
// rect.bottom. nGap is the gap above and below each line on the screen.
// rect.left comes back as it was. pWidths (may be NULL) is a width table of
// the DC's font that measures instead of the DC where it can (the breaks are
// the same: its sums are the DC's extents).
void Gf_DrawWrappedText(CDC* pDC, LPCTSTR lpszPrefix, LPCTSTR lpszText, LPRECT pRect, BOOL bDraw, int nGap,
                        CFontWidthTable* pWidths = NULL);

// The measure of Gf_DrawWrappedText on a screen DC in the font of the width
// table (widths.HoldsFont), in rect (0, 0, nWidth, 0), from the table alone:
// no DC is asked. FALSE when the table cannot measure the text (a character it
// was never given, or not whole GBK characters): measure on the DC then.
BOOL Gf_MeasureWrappedText(CFontWidthTable& widths, LPCTSTR lpszPrefix, LPCTSTR lpszText, int nWidth, int nGap,
                           int* pnHeight);

// The bytes of the word that starts at nPos of the n bytes at pText: a run up
// to a blank, a single-byte punctuation character or a GBK double-byte
// character, with that delimiter taken in.
int Gf_NewsWordEnd(const char* pText, int n, int nPos);
