// The display settings in the graph list file (graph.lst and the colour-style
// presets) and the pane's file access of Data\Graph.
#include "GraphPane.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "Graph.h"
#include "StoredObject.h"
#include "UserDir.h"

#include <string.h>
#include <vector>

namespace
{
// Writes and reads the display settings as one fixed byte image and handles the file that holds
// them. Saving goes from SaveDisplaySettings through SerializeToFile and CPaneFileBody to
// SerializeDisplay; loading ends in LoadDisplayImage, which reads everything before it changes the
// pane. Both directions must keep the same field order and widths. Fonts are stored as raw LOGFONT
// structures: the ANSI form has 28 bytes and a face of 32, while the wide form has 92 and would
// stop the build.
static_assert(sizeof(LOGFONT) == 60, "a LOGFONT of the graph list file is 60 bytes");

// As long as one LOGFONT. An image without the mark has its first font here, with the height at
// byte 0 and the weight at byte 16; GDI weights end at 1000, so a usable font does not look like
// the pair 1 and 1001.
const size_t kMarkSize = 60;
const size_t kDisplayFileSize = 825;
// The older layout lacks the 60-byte mark and the last colour of 4 bytes: 825 - 60 - 4 = 761.
const size_t kOldDisplayFileSize = 761;
const int kMarkFirst = 1;
const int kMarkSecond = 1001; // the 32-bit at byte 16 of the mark block
const int kStyleFirstStored = 4;
const int kReservedBytes = 24;

// A little-endian writer and a reader bounded by its image.
class CImageWriter
{
public:
    void Bytes(const void* p, size_t n)
    {
        const BYTE* pb = static_cast<const BYTE*>(p);
        m_data.insert(m_data.end(), pb, pb + n);
    }
    // The argument's type sets the width in the file, so changing a member's type shifts
    // everything after it.
    template <class T> void Value(T value) { Bytes(&value, sizeof(value)); }
    std::vector<BYTE> m_data;
};

class CImageReader
{
public:
    CImageReader(const BYTE* pData, size_t nLength) : m_pData(pData), m_nLength(nLength), m_nPos(0) {}
    void Bytes(void* p, size_t n)
    {
        if (m_nPos + n > m_nLength)
            AfxThrowArchiveException(CArchiveException::endOfFile, NULL);
        memcpy(p, m_pData + m_nPos, n);
        m_nPos += n;
    }
    template <class T> void Value(T& value) { Bytes(&value, sizeof(value)); }
    // bSound: FALSE for a description no font should be made from.
    LOGFONT Font(BOOL& bSound)
    {
        LOGFONT lf;
        Bytes(&lf, sizeof(lf));
        // The 60 bytes are used up even when the font fails the check, so the fields after it are
        // still read from their right places.
        bSound = AfxCheckStoredLogFont(lf);
        return lf;
    }

private:
    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nPos;
};

LOGFONT FontOf(CFont& font)
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    if (font.GetSafeHandle() != NULL)
        font.GetLogFont(&lf);
    // The face is written terminated, with nothing after its end.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    const size_t nFace = strlen(lf.lfFaceName);
    // For "Arial" nFace is 5 and bytes 5 to 31 become 0, so no leftover characters reach the file.
    memset(lf.lfFaceName + nFace, 0, LF_FACESIZE - nFace);
    return lf;
}

// What SerializeToFile writes: the settings while m_bDisplayOnly, else the whole pane.
class CPaneFileBody : public CObject
{
public:
    explicit CPaneFileBody(CGraphPane& pane) : m_pane(pane) {}
    void Serialize(CArchive& ar) override
    {
        // The flag is read when the archive is written, so it must keep its value until the store
        // call has returned.
        if (m_pane.m_bDisplayOnly)
            m_pane.SerializeDisplay(ar);
        else
            m_pane.Serialize(ar);
    }

private:
    CGraphPane& m_pane;
};

// A value outside the range becomes its nearest end: with 20 and 2000, 5 gives 20 and 5000 gives
// 2000.
int Bounded(int nValue, int nLow, int nHigh)
{
    return nValue < nLow ? nLow : (nValue > nHigh ? nHigh : nValue);
}
} // namespace

