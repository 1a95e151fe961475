/*
 * Keeps a page of panes, arranged as children of a splitter that each hold panes, and moves it to
 * and from a page file. Pushed records go to the panes by pane type, for quotes through a list
 * that is gathered again when the CPane generation changes. Loading reads the file into a
 * PageFileContents and checks it before the layout is touched, and m_nLoadResult then tells
 * LoadPageFile whether the page is whole, partial or damaged. A partial load remembers its path,
 * and SavePageFile refuses to write over that file. StorePage and LoadPage must keep the same
 * field order.
 */
#include "Page.h"
#include "Archive.h"
#include "ArchiveClassError.h"
#include "Exception.h"
#include "File.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "PaneServices.h"
#include "SafeFile.h"
#include "StoredObject.h"
#include "WinThread.h"
#include "Coordinator.h"
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CPage, CSplitterContainer)

CPage* CPage::s_pLoadingPage = NULL;

namespace
{
// These texts are stored in the file with their terminators and are compared without regard to
// case on loading.
const char kHeaderText[] = "TOVAN";
const char kTrailerText[] = "END";
const char kChartVersion[] = "0004";
const char kQuoteVersion[] = "0002";
const char kNewsVersion[] = "0003";
const char kNotFound[] = "%s-页面不存在或者无法打开!!";
const char kDamaged[] = "%s-页面文件已损坏,无法打开!!";
const char kPartlyRead[] = "%s-页面中的%s窗口本版本还不能打开,其后的窗口以空窗口显示。";
const char kPartlySaveRefused[] = "%s-页面只读入了一部分,不能保存到原文件,请另存为其他文件!";
const UINT IDS_PAGE_READ_FAILED = 18;
const UINT IDS_PAGE_WRITE_FAILED = 19;

// Pane classes a program may be built without (a test program links only the
// panes it tries): a file holding one it lacks is read up to that pane.
const char* const kLaterPaneClasses[] = {"CQuotePane", "CNewsPane", "CGraphPane", "CMarketStatPane"};

// A text field, cut at its field when it has no terminator.
CString FieldText(const char* pField, size_t nSize)
{
    size_t nLength = 0;
    while (nLength < nSize && pField[nLength] != '\0')
        nLength++;
    return CString(pField, (int)nLength);
}

CString FormatPath(const char* pszFormat, LPCTSTR lpszPath)
{
    CString str;
    str.Format(pszFormat, lpszPath);
    return str;
}

BOOL IsLivePane(CWnd* pWnd)
{
    // The order matters: the pointer is tested before its window handle is read, and the class
    // test is what makes the casts to CPane in this file valid.
    return pWnd != NULL && ::IsWindow(pWnd->m_hWnd) && pWnd->IsKindOf(RUNTIME_CLASS(CPane));
}

bool IsChartRecordType(BYTE byType)
{
    // Accepts 1 to 29 and five single numbers above them, so 29 and 39 reach a chart while 30 does
    // not.
    return (byType >= 1 && byType <= 29) || byType == 39 || byType == 40 || byType == 51 || byType == 80 ||
           byType == 81;
}

// Everything a page file holds, read before the page changes.
struct PageFileContents
{
    PageFileHeader header;
    BOOL bStatusBar = TRUE;
    int nPageKind = PAGE_KIND_ORDINARY;
    CStocksGraphItem graphItem;
    CString strPageText;
    int nOrientation = 1;
    int bDeleteAllowed = 1;
    int nCount = 0;
    int nActiveChild = 0;
    int nActivePane = 0;
    std::vector<DWORD> childStyles;
    std::vector<int> paneCounts;
    std::vector<int> childSizes;
    // One flat run in child order: with pane counts 2 and 3, the second child's sizes start at
    // index 2. The objects and pane styles use the same numbering.
    std::vector<int> paneSizes;
    // Owned by this struct until LoadPage hands an object to the page and sets its entry to NULL.
    std::vector<CObject*> objects;
    std::vector<DWORD> paneStyles;
    char szTrailer[5] = {};

