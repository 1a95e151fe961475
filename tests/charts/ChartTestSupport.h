#pragma once
// What the chart tests share: a test graph over fixture records (its own
// window of bars in place of the history cache, its range from highs and
// lows, a body that draws the closes or throws), a frame with a chart pane
// window of a known client size, and drawing through the pane's mapping into
// the drawing recorder.
#include "DrawingRecorder.h"
#include "GdiTestSupport.h"
#include "Graph.h"
#include "GraphPane.h"
#include "LanguageScope.h"
#include "LiveBlocks.h"
#include "MessagePump.h"
#include "Page.h"
#include "PeriodRecord.h"

#include "Exception.h"
#include "FrameWnd.h"
#include "MemFile.h"
#include "ModalAnswerer.h"
#include "WinApp.h"

class CChartTip;

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace charttest
{
// Bars of one goods, oldest first: close c, high c + 1, low c - 1 in whole
// price units (decimals 0), a day apart from nFirstTime.
inline std::vector<CPeriodRecord> MakeBars(int nCount, INT32 nFirstTime = 1704067200 - 8 * 3600,
                                           int nStep = 86400, int nBase = 100)
{
    std::vector<CPeriodRecord> bars(nCount);
    for (int i = 0; i < nCount; i++)
    {
        bars[i].m_time = nFirstTime + i * nStep;
        bars[i].m_nClose = nBase + i % 10;
        bars[i].m_nOpen = bars[i].m_nClose;
        bars[i].m_nHigh = bars[i].m_nClose + 1;
        bars[i].m_nLow = bars[i].m_nClose - 1;
        bars[i].m_nVolume = 1000 + i;
    }
    return bars;
}

class CTestGraph : public CGraph
{
    DECLARE_SERIAL(CTestGraph)
public:
    CTestGraph() {}
    CTestGraph(const CRect& rect, CGraphPane* pPane, WORD wType = GRAPH_KLINE) : CGraph(rect, pPane)
    {
        m_wGraphType = wType;
    }

    const std::vector<CPeriodRecord>* m_pBars = nullptr;
    int m_nDeliverAtMost = -1; // the cache delivers at most this many
    CString m_strName;
    CString m_strValueText;
    int m_nThrow = 0; // 1 a framework exception, 2 a C++ exception
    int m_nBodyDraws = 0;
    // A fixed range instead of the bars' (max below min: none).
    float m_fFixedMax = 0.0f, m_fFixedMin = 1.0f;

    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        if (m_pBars == nullptr || m_pBars->empty())
        {
            *pwCount = 0;
            return nullptr;
        }
        int n = (int)m_pBars->size();
        if (*pnLast > -1)
            *pnLast = -1;
        int nLastIndex = n + *pnLast;
        if (nLastIndex < 0)
        {
            *pwCount = 0;
            return nullptr;
        }
        int nCount = *pwCount;
        if (nCount > nLastIndex + 1)
            nCount = nLastIndex + 1;
        if (m_nDeliverAtMost >= 0 && nCount > m_nDeliverAtMost)
            nCount = m_nDeliverAtMost;
        *pwCount = (WORD)nCount;
        return nCount > 0 ? (void*)&(*m_pBars)[nLastIndex - nCount + 1] : nullptr;
    }
    void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override
    {
        if (m_fFixedMax >= m_fFixedMin)
        {
            *pfMax = m_fFixedMax > *pfMax ? m_fFixedMax : *pfMax;
            *pfMin = m_fFixedMin < *pfMin ? m_fFixedMin : *pfMin;
            return;
        }
        const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
        float fScale = (float)Gf_PowerOfTen(m_wDecimals);
        for (int i = 0; i < wCount; i++)
        {
            if (p[i].m_byInvalid)
                continue;
            if (p[i].m_nHigh / fScale > *pfMax)
                *pfMax = p[i].m_nHigh / fScale;
            if (p[i].m_nLow / fScale < *pfMin)
                *pfMin = p[i].m_nLow / fScale;
        }
        if (wCount > 0)
            m_fBaseValue = p[0].m_nOpen / fScale;
    }
    CString GetGraphName() override { return m_strName; }
    void GetValueText(CTime* pTime, CString* pText) override { *pText = m_strValueText; }
    // The newest record that the real-time hooks take: its high and low.
    BOOL m_bHasNewest = FALSE;
    float m_fNewestHigh = 0.0f, m_fNewestLow = 0.0f;
    std::vector<std::pair<float, int>> m_drawnRecords; // x and flag of each DrawRecord
    void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId) override
    {
        if (!m_bHasNewest)
            return nullptr;
        if (m_fNewestHigh > *pfMax)
            *pfMax = m_fNewestHigh;
        if (m_fNewestLow < *pfMin)
            *pfMin = m_fNewestLow;
        return &m_fNewestHigh;
    }
    void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override { m_drawnRecords.push_back({x, nFlag}); }
    void DrawPureGraph(CRect* pRect, CDC* pDC) override
    {
        m_nBodyDraws++;
        if (m_nThrow == 1)
            AfxThrowMemoryException();
        if (m_nThrow == 2)
            throw std::runtime_error("body");
    }
};