// Storing builds the image in memory and hands it over in one write. A field added here must be
// added at the same place in LoadDisplayImage, and the size constants must follow.
void CGraphPane::SerializeDisplay(CArchive& ar)
{
    if (ar.IsStoring())
    {
        CImageWriter w;
        BYTE mark[kMarkSize] = {};
        memcpy(mark, &kMarkFirst, 4);
        memcpy(mark + 16, &kMarkSecond, 4);
        w.Bytes(mark, sizeof(mark));
        CFont* fonts[] = {&m_fontLegend, &m_fontTip, &m_fontHeading, &m_fontAxis, &m_fontIndicatorName,
                          &m_fontPriVolTable, &m_fontTimePriVolTable, &m_fontGoodsName};
        for (CFont* pFont : fonts)
            w.Value(FontOf(*pFont));
        w.Value(m_lfQuote);
        w.Value(m_fReservedFloat);
        w.Value(m_nReserved14400[0]);
        w.Value(m_nReserved14400[1]);
        w.Bytes(&m_nStyle[kStyleFirstStored], sizeof(INT32) * (GRAPH_STYLE_COUNT - kStyleFirstStored));
        w.Value(m_nBarCount);
        BYTE reserved[kReservedBytes] = {};
        w.Bytes(reserved, sizeof(reserved));
        w.Value(m_bShowCostDistribution);
        w.Value(m_nCostLevels);
        w.Value(g_byDisplayReserved);
        w.Value(g_bShowChartTip);
        w.Value(m_byOverlayScaleMode);
        w.Value(m_nReserved30);
        w.Value(m_crBackground);
        w.Bytes(m_crIndicatorLines, sizeof(m_crIndicatorLines));
        w.Value(m_crRise);
        w.Value(m_crFall);
        w.Value(m_crEqual);
        w.Bytes(m_crValueAxis, sizeof(m_crValueAxis));
        w.Value(m_crTimeAxis);
        w.Value(m_crCostDistribution);
        w.Value(m_crIndicatorName);
        w.Value(m_crGrid);
        w.Value(m_crGoodsName);
        // Nine flags follow, which the reader takes as flags[0] to flags[8], one byte each.
        w.Value(m_bShowIndicatorName);
        w.Value(m_bShowIndicatorParams);
        w.Value(m_bSolidRiseBars);
        w.Value(m_bSolidFallBars);
        w.Value(m_bShowGoodsName);
        w.Value(m_bShowTimeAxis);
        w.Value(m_bShowValueAxis);
        w.Value(m_bShowVertGrid);
        w.Value(m_bShowHorzGrid);
        w.Value(m_crAnalysisLine);
        w.Value(m_crCursor);
        w.Value(m_crQuoteText);
        w.Value(m_crBorder);
        w.Value(m_crTimeCenterLine);
        ar.Write(w.m_data.data(), (UINT)w.m_data.size());
        return;
    }

    // Read whole, then apply: a short file changes nothing.
    BYTE image[kDisplayFileSize];
    // Read returns what is there, 761 for an older file, which is accepted. A refusal is thrown,
    // so SerializeToFile reports a failed load.
    UINT nRead = ar.Read(image, sizeof(image));
    if (!LoadDisplayImage(image, nRead))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}