    // This lets LoadPage return or throw at any check without leaking the panes read so far.
    ~PageFileContents() { DeleteObjects(); }
    void DeleteObjects()
    {
        for (CObject* pObject : objects)
            delete pObject;
        objects.clear();
    }
};

BOOL IsChildStyle(DWORD dwStyle)
{
    // Serves as a check for damage: a stored style must describe a child window and not a popup.
    return (dwStyle & WS_CHILD) != 0 && (dwStyle & WS_POPUP) == 0;
}
} // namespace

// The pane list starts out marked with generation -1, so it is gathered as soon as CPane reports
// another number.
CPage::CPage()
    : m_nPageKind(PAGE_KIND_ORDINARY), m_bLoading(FALSE), m_bStatusBar(0), m_nColorStyle(5), m_nLoadResult(0),
      m_pReadingHeader(NULL), m_nLivePanesGeneration(-1)
{
    memset(&m_header, 0, sizeof(m_header));
    memset(m_szTrailer, 0, sizeof(m_szTrailer));
}

CPage::~CPage() {}

CPane* CPage::GetPaneAt(int i, int j) const
{
    // A cell holding some other kind of window, or one whose window is gone, gives NULL, so
    // callers must test the result.
    CWnd* pWnd = GetPane(i, j);
    return IsLivePane(pWnd) ? (CPane*)pWnd : NULL;
}

CPane* CPage::GetActivePane()
{
    int i = 0, j = 0;
    if (m_hWnd == NULL || !GetActivePanePos(i, j))
        return NULL;
    return GetPaneAt(i, j);
}

// ---- Pushed records -------------------------------------------------------------------------

int CPage::GetLivePanes(CPane** apPanes, int nMax)
{
    // The list is rebuilt only when the generation has moved. Code that adds or removes panes must
    // therefore change the generation, or this list would keep old pointers and miss new panes.
    if (m_nLivePanesGeneration != CPane::GetGeneration())
    {
        m_arLivePanes.RemoveAll();
        for (int i = 0; i < GetSplitterCount(); i++)
        {
            for (int j = 0; j < GetPaneCount(i); j++)
            {
                CPane* pPane = GetPaneAt(i, j);
                if (pPane != NULL)
                    m_arLivePanes.Add(pPane);
            }
        }
        m_nLivePanesGeneration = CPane::GetGeneration();
    }
    // The caller's array limits the result: panes beyond nMax are left out without notice, and the
    // return value is the number filled in.
    const int nCount = int(m_arLivePanes.GetSize() < nMax ? m_arLivePanes.GetSize() : nMax);
    for (int n = 0; n < nCount; n++)
        apPanes[n] = (CPane*)m_arLivePanes[n];
    return nCount;
}

BOOL CPage::HasLivePanes()
{
    CPane* pFirst = NULL;
    return GetLivePanes(&pFirst, 1) != 0;
}

BOOL CPage::TakesQuoteRecords()
{
    CPane* apPanes[PAGE_LIVE_PANES_MAX];
    const int nCount = GetLivePanes(apPanes, PAGE_LIVE_PANES_MAX);
    for (int n = 0; n < nCount; n++)
    {
        // Charts count as takers although OnReceive passes them just some of the quote record
        // types.
        const PaneType nType = apPanes[n]->GetPaneType();
        if (nType == PANE_TYPE_QUOTE || nType == PANE_TYPE_MARKETSTAT || nType == PANE_TYPE_CHART)
            return TRUE;
    }
    return FALSE;
}

BOOL CPage::IsStillLive(const CPane* pPane)
{
    if (m_nLivePanesGeneration == CPane::GetGeneration())
        return TRUE;
    CPane* apPanes[PAGE_LIVE_PANES_MAX];
    const int nCount = GetLivePanes(apPanes, PAGE_LIVE_PANES_MAX);
    for (int n = 0; n < nCount; n++)
        if (apPanes[n] == pPane)
            return TRUE;
    return FALSE;
}

void CPage::NotifyQuotePacket(BOOL bEnd)
{
    CPane* apPanes[PAGE_LIVE_PANES_MAX];
    const int nCount = GetLivePanes(apPanes, PAGE_LIVE_PANES_MAX);
    for (int n = 0; n < nCount; n++)
    {
        if (IsStillLive(apPanes[n]))
            apPanes[n]->OnQuotePacket(bEnd);
    }
}