// A pane that takes its paint requests without painting: what the graphs draw
// incrementally stays on the screen to be read back.
class CUnpaintedPane : public CGraphPane
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            ::ValidateRect(m_hWnd, NULL);
            return 0;
        }
        return CGraphPane::WindowProc(message, wParam, lParam);
    }
};

// A serial class outside the graph family.
class CForeignObject : public CObject
{
    DECLARE_SERIAL(CForeignObject)
public:
    void Serialize(CArchive& ar) override {}
};

// A frame with a chart pane window of a known client size (language library
// for the pane's template, boxes answered by the recorder).
class ChartFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CWinApp* m_pApp = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    CGraphPane* m_pPane = nullptr;
    std::vector<CPeriodRecord> m_bars;
    static constexpr int kClientWidth = 600;
    static constexpr int kClientHeight = 400;

    void SetUp() override
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_pApp = new CWinApp("图表测试");
        m_language.reset(new testsupport::LanguageScope("QuovexChinese.dll"));
        ASSERT_TRUE(m_language->Loaded());
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(NULL, "图表测试", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
        m_pPane = NewPane();
        // A pane with a goods needs no user group; its default graphs are dropped.
        m_pPane->m_wGoodsId = 7;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, kClientWidth, kClientHeight),
                                    m_pFrame, 4000, NULL));
        CRect rect;
        m_pPane->GetClientRect(&rect);
        ASSERT_EQ(rect.Width(), kClientWidth);
        ASSERT_EQ(rect.Height(), kClientHeight);
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
        m_pPane->m_wGoodsId = 7;
        m_pPane->m_nPeriod = 1440;
        m_bars = MakeBars(300);
    }
    void TearDown() override
    {
        if (m_bTipSwitchSaved)
            g_bShowChartTip = m_bOldTipSwitch;
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow(); // the pane goes with it
        m_pFrame = nullptr;
        m_pPane = nullptr;
        testsupport::PumpFor(0);
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        m_scope.reset();
    }

    // The pane the fixture makes (a test may record what reaches it).
    virtual CGraphPane* NewPane() { return new CGraphPane; }
    // The frame shown above other programs' windows, the pane with the keyboard
    // focus and the mouse away from both (no moves of its own reach the pane).
    void ShowOnTopWithFocus()
    {
        m_pFrame->ShowWindow(SW_SHOW);
        m_pFrame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_pFrame->UpdateWindow();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        ::SetFocus(m_pPane->m_hWnd);
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        testsupport::PumpFor(50);
        ASSERT_EQ(::GetFocus(), m_pPane->m_hWnd);
    }
    // The pane on top with the focus, its chart tip window made and the tip
    // switch on (put back at the end of the test).
    CChartTip* ShowWithChartTip();
    bool m_bTipSwitchSaved = false;
    BYTE m_bOldTipSwitch = 0;
    // The pane window's client pixels as they are on the screen (0x00RRGGBB).
    std::vector<DWORD> WindowPixels()
    {
        CClientDC dc(m_pPane);
        CDibCanvas canvas(kClientWidth, kClientHeight);
        canvas.m_dc.BitBlt(0, 0, kClientWidth, kClientHeight, &dc, 0, 0, SRCCOPY);
        return canvas.Snapshot();
    }
    // A test graph in the pane's list (owned by the pane).
    CTestGraph* AddGraph(const CRect& rect, WORD wType = GRAPH_KLINE)
    {
        CTestGraph* pGraph = new CTestGraph(rect, m_pPane, wType);
        pGraph->m_pBars = &m_bars;
        m_pPane->m_arGraphs.Add(pGraph);
        return pGraph;
    }
    // Draws the graph through the pane's mapping into a recorder.
    void Record(CGraph* pGraph, testsupport::CDrawingRecorder& recorder, BOOL bPrinting = FALSE)
    {
        CDC dc;
        dc.Attach(recorder.Begin());
        dc.m_bPrinting = bPrinting;
        m_pPane->PrepareDC(&dc);
        pGraph->Draw(&dc, 0);
        dc.Detach();
        recorder.End();
    }
};

