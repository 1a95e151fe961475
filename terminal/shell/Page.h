#pragma once
// CPage: the page, the main frame's whole client area. A split container of up
// to 7 rows (or columns) of up to 7 panes, with the page kind, the dispatch of
// pushed records to the panes that want them, the colour style, the split and
// delete commands of the active pane and the page file.
//
// Page file (little-endian, archive forms): a 56-byte head ("TOVAN", the chart,
// quote and news record versions "0004", "0002", "0003", ...), the status-bar
// flag, the page kind, the chart entry, the page text, orientation, deletion
// flag, n, the active position, n child styles, n pane counts, n child sizes,
// m pane sizes, the m pane objects, the m pane styles and "END" with two zeros.
// A file is read whole and checked before the page changes.
#include "ObArray.h"
#include "PtrArray.h"
#include "DWordArray.h"
#include "SplitShellService.h"
#include "SplitterContainer.h"
#include "StocksGraphItem.h"

class CPane;

typedef int PageKind;

#pragma pack(push, 1)
struct PageFileHeader
{
    char szHeader[6];       // "TOVAN"
    char szChartVersion[5]; // "0004"
    char szQuoteVersion[5]; // "0002"
    char szNewsVersion[5];  // "0003"
    BYTE byFlag;            // 1
    BYTE byReserved[19];
    BYTE byReserved2;
    DWORD dwReserved1;
    DWORD dwReserved2;
    WORD wReserved;
    DWORD dwOne; // 1
};
#pragma pack(pop)
static_assert(sizeof(PageFileHeader) == 56, "page file head");

const int PAGE_MAX_CHILDREN = 7;
const int PAGE_MAX_PANES = 7;
// Room for every pane of a page.
const int PAGE_LIVE_PANES_MAX = PAGE_MAX_CHILDREN * PAGE_MAX_PANES * PAGE_MAX_PANES;

class CPage : public CSplitterContainer
{
    DECLARE_DYNAMIC(CPage)
public:
    CPage();
    virtual ~CPage();

    CPane* GetActivePane();
    PageKind GetPageKind() const { return m_nPageKind; }
    void SetPageKind(PageKind nKind) { m_nPageKind = nKind; }
    // Dispatches a pushed record (class 10 live prices, 11 service messages, 12 news titles).
    // nLength: the bytes at pRecord (the news class needs it; its records are dropped without).
    int OnReceive(BYTE byClass, BYTE byType, void* pRecord, int nLength = -1);
    int ReceiveData(BYTE byClass, BYTE byType, void* pRecord, int nLength = -1)
    {
        return OnReceive(byClass, byType, pRecord, nLength);
    }
    // FALSE when no pane of the page takes pushed records now (a pushed quote
    // record then reaches nothing).
    BOOL HasLivePanes();
    // FALSE when no pane of the page takes pushed quote records now (no quote,
    // market statistics or chart pane): OnReceive then passes them to none.
    BOOL TakesQuoteRecords();
    // Tells every pane that a pushed quote packet begins (FALSE) or ends (TRUE).
    void NotifyQuotePacket(BOOL bEnd);
    // Style 2 to 5 to every pane; the number of child split windows.
    int SetColorStyle(int nStyle);
    int GetColorStyle() const { return m_nColorStyle; }
    // Direction 0 places the new pane beside the active one, 1 above or below it.
    BOOL SplitActivePane(int nDirection);
    BOOL DeleteActivePane();
    BOOL RemoveActivePane() { return DeleteActivePane(); }
    BOOL IsLoading() const { return m_bLoading; }
    // The pane at (child, pane), NULL when the cell holds no live pane.
    CPane* GetPaneAt(int i, int j) const;

    // ---- Page file --------------------------------------------------------------------------
    BOOL LoadPageFile(LPCTSTR lpszPath);
    BOOL SavePageFile(LPCTSTR lpszPath);
    virtual void Serialize(CArchive& ar) override;
    CString GetChartVersion() const;
    CString GetQuoteVersion() const;
    CString GetNewsVersion() const;
    // The page whose file is being read (pane records ask it for the versions), else NULL.
    static CPage* GetLoadingPage() { return s_pLoadingPage; }
    // The path of a file read only in part (saving over it is refused), empty when none.
    const CString& GetPartialPath() const { return m_strPartialPath; }
    // A new page clears the mark of a partly read file.
    void NewPage(int nOrientation);

    const PageFileHeader& GetPageFileHeader() const { return m_header; }
    BOOL GetStatusBarFlag() const { return m_bStatusBar; }
    const CStocksGraphItem& GetGraphItem() const { return m_graphItem; }

    // Rescales stored sizes to an extent: each but the last gets E x size / T, the
    // last the rest; a zero sum shares the extent equally.
    static void RescaleSizes(const int* pnStored, int nCount, int nExtent, int* pnResult);

    CString m_strNewsQuery; // the page text

protected:
    PageKind m_nPageKind;
    CObArray m_arPanes;
    CDWordArray m_arPaneStyles;
    PageFileHeader m_header;
    char m_szTrailer[5];
    BOOL m_bLoading;
    BOOL m_bStatusBar;
    int m_nColorStyle;
    CStocksGraphItem m_graphItem;
    CString m_strPartialPath;

    // What a load found before anything changes.
    int m_nLoadResult; // 0 read, 1 damaged, 2 read in part
    CString m_strUnknownClass;

    const PageFileHeader* m_pReadingHeader; // the head of the file being read, while its panes are read

    // The live panes in page order, looked up again only after a pane was made
    // or went away (pushed records reach them thousands of times a second).
    LONG m_nLivePanesGeneration;
    CPtrArray m_arLivePanes;
    // Copies them into apPanes (room for nMax): their count.
    int GetLivePanes(CPane** apPanes, int nMax);
    // The pane is still live (one may go away while the others are told something).
    BOOL IsStillLive(const CPane* pPane);

    static CPage* s_pLoadingPage;

    void StorePage(CArchive& ar);
    void LoadPage(CArchive& ar);
};

// The chart version text that charts and chart panes read: that of the page
// being read, else of the frame's page, else "0004" (what this system
// writes; also for a page that was never read nor written). A static text that the next call overwrites.
const char* Gf_GetChartVersion();