// Passes a pushed record to the panes that take its class: 10 goes to quote, market statistics and
// chart panes, 12 to news panes, and 11 with type 14 to the frame's ticker. Other combinations
// return 1 without doing anything. An exception from a pane is dropped here and also gives 1, so
// the caller cannot learn of a failure from the result.
int CPage::OnReceive(BYTE byClass, BYTE byType, void* pRecord, int nLength)
{
    try
    {
        if (byClass == 10)
        {
            if (AfxGetMainWnd() == NULL)
                return 0;
            CPane* apPanes[PAGE_LIVE_PANES_MAX];
            const int nCount = GetLivePanes(apPanes, PAGE_LIVE_PANES_MAX);
            for (int n = 0; n < nCount; n++)
            {
                CPane* pPane = apPanes[n];
                if (!IsStillLive(pPane))
                    continue;
                PaneType nType = pPane->GetPaneType();
                if (nType == PANE_TYPE_QUOTE)
                {
                    // Only a real quote pane takes quote records.
                    if (!pPane->IsClassNamed("CQuotePane"))
                        return 0;
                    pPane->OnReceive(byType, pRecord);
                }
                else if (nType == PANE_TYPE_MARKETSTAT)
                    pPane->OnReceive(byType, pRecord);
                else if (nType == PANE_TYPE_CHART && IsChartRecordType(byType))
                    pPane->OnReceive(byType, pRecord);
            }
            return 1;
        }
        // Windows maps nothing in the lowest 64 KB, so a value up to 0xFFFF cannot be the address
        // of a record and is not followed.
        if (byClass == 12 && (UINT_PTR)pRecord > 0xFFFF)
        {
            if (byType != 1 && byType != 50)
                return 0;
            if (nLength < 1)
                return 1;
            // The callback is optional and runs before the panes see the title.
            if (OnNewsTitlePushed != NULL)
                OnNewsTitlePushed(byType, pRecord, nLength);
            for (int i = 0; i < GetSplitterCount(); i++)
            {
                for (int j = 0; j < GetPaneCount(i); j++)
                {
                    // Each cell is looked up just before use instead of being taken from a list
                    // gathered earlier.
                    CPane* pPane = GetPaneAt(i, j);
                    if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_NEWS)
                        continue;
                    // The news interface is preferred because it also takes the length, which the
                    // general OnReceive has no parameter for.
                    if (INewsPaneOperations* pNews = dynamic_cast<INewsPaneOperations*>(pPane))
                        pNews->OnNewsPushed(byType, pRecord, nLength);
                    else
                        pPane->OnReceive(byType, pRecord);
                }
            }
            return 1;
        }
        if (byClass == 11 && byType == 14)
        {
            // Index values carry no price item: the ticker redraws the breadth slot the record names.
            if (GpPaneFrameService != NULL && (UINT_PTR)pRecord > 0xFFFF)
                GpPaneFrameService->SetStockBarQuote(0, NULL, 1, *(const BYTE*)pRecord);
            return 1;
        }
    }
    catch (CException* e)
    {
        // MFC exceptions are thrown as pointers, so the handler has to release the object.
        e->Delete();
    }
    catch (...)
    {
    }
    return 1;
}

int CPage::SetColorStyle(int nStyle)
{
    // The style is remembered even when the page has no panes yet. The result counts the children,
    // not the panes that were changed.
    m_nColorStyle = nStyle;
    for (int i = 0; i < GetSplitterCount(); i++)
    {
        for (int j = 0; j < GetPaneCount(i); j++)
        {
            if (CPane* pPane = GetPaneAt(i, j))
                pPane->SetColorStyle(nStyle);
        }
    }
    return GetSplitterCount();
}

// ---- Split and delete -----------------------------------------------------------------------

