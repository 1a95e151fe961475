// The faces the programs ask for draw every character of a table right at the
// small sizes they are used at: each character is drawn at its small size and
// at eight times that size; the large drawing, boxed down to the small grid,
// must look like the small one. A defective small glyph (a missing stroke, a
// wrong glyph, an empty cell) fails, whatever font the Wine prefix maps the
// face to.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const int SCALE = 8;
// Blurred correlation of a right small glyph with its boxed-down outline: 0.91
// and more for every character of the table in an outline font; a glyph with a
// lost stroke or radical, or another glyph, stays below (讯 drawn as 讠 0.69,
// 删 as Ⅱ 0.84, a misshapen 量 0.87).
const double LIKENESS = 0.88;

// One character drawn in one face at one pixel height: ink 0..1 per pixel.
struct InkCell
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<double> ink;
    double At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
            return 0.0;
        return ink[(size_t)y * nWidth + x];
    }
    double Total() const
    {
        double f = 0;
        for (double v : ink)
            f += v;
        return f;
    }
};

LOGFONTW MakeFace(const wchar_t* pszFace, LONG lHeight, BYTE byCharSet)
{
    LOGFONTW lf = {};
    lf.lfHeight = lHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = byCharSet;
    lstrcpynW(lf.lfFaceName, pszFace, LF_FACESIZE);
    return lf;
}

// Draws ch black on white into a 32-bit DIB of the cell (width and height of
// the character's extent) and reads the ink back.
InkCell DrawCell(const LOGFONTW& lf, wchar_t ch)
{
    InkCell cell;
    HDC hScreen = ::GetDC(NULL);
    HDC hDC = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(NULL, hScreen);
    HFONT hFont = ::CreateFontIndirectW(&lf);
    HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
    SIZE size = {};
    ::GetTextExtentPoint32W(hDC, &ch, 1, &size);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(hDC, &tm);
    // A margin on each side: overhanging strokes stay in the picture.
    const int nMargin = std::max(2, (int)tm.tmHeight / 4);
    cell.nWidth = size.cx + 2 * nMargin;
    cell.nHeight = std::max<int>(size.cy, tm.tmHeight) + 2 * nMargin;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cell.nWidth;
    bmi.bmiHeader.biHeight = -cell.nHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (hBitmap != NULL && pBits != NULL)
    {
        HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
        RECT rc = {0, 0, cell.nWidth, cell.nHeight};
        ::FillRect(hDC, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextColor(hDC, RGB(0, 0, 0));
        ::SetTextAlign(hDC, TA_TOP | TA_LEFT);
        ::TextOutW(hDC, nMargin, nMargin, &ch, 1);
        ::GdiFlush();
        const DWORD* pPixels = static_cast<const DWORD*>(pBits);
        cell.ink.resize((size_t)cell.nWidth * cell.nHeight);
        for (size_t i = 0; i < cell.ink.size(); i++)
        {
            const DWORD p = pPixels[i];
            const int nSum = (int)(p & 0xFF) + (int)((p >> 8) & 0xFF) + (int)((p >> 16) & 0xFF);
            cell.ink[i] = 1.0 - nSum / (3.0 * 255.0);
        }
        ::SelectObject(hDC, hOldBitmap);
        ::DeleteObject(hBitmap);
    }
    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hFont);
    ::DeleteDC(hDC);
    return cell;
}

// The large cell boxed down by SCALE: each small pixel the mean ink of its block.
InkCell BoxDown(const InkCell& large)
{
    InkCell cell;
    cell.nWidth = (large.nWidth + SCALE - 1) / SCALE;
    cell.nHeight = (large.nHeight + SCALE - 1) / SCALE;
    cell.ink.assign((size_t)cell.nWidth * cell.nHeight, 0.0);
    for (int y = 0; y < large.nHeight; y++)
        for (int x = 0; x < large.nWidth; x++)
            cell.ink[(size_t)(y / SCALE) * cell.nWidth + x / SCALE] += large.At(x, y) / (SCALE * SCALE);
    return cell;
}