// Returns FALSE with the pane untouched for a null or short image. Otherwise it fills v and
// applies it only once the whole image has been read.
BOOL CGraphPane::LoadDisplayImage(const BYTE* pData, size_t nLength)
{
    if (pData == NULL || nLength < kOldDisplayFileSize)
        return FALSE;
    int nFirst = 0, nSecond = 0;
    memcpy(&nFirst, pData, 4);
    memcpy(&nSecond, pData + 16, 4);
    const BOOL bMarked = nFirst == kMarkFirst && nSecond == kMarkSecond;
    // A marked image needs the full length: 800 bytes pass the first test and are refused here.
    if (bMarked && nLength < kDisplayFileSize)
        return FALSE;

    // Not a picture of the file: it also holds the font check results and has padding, so it is
    // filled field by field.
    struct Image
    {
        LOGFONT fonts[8];
        LOGFONT lfQuote;
        BOOL bSoundFonts[8];
        BOOL bSoundQuote;
        float fReserved;
        int nReserved[2];
        INT32 style[GRAPH_STYLE_COUNT - kStyleFirstStored];
        int nBarCount;
        BYTE bShowCost;
        int nCostLevels;
        BYTE byDisplayReserved, bShowChartTip, byOverlayScaleMode;
        int nReserved30;
        COLORREF crBackground, crLines[6], crRise, crFall, crEqual, crAxis[6], crTimeAxis, crCost, crName, crGrid,
            crGoodsName;
        BYTE flags[9];
        COLORREF crAnalysisLine, crCursor, crQuoteText, crBorder, crTimeCenterLine;
    } v;
    try
    {
        CImageReader r(pData, nLength);
        if (bMarked)
        {
            BYTE mark[kMarkSize];
            r.Bytes(mark, sizeof(mark));
        }
        for (int i = 0; i < 8; i++)
            v.fonts[i] = r.Font(v.bSoundFonts[i]);
        v.lfQuote = r.Font(v.bSoundQuote);
        r.Value(v.fReserved);
        r.Value(v.nReserved[0]);
        r.Value(v.nReserved[1]);
        r.Bytes(v.style, sizeof(v.style));
        r.Value(v.nBarCount);
        BYTE reserved[kReservedBytes];
        r.Bytes(reserved, sizeof(reserved));
        r.Value(v.bShowCost);
        r.Value(v.nCostLevels);
        r.Value(v.byDisplayReserved);
        r.Value(v.bShowChartTip);
        r.Value(v.byOverlayScaleMode);
        r.Value(v.nReserved30);
        r.Value(v.crBackground);
        r.Bytes(v.crLines, sizeof(v.crLines));
        r.Value(v.crRise);
        r.Value(v.crFall);
        r.Value(v.crEqual);
        r.Bytes(v.crAxis, sizeof(v.crAxis));
        r.Value(v.crTimeAxis);
        r.Value(v.crCost);
        r.Value(v.crName);
        r.Value(v.crGrid);
        r.Value(v.crGoodsName);
        r.Bytes(v.flags, sizeof(v.flags));
        r.Value(v.crAnalysisLine);
        r.Value(v.crCursor);
        r.Value(v.crQuoteText);
        r.Value(v.crBorder);
        // Without the mark this member of v stays unset, so it is applied below only for a marked
        // image.
        if (bMarked)
            r.Value(v.crTimeCenterLine);
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }

    // Apply.
    CFont* fonts[] = {&m_fontLegend, &m_fontTip, &m_fontHeading, &m_fontAxis, &m_fontIndicatorName,
                      &m_fontPriVolTable, &m_fontTimePriVolTable, &m_fontGoodsName};
    // A font out of all sensible bounds is damage: the pane keeps the font it has.
    for (int i = 0; i < 8; i++)
    {
        if (!v.bSoundFonts[i])
            continue;
        // A CFont owns one GDI handle, so the old font goes before a new one is created in the
        // same object.
        fonts[i]->DeleteObject();
        fonts[i]->CreateFontIndirect(&v.fonts[i]);
    }
    if (v.bSoundQuote)
        m_lfQuote = v.lfQuote;
    m_fReservedFloat = v.fReserved;
    m_nReserved14400[0] = v.nReserved[0];
    m_nReserved14400[1] = v.nReserved[1];
    memcpy(&m_nStyle[kStyleFirstStored], v.style, sizeof(v.style));
    m_nBarCount = Bounded(v.nBarCount, 20, 2000);
    m_bShowCostDistribution = v.bShowCost;
    // Not clamped like the bar count: anything outside 1 to 1000 falls back, so 0 and 1500 both
    // give 70.
    m_nCostLevels = (v.nCostLevels >= 1 && v.nCostLevels <= 1000) ? v.nCostLevels : 70;
    // This and the next are globals, so loading one pane's settings changes them for all panes.
    g_byDisplayReserved = v.byDisplayReserved;
    g_bShowChartTip = v.bShowChartTip;
    m_byOverlayScaleMode = v.byOverlayScaleMode;
    m_nReserved30 = v.nReserved30;
    m_crBackground = v.crBackground;
    memcpy(m_crIndicatorLines, v.crLines, sizeof(m_crIndicatorLines));
    m_crRise = v.crRise;
    m_crFall = v.crFall;
    m_crEqual = v.crEqual;
    memcpy(m_crValueAxis, v.crAxis, sizeof(m_crValueAxis));
    m_crTimeAxis = v.crTimeAxis;
    m_crCostDistribution = v.crCost;
    m_crIndicatorName = v.crName;
    m_crGrid = v.crGrid;
    m_crGoodsName = v.crGoodsName;
    m_bShowIndicatorName = v.flags[0];
    m_bShowIndicatorParams = v.flags[1];
    m_bSolidRiseBars = v.flags[2];
    m_bSolidFallBars = v.flags[3];
    // flags[4] is read but not applied; it keeps flags[5] to flags[8] in their places.
    m_bShowGoodsName = 1; // whatever the file holds
    m_bShowTimeAxis = v.flags[5];
    m_bShowValueAxis = v.flags[6];
    m_bShowVertGrid = v.flags[7];
    m_bShowHorzGrid = v.flags[8];
    m_crAnalysisLine = v.crAnalysisLine;
    m_crCursor = v.crCursor;
    m_crQuoteText = v.crQuoteText;
    m_crBorder = v.crBorder;
    if (bMarked)
        m_crTimeCenterLine = v.crTimeCenterLine;

    // Derived entries are measured, never taken from the file.
    MeasureStyleEntries();
    // No drawing of the mouse is pending after new settings.
    m_bSelectingRange = FALSE;
    m_bMouseCaptured = FALSE;
    m_ptRangeAnchor = m_ptRangeEnd = CPoint(0, 0);
    m_ptBoundaryStart = m_ptLineMoveStart = m_ptPointMoveStart = CPoint(0, 0);
    ApplySettingsToGraphs();
    return TRUE;
}