BOOL CPage::SplitActivePane(int nDirection)
{
    // Divides the active pane. Direction 1 adds a row and direction 0 a column, whatever the
    // orientation is; the orientation only decides whether the page or the child does it. With
    // nothing active this returns TRUE and changes nothing, while a full page or a full child
    // gives FALSE.
    int i = 0, j = 0;
    if (GetActivePane() == NULL || !GetActivePanePos(i, j))
        return TRUE;
    CExSplitterWnd* pChild = GetSplitter(i);
    if (pChild == NULL)
        return FALSE;
    int s = GetPaneSize(i, j);
    int S = GetSplitterSize(i);
    BOOL bResult;
    // Direction 0 along the child for rows (orientation 1), across for columns.
    const BOOL bNewChild = (m_nOrientation == 1) == (nDirection == 1);
    if (bNewChild)
    {
        if (GetSplitterCount() > PAGE_MAX_CHILDREN - 1)
            return FALSE;
        // The size passed on is half of the child's present one in whole pixels, so 301 gives 150.
        if (m_nOrientation == 1)
            bResult = InsertRow(i, S / 2, FALSE);
        else
            bResult = InsertColumn(i, S / 2, FALSE);
        RecalcLayout();
        return bResult;
    }
    if (GetPaneCount(i) > PAGE_MAX_PANES - 1)
        return FALSE;
    if (m_nOrientation == 1)
        bResult = pChild->InsertColumn(j, s / 2, FALSE);
    else
        bResult = pChild->InsertRow(j, s / 2, FALSE);
    // The pane position from before the insertion is made active again before the layout is worked
    // out, first for the page and then for the child.
    ActivatePane(i, j);
    RecalcLayout();
    pChild->RecalcLayout();
    return bResult;
}

BOOL CPage::DeleteActivePane()
{
    int i = 0, j = 0;
    if (GetActivePane() == NULL || !GetActivePanePos(i, j))
        return TRUE;
    // A child needs at least one pane, a rule LoadPage also checks, so removing its last pane
    // removes the whole child.
    if (GetPaneCount(i) == 1)
    {
        if (m_nOrientation == 1)
            DeleteRow(i, TRUE);
        else
            DeleteColumn(i, TRUE);
        return TRUE;
    }
    CExSplitterWnd* pChild = GetSplitter(i);
    if (pChild == NULL)
        return TRUE;
    // Panes run across the direction of the children: with orientation 0 the children are columns
    // and their panes are rows.
    if (m_nOrientation == 0)
        pChild->DeleteRow(j, TRUE);
    else
        pChild->DeleteColumn(j, TRUE);
    return TRUE;
}

// ---- Page file -------------------------------------------------------------------------------

CString CPage::GetChartVersion() const
{
    // While a file is being read its own header counts, because m_header still describes the page
    // as it was before.
    const PageFileHeader& h = m_pReadingHeader != NULL ? *m_pReadingHeader : m_header;
    return FieldText(h.szChartVersion, sizeof(h.szChartVersion));
}

const char* Gf_GetChartVersion()
{
    // The returned pointer refers to this one buffer, so the next call overwrites the text; a
    // caller that needs it longer must copy it. The extra byte leaves room for the terminator when
    // the field is full.
    static char s_szVersion[sizeof(((PageFileHeader*)0)->szChartVersion) + 1];
    // The page being loaded comes first, so panes reading their records get the version of their
    // own file and not that of the page on screen.
    CPage* pPage = CPage::GetLoadingPage();
    if (pPage == NULL && GpMainFrame != NULL)
        pPage = GpMainFrame->GetPage();
    CString strVersion = pPage != NULL ? pPage->GetChartVersion() : CString();
    // A page never read nor written carries no version: it is the current one.
    if (strVersion.IsEmpty())
        strVersion = kChartVersion;
    lstrcpynA(s_szVersion, strVersion, sizeof(s_szVersion));
    return s_szVersion;
}

CString CPage::GetQuoteVersion() const
{
    const PageFileHeader& h = m_pReadingHeader != NULL ? *m_pReadingHeader : m_header;
    return FieldText(h.szQuoteVersion, sizeof(h.szQuoteVersion));
}