// Bytes built by hand, little-endian.
struct Bytes
{
    std::vector<unsigned char> v;
    Bytes& U8(unsigned x)
    {
        v.push_back((unsigned char)x);
        return *this;
    }
    Bytes& U16(unsigned x) { return U8(x & 0xFF).U8((x >> 8) & 0xFF); }
    Bytes& U32(unsigned long x) { return U16(x & 0xFFFF).U16((x >> 16) & 0xFFFF); }
    Bytes& F32(float f)
    {
        unsigned long x;
        memcpy(&x, &f, 4);
        return U32(x);
    }
    Bytes& Raw(const void* p, size_t n)
    {
        const unsigned char* b = (const unsigned char*)p;
        v.insert(v.end(), b, b + n);
        return *this;
    }
    Bytes& Class(const char* pszName, unsigned nSchema = 0)
    {
        U16(0xFFFF).U16(nSchema).U16((unsigned)strlen(pszName));
        return Raw(pszName, strlen(pszName));
    }
};

// What an archive writes for a graph (class record included).
inline std::vector<unsigned char> Store(CGraph* pGraph)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << (CObject*)pGraph;
        ar.Close();
    }
    std::vector<unsigned char> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// Reads one object from the bytes; NULL and the exception's cause (or -1) on failure.
inline CObject* Load(const std::vector<unsigned char>& bytes, int* pnCause = nullptr)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), (UINT)bytes.size());
    file.SeekToBegin();
    if (pnCause != nullptr)
        *pnCause = -1;
    try
    {
        CArchive ar(&file, CArchive::load);
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CGraph));
        ar.Close();
        return pObject;
    }
    catch (CArchiveException* e)
    {
        if (pnCause != nullptr)
            *pnCause = e->m_cause;
        e->Delete();
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return nullptr;
}

// A page stream of the chart version with one pane of the class named, whose
// stream is the bytes given (the stream ends after the pane: only what the pane
// reads matters).
inline std::vector<unsigned char> PageWithPane(const char* pszVersion, const char* pszPaneClass,
                                               const Bytes& paneBytes)
{
    Bytes b;
    PageFileHeader header;
    memset(&header, 0, sizeof(header));
    memcpy(header.szHeader, "TOVAN", 6);
    memcpy(header.szChartVersion, pszVersion, 5);
    memcpy(header.szQuoteVersion, "0002", 5);
    memcpy(header.szNewsVersion, "0003", 5);
    b.Raw(&header, sizeof(header));
    b.U32(1).U32(0);                                   // status bar, page kind
    b.U32(0).U32(0).U32(0).U32(0).U8(0).U32(0).U16(0); // the chart entry
    b.U8(0);                                           // page text
    b.U32(1).U32(1).U32(1).U32(0).U32(0);              // orientation, deletion, n, active position
    b.U32(WS_CHILD | WS_VISIBLE).U32(1).U32(100).U32(100);
    b.U16(1).Class(pszPaneClass);
    b.v.insert(b.v.end(), paneBytes.v.begin(), paneBytes.v.end());
    return b.v;
}

// Reads a page stream (the end of the data it reports is ignored).
inline void ReadPageBytes(const std::vector<unsigned char>& bytes)
{
    CPage page;
    CMemFile file;
    file.Write(bytes.data(), (UINT)bytes.size());
    file.SeekToBegin();
    try
    {
        CArchive ar(&file, CArchive::load);
        page.Serialize(ar);
    }
    catch (CException* e)
    {
        e->Delete();
    }
}
} // namespace charttest