// Must run after the pane's settings are complete. The owner is set first, as LoadPaneSettings is
// given no pane, and only graph 0 can show the period title.
void CGraphPane::ApplySettingsToGraphs()
{
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)m_arGraphs[i];
        pGraph->SetOwnerPane(this);
        pGraph->LoadPaneSettings();
        pGraph->SetShowPeriodTitle(i == 0 ? m_bShowGoodsName : FALSE);
    }
}

// Loads or stores a file under Data\Graph; bRelayout counts only when loading. Before storing,
// Data and then Data\Graph are created, as CreateDirectory makes one level at a time. Its result
// is not tested, since it also fails for a folder that exists.
BOOL CGraphPane::SerializeToFile(BOOL bLoad, LPCSTR lpszFileName, BOOL bRelayout)
{
    // Without a user directory nothing is read or written.
    if (lpszFileName == NULL || lpszFileName[0] == '\0' || g_szUserDir[0] == '\0')
        return FALSE;
    CString strFolder = Gf_GetUserFilePath("Data\\Graph");
    CString strPath = strFolder + "\\" + lpszFileName;
    if (bLoad)
    {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareExclusive))
            return FALSE;
        BOOL bDone = TRUE;
        try
        {
            // The archive lives inside the try block, so it is gone before file.Close() even when
            // a read throws.
            CArchive ar(&file, CArchive::load, 4096);
            if (m_bDisplayOnly)
                SerializeDisplay(ar);
            else
                Serialize(ar);
            ar.Close();
        }
        catch (CException* e)
        {
            e->Delete();
            bDone = FALSE;
        }
        file.Close();
        if (bDone && bRelayout && ::IsWindow(GetSafeHwnd()))
        {
            CRect rect;
            GetClientRect(&rect);
            LayoutGraphs(&rect, TRUE);
        }
        return bDone;
    }

    ::CreateDirectoryA(Gf_GetUserFilePath("Data"), NULL);
    ::CreateDirectoryA(strFolder, NULL);
    CPaneFileBody body(*this);
    return Gf_StoreObject(body, strPath) == STORE_DONE;
}

BOOL CGraphPane::SaveDisplaySettings()
{
    // SerializeToFile takes its choice from this member. The old value comes back afterwards, or a
    // later save of the whole pane would write the settings alone.
    BYTE bOld = m_bDisplayOnly;
    m_bDisplayOnly = 1;
    BOOL bDone = SerializeToFile(FALSE, GraphDisplayFile::NAME, FALSE);
    m_bDisplayOnly = bOld;
    return bDone;
}