CString CPage::GetNewsVersion() const
{
    const PageFileHeader& h = m_pReadingHeader != NULL ? *m_pReadingHeader : m_header;
    return FieldText(h.szNewsVersion, sizeof(h.szNewsVersion));
}

// Shares nExtent out in the proportions of the stored sizes. Each share is rounded down and the
// last one takes the rest, so the sum is exactly nExtent: sizes 100, 200 and 300 over 301 give 50,
// 100 and 151. If the stored sizes add up to 0, equal shares are used instead.
void CPage::RescaleSizes(const int* pnStored, int nCount, int nExtent, int* pnResult)
{
    if (nCount <= 0)
        return;
    long long nTotal = 0;
    for (int k = 0; k < nCount; k++)
        nTotal += pnStored[k];
    int nUsed = 0;
    for (int k = 0; k < nCount - 1; k++)
    {
        // The product is formed in 64 bits, since two large int values could overflow 32.
        pnResult[k] = nTotal > 0 ? (int)((long long)nExtent * pnStored[k] / nTotal) : nExtent / nCount;
        nUsed += pnResult[k];
    }
    pnResult[nCount - 1] = nExtent - nUsed;
}

void CPage::NewPage(int nOrientation)
{
    // A new page has no tie to a partly read file, so the ban on saving to that path is lifted.
    m_strPartialPath.Empty();
    ResetLayout(nOrientation, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
}

void CPage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StorePage(ar);
    else
        LoadPage(ar);
}

void CPage::StorePage(CArchive& ar)
{
    // The header is built afresh with the current versions, so a page loaded from an older file is
    // stored as a current one. From here on the version getters report these values too.
    memset(&m_header, 0, sizeof(m_header));
    memcpy(m_header.szHeader, kHeaderText, sizeof(kHeaderText));
    memcpy(m_header.szChartVersion, kChartVersion, sizeof(kChartVersion));
    memcpy(m_header.szQuoteVersion, kQuoteVersion, sizeof(kQuoteVersion));
    memcpy(m_header.szNewsVersion, kNewsVersion, sizeof(kNewsVersion));
    m_header.byFlag = 1;
    m_header.dwOne = 1;
    memset(m_szTrailer, 0, sizeof(m_szTrailer));
    memcpy(m_szTrailer, kTrailerText, sizeof(kTrailerText));
    m_bStatusBar = Gf_GetStatusBarFlag();

    int n = GetSplitterCount();
    int nActiveChild = 0, nActivePane = 0;
    // With no active pane the file records position 0, 0.
    if (!GetActivePanePos(nActiveChild, nActivePane))
        nActiveChild = nActivePane = 0;

    ar.Write(&m_header, sizeof(m_header));
    ar << (int)m_bStatusBar << (int)m_nPageKind;
    m_graphItem.Serialize(ar);
    ar << m_strNewsQuery;
    ar << m_nOrientation << (int)GetDeleteAllowed() << n << nActiveChild << nActivePane;
    // Each property is written for all children before the next one begins. Two children with 1
    // and 2 panes give two styles, two counts, two sizes and then three pane sizes; LoadPage
    // relies on this order.
    for (int i = 0; i < n; i++)
        ar << GetSplitterStyle(i);
    for (int i = 0; i < n; i++)
        ar << GetPaneCount(i);
    for (int i = 0; i < n; i++)
        ar << GetSplitterSize(i);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < GetPaneCount(i); j++)
            ar << GetPaneSize(i, j);

    m_arPanes.RemoveAll();
    m_arPaneStyles.RemoveAll();
    for (int i = 0; i < n; i++)
    {
        for (int j = 0; j < GetPaneCount(i); j++)
        {
            CPane* pPane = GetPaneAt(i, j);
            // An empty cell is stored as a null object with style 0, which keeps both arrays in
            // step with the cells. LoadPage checks the style only where there is an object.
            m_arPanes.Add(pPane);
            m_arPaneStyles.Add(pPane != NULL ? pPane->GetStyle() : 0);
        }
    }
    m_arPanes.Serialize(ar);
    m_arPaneStyles.Serialize(ar);
    ar.Write(m_szTrailer, sizeof(m_szTrailer));
}