// A 3x3 box blur: a stroke a hinter moved by one pixel still overlaps.
InkCell Blur(const InkCell& in)
{
    InkCell out = in;
    for (int y = 0; y < in.nHeight; y++)
        for (int x = 0; x < in.nWidth; x++)
        {
            double f = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    f += in.At(x + dx, y + dy);
            out.ink[(size_t)y * in.nWidth + x] = f / 9.0;
        }
    return out;
}

// Normalised correlation of a and b, b shifted by (dx, dy); 0 when either is blank.
double Correlation(const InkCell& a, const InkCell& b, int dx, int dy)
{
    const int w = std::max(a.nWidth, b.nWidth), h = std::max(a.nHeight, b.nHeight);
    double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
    const double n = (double)w * h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const double va = a.At(x, y), vb = b.At(x - dx, y - dy);
            sa += va;
            sb += vb;
            sab += va * vb;
            saa += va * va;
            sbb += vb * vb;
        }
    const double fCov = sab - sa * sb / n;
    const double fVarA = saa - sa * sa / n, fVarB = sbb - sb * sb / n;
    if (fVarA <= 1e-9 || fVarB <= 1e-9)
        return 0.0;
    return fCov / std::sqrt(fVarA * fVarB);
}

struct Likeness
{
    double fCorrelation; // best over shifts of up to two pixels
    double fInkRatio;    // small ink / expected ink
};

Likeness Compare(const LOGFONTW& lfSmall, wchar_t ch)
{
    LOGFONTW lfLarge = lfSmall;
    lfLarge.lfHeight = lfSmall.lfHeight * SCALE;
    const InkCell small = DrawCell(lfSmall, ch);
    const InkCell expected = BoxDown(DrawCell(lfLarge, ch));
    const InkCell smallBlur = Blur(small), expectedBlur = Blur(expected);
    double fBest = -1.0;
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++)
            fBest = std::max(fBest, Correlation(smallBlur, expectedBlur, dx, dy));
    const double fExpected = expected.Total();
    return {fBest, fExpected > 0 ? small.Total() / fExpected : 0.0};
}

// The characters a broken small strike got wrong, the hyphen, the digits and
// full-width punctuation.
const wchar_t CHARACTERS[] = L"一删量题种讯资标批-0123456789，。：；！？（）、“”《》";

struct UsedFace
{
    std::wstring strWhere;
    LOGFONTW lf;
};

std::string Narrow(const std::wstring& s)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), NULL, 0, NULL, NULL);
    std::string out((size_t)std::max(0, n), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), &out[0], n, NULL, NULL);
    return out;
}

// The faces and default sizes of the quote list, the news titles, the menus,
// message boxes and dialogs.
std::vector<UsedFace> UsedFaces()
{
    std::vector<UsedFace> faces = {
        {L"quote list cells", MakeFace(L"Courier New", -14, DEFAULT_CHARSET)},
        {L"quote list header", MakeFace(L"Times New Roman", 16, DEFAULT_CHARSET)},
        {L"news titles", MakeFace(L"MS Sans Serif", -13, DEFAULT_CHARSET)},
        {L"news header and dialogs", MakeFace(L"宋体", -12, GB2312_CHARSET)},
        {L"dialogs", MakeFace(L"新宋体", -12, GB2312_CHARSET)},
        {L"dialogs", MakeFace(L"SimSun", -12, GB2312_CHARSET)},
        {L"dialogs", MakeFace(L"MS Shell Dlg", -12, DEFAULT_CHARSET)},
        {L"dialogs", MakeFace(L"MS Shell Dlg", -11, DEFAULT_CHARSET)},
        {L"dialogs", MakeFace(L"MS Shell Dlg 2", -11, DEFAULT_CHARSET)},
        {L"charts", MakeFace(L"宋体", -13, GB2312_CHARSET)},
        {L"charts", MakeFace(L"黑体", -12, GB2312_CHARSET)},
    };
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    {
        faces.push_back({L"menus", ncm.lfMenuFont});
        faces.push_back({L"message boxes", ncm.lfMessageFont});
        faces.push_back({L"captions", ncm.lfCaptionFont});
        faces.push_back({L"status bars", ncm.lfStatusFont});
    }
    return faces;
}