void CPage::LoadPage(CArchive& ar)
{
    // The result starts as 1, damaged, so each early return below reports damage without setting
    // anything. It becomes 0 for a whole page or 2 for a partial one once the checks are passed.
    m_nLoadResult = 1;
    m_strUnknownClass.Empty();
    PageFileContents file;
    const int kMaxCells = PAGE_MAX_CHILDREN * PAGE_MAX_PANES;

    // A short read throws, unlike a wrong value, which just returns; LoadPageFile shows a
    // different message for each.
    if (ar.Read(&file.header, sizeof(file.header)) != sizeof(file.header))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
    if (FieldText(file.header.szHeader, sizeof(file.header.szHeader)).CompareNoCase(kHeaderText) != 0)
        return;
    int nStatusBar = 0, nPageKind = 0;
    ar >> nStatusBar >> nPageKind;
    file.bStatusBar = nStatusBar;
    file.nPageKind = nPageKind;
    file.graphItem.Serialize(ar);
    ar >> file.strPageText;
    ar >> file.nOrientation >> file.bDeleteAllowed >> file.nCount >> file.nActiveChild >> file.nActivePane;
    // The count is checked before it sizes the vectors, so a damaged number cannot ask for a huge
    // allocation.
    if ((file.nOrientation != 0 && file.nOrientation != 1) || file.nCount < 1 || file.nCount > PAGE_MAX_CHILDREN)
        return;
    const int n = file.nCount;
    file.childStyles.resize(n);
    file.paneCounts.resize(n);
    file.childSizes.resize(n);
    for (int i = 0; i < n; i++)
    {
        ar >> file.childStyles[i];
        if (!IsChildStyle(file.childStyles[i]))
            return;
    }
    int m = 0;
    for (int i = 0; i < n; i++)
    {
        ar >> file.paneCounts[i];
        if (file.paneCounts[i] < 1 || file.paneCounts[i] > PAGE_MAX_PANES)
            return;
        // m ends as the number of panes on the page, which the object and style counts must match.
        m += file.paneCounts[i];
    }
    for (int i = 0; i < n; i++)
    {
        ar >> file.childSizes[i];
        if (file.childSizes[i] < 0)
            return;
    }
    file.paneSizes.resize(m);
    for (int k = 0; k < m; k++)
    {
        ar >> file.paneSizes[k];
        if (file.paneSizes[k] < 0)
            return;
    }

    // The pane records see the versions of this file.
    BOOL bPartial = FALSE;
    // The array written by StorePage is read here item by item instead of through its own
    // Serialize, so that reading can stop at a pane this program cannot create and keep those
    // before it.
    DWORD nObjects = ar.ReadCount();
    if (nObjects != (DWORD)m || m > kMaxCells)
        return;
    // Both pointers must be reset on every way out of the loop: the header is a local variable,
    // and a pointer to it would dangle after the return.
    m_pReadingHeader = &file.header;
    s_pLoadingPage = this;
    // Clearing the name first ensures that a name found in the handler comes from this load.
    AfxClearArchiveUnknownClass();
    try
    {
        for (int k = 0; k < m; k++)
        {
            CObject* pObject = NULL;
            // The mark is taken before the read, so the check below can tell a newly loaded object
            // from a reference to an earlier one.
            const DWORD nMark = ar.GetLoadMark();
            try
            {
                pObject = ar.ReadObject(NULL);
            }
            catch (CArchiveException* e)
            {
                CString strClass = AfxGetArchiveUnknownClass();
                // Only an unknown class with a known name is dealt with here; other archive errors
                // go on to the outer handler and from there to LoadPageFile.
                if (e->m_cause != CArchiveException::badClass || strClass.IsEmpty())
                    throw;
                e->Delete();
                BOOL bLater = FALSE;
                for (const char* pszLater : kLaterPaneClasses)
                    bLater |= strClass == pszLater;
                m_pReadingHeader = NULL;
                s_pLoadingPage = NULL;
                // A class that is not among the known pane classes means damage, so the result
                // stays 1.
                if (!bLater)
                    return; // a damaged file
                // Nothing after an object of an unknown length can be read.
                m_strUnknownClass = strClass;
                bPartial = TRUE;
                break;
            }
            // An object handed back by reference belongs to an earlier record.
            if (pObject != NULL && !ar.IsObjectLoadedSince(pObject, nMark))
            {
                m_pReadingHeader = NULL;
                s_pLoadingPage = NULL;
                return;
            }
            // The object is listed before its class is checked, so one that is not a pane is still
            // deleted with the rest.
            file.objects.push_back(pObject);
            if (pObject != NULL && !pObject->IsKindOf(RUNTIME_CLASS(CPane)))
            {
                m_pReadingHeader = NULL;
                s_pLoadingPage = NULL;
                return;
            }
        }
    }
    catch (...)
    {
        m_pReadingHeader = NULL;
        s_pLoadingPage = NULL;
        throw;
    }
    m_pReadingHeader = NULL;
    s_pLoadingPage = NULL;

    // After a partial read the archive stands inside a record of unknown length, so neither the
    // styles nor the trailer can be found, and both checks are skipped.
    if (!bPartial)
    {
        DWORD nStyles = ar.ReadCount();
        if (nStyles != (DWORD)m)
            return;
        file.paneStyles.resize(m);
        for (int k = 0; k < m; k++)
        {
            ar >> file.paneStyles[k];
            if (file.objects[k] != NULL && !IsChildStyle(file.paneStyles[k]))
                return;
        }
        if (ar.Read(file.szTrailer, sizeof(file.szTrailer)) != sizeof(file.szTrailer))
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        if (FieldText(file.szTrailer, sizeof(file.szTrailer)).CompareNoCase(kTrailerText) != 0)
            return;
    }

    // The file is sound: the page takes it.
    m_nLoadResult = bPartial ? 2 : 0;
    m_header = file.header;
    if (bPartial)
        memset(m_szTrailer, 0, sizeof(m_szTrailer));
    else
        memcpy(m_szTrailer, file.szTrailer, sizeof(m_szTrailer));
    m_bStatusBar = file.bStatusBar;
    Gf_SetStatusBarFlag(m_bStatusBar);
    m_nPageKind = file.nPageKind;
    m_graphItem = file.graphItem;
    m_strNewsQuery = file.strPageText;

    CRect rect;
    GetClientRect(&rect);
    // Orientation 0 sets the children side by side, so they share the width and their panes share
    // the height; orientation 1 swaps the two. The stored sizes serve as proportions, which fits a
    // page saved in a larger window into this one.
    int nExtent = file.nOrientation == 0 ? rect.Width() : rect.Height();
    int nCross = file.nOrientation == 0 ? rect.Height() : rect.Width();
    std::vector<int> childSizes(n), paneSizes(m);
    RescaleSizes(file.childSizes.data(), n, nExtent, childSizes.data());
    int nFirst = 0;
    for (int i = 0; i < n; i++)
    {
        // nFirst is where this child's panes begin in the flat run, so each child fills the cross
        // extent separately.
        RescaleSizes(file.paneSizes.data() + nFirst, file.paneCounts[i], nCross, paneSizes.data() + nFirst);
        nFirst += file.paneCounts[i];
    }

    ResetLayout(file.nOrientation, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, file.bDeleteAllowed);
    CreateLayout(n, file.childStyles.data(), file.paneCounts.data(), childSizes.data(), paneSizes.data());

    m_arPanes.RemoveAll();
    m_arPaneStyles.RemoveAll();
    m_bLoading = TRUE;
    int k = 0;
    for (int i = 0; i < n; i++)
    {
        for (int j = 0; j < file.paneCounts[i]; j++, k++)
        {
            // After a partial read the lists are shorter than the cells. If the third of four
            // objects had an unknown class, cells 0 and 1 get their panes and cells 2 and 3 keep
            // empty ones with the default style.
            CObject* pObject = k < (int)file.objects.size() ? file.objects[k] : NULL;
            DWORD dwStyle = k < (int)file.paneStyles.size() ? file.paneStyles[k] : (WS_CHILD | WS_VISIBLE);
            m_arPanes.Add(pObject);
            m_arPaneStyles.Add(dwStyle);
            if (pObject == NULL)
                continue;           // the cell keeps its empty pane
            file.objects[k] = NULL; // the container owns it from here (or deletes it)
            if (i >= GetSplitterCount() || j >= GetPaneCount(i))
            {
                delete pObject; // its cell could not be made
                // The entry is cleared so that m_arPanes holds no pointer to the deleted object.
                m_arPanes[m_arPanes.GetSize() - 1] = NULL;
            }
            else if (!ReplaceViewAndSize(i, j, (CWnd*)pObject, dwStyle))
            {
                // The pane whose window could not be made is gone; the cell keeps an empty pane.
                m_arPanes[m_arPanes.GetSize() - 1] = NULL;
            }
        }
    }
    m_bLoading = FALSE;
    ActivatePane(0, 0);
}