TEST(GlyphCheck, EveryCharacterAtTheDefaultSizesLooksLikeItsOutline)
{
    for (const UsedFace& face : UsedFaces())
    {
        for (const wchar_t* p = CHARACTERS; *p != 0; p++)
        {
            const Likeness like = Compare(face.lf, *p);
            SCOPED_TRACE(Narrow(face.strWhere + L": " + face.lf.lfFaceName + L" " + std::to_wstring(face.lf.lfHeight) +
                                L" '" + std::wstring(1, *p) + L"'"));
            EXPECT_GE(like.fCorrelation, LIKENESS);
            EXPECT_GE(like.fInkRatio, 0.5);
            EXPECT_LE(like.fInkRatio, 2.0);
        }
    }
}

// Each face the programs ask for by name is one the prefix knows, under that
// name and with the Chinese character set: a face it does not know would be
// drawn in whatever font stands in for unknown faces.
TEST(GlyphCheck, EveryFaceAskedForIsKnownUnderItsName)
{
    const wchar_t* const FACES[] = {L"宋体",        L"新宋体",         L"SimSun",        L"NSimSun",
                                    L"黑体",        L"MS Shell Dlg",   L"MS Shell Dlg 2", L"MS Sans Serif",
                                    L"Courier New", L"Times New Roman", L"Arial",         L"System"};
    HDC hDC = ::CreateCompatibleDC(NULL);
    ASSERT_NE(hDC, (HDC)NULL);
    for (const wchar_t* pszFace : FACES)
    {
        SCOPED_TRACE(Narrow(pszFace));
        const LOGFONTW lf = MakeFace(pszFace, -12, GB2312_CHARSET);
        HFONT hFont = ::CreateFontIndirectW(&lf);
        HGDIOBJ hOld = ::SelectObject(hDC, hFont);
        wchar_t szFace[LF_FACESIZE] = {};
        ::GetTextFaceW(hDC, LF_FACESIZE, szFace);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(hDC, &tm);
        EXPECT_EQ(std::wstring(pszFace), std::wstring(szFace)) << Narrow(szFace);
        EXPECT_EQ(GB2312_CHARSET, tm.tmCharSet);
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hFont);
    }
    // An unknown face is drawn in another font's name: the check above can fail.
    const LOGFONTW lfUnknown = MakeFace(L"No Such Face 12", -12, GB2312_CHARSET);
    HFONT hFont = ::CreateFontIndirectW(&lfUnknown);
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    wchar_t szFace[LF_FACESIZE] = {};
    ::GetTextFaceW(hDC, LF_FACESIZE, szFace);
    EXPECT_NE(std::wstring(L"No Such Face 12"), std::wstring(szFace));
    ::SelectObject(hDC, hOld);
    ::DeleteObject(hFont);
    ::DeleteDC(hDC);
}

// The check itself tells a wrong glyph from a right one: a character drawn in
// place of another at the same size is not taken for it.
TEST(GlyphCheck, AWrongGlyphIsNotTakenForTheRightOne)
{
    const LOGFONTW lf = MakeFace(L"宋体", -12, GB2312_CHARSET);
    const wchar_t PAIRS[][2] = {{L'删', L'Ⅱ'}, {L'讯', L'讠'}, {L'一', L' '}, {L'-', L' '}};
    for (const auto& pair : PAIRS)
    {
        LOGFONTW lfLarge = lf;
        lfLarge.lfHeight = lf.lfHeight * SCALE;
        const InkCell wrong = Blur(DrawCell(lf, pair[1]));
        const InkCell expected = Blur(BoxDown(DrawCell(lfLarge, pair[0])));
        double fBest = -1.0;
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++)
                fBest = std::max(fBest, Correlation(wrong, expected, dx, dy));
        SCOPED_TRACE(Narrow(std::wstring(1, pair[0]) + L" drawn as '" + std::wstring(1, pair[1]) + L"'"));
        EXPECT_LT(fBest, LIKENESS);
    }
}
} // namespace