BOOL CPage::LoadPageFile(LPCTSTR lpszPath)
{
    CFile file;
    // Others may read the file during the load but not write to it.
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        char szFull[MAX_PATH] = "";
        // The full path is wanted for the message; if Windows cannot form it, the path is shown as
        // given.
        if (::GetFullPathNameA(lpszPath, MAX_PATH, szFull, NULL) == 0)
            lstrcpynA(szFull, lpszPath, MAX_PATH);
        AfxMessageBox(FormatPath(kNotFound, szFull), MB_OK);
        return FALSE;
    }
    CString strPath = file.GetFilePath().IsEmpty() ? CString(lpszPath) : file.GetFilePath();
    m_nLoadResult = 1;
    try
    {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        // The archive is closed before the file it reads from.
        ar.Close();
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        // Abort closes the file without throwing, which suits a handler that is already dealing
        // with an error.
        file.Abort();
        CString strMessage;
        AfxFormatString1(strMessage, IDS_PAGE_READ_FAILED, strPath);
        AfxMessageBox(strMessage, MB_OK);
        return FALSE;
    }
    if (m_nLoadResult == 1)
    {
        AfxMessageBox(FormatPath(kDamaged, strPath), MB_OK);
        return FALSE;
    }
    if (m_nLoadResult == 2)
    {
        // The panes that could not be read exist only in that file, so its path is kept for
        // SavePageFile to refuse. The load still counts as a success.
        m_strPartialPath = strPath;
        CString strMessage;
        strMessage.Format(kPartlyRead, (LPCTSTR)strPath, (LPCTSTR)m_strUnknownClass);
        AfxMessageBox(strMessage, MB_OK);
        return TRUE;
    }
    // A page read whole may be saved anywhere. The failing returns above leave the remembered path
    // as it was.
    m_strPartialPath.Empty();
    return TRUE;
}

BOOL CPage::SavePageFile(LPCTSTR lpszPath)
{
    char szFull[MAX_PATH] = "";
    if (::GetFullPathNameA(lpszPath, MAX_PATH, szFull, NULL) == 0)
        lstrcpynA(szFull, lpszPath, MAX_PATH);
    if (!m_strPartialPath.IsEmpty())
    {
        char szPartial[MAX_PATH] = "";
        if (::GetFullPathNameA(m_strPartialPath, MAX_PATH, szPartial, NULL) == 0)
            lstrcpynA(szPartial, m_strPartialPath, MAX_PATH);
        // Both paths are made full and compared without case, as Windows file names are, so a
        // relative name or other capitals still match the original. Saving under another name does
        // not lift the ban.
        if (lstrcmpiA(szFull, szPartial) == 0)
        {
            AfxMessageBox(FormatPath(kPartlySaveRefused, szFull), MB_OK);
            return FALSE;
        }
    }
    // Written beside the target and moved over it: a failed save leaves the old file.
    const StoreResult nStored = Gf_StoreObject(*this, szFull);
    // The message belongs to this one result; any other result except STORE_DONE returns FALSE
    // without a message from here.
    if (nStored == STORE_NOT_WRITTEN)
        AfxMessageBox(IDS_PAGE_WRITE_FAILED, MB_OK);
    return nStored == STORE_DONE;
}
