/*
 * Runs a news title pane: query texts become a query record, the news manager fills a work buffer
 * with title records, and these go to the pane's cache and then, as keys, to the list.
 * RequestTitles is the common way in; an answer that comes later arrives in OnRequestResult, and
 * pushed titles enter through OnNewsPushed. m_nDayCursor steers both answer paths: 0 replaces
 * cache and list, another value appends a block, so a command wanting a new list must zero it
 * first. The cache is filled before the list, whose rows hold nothing but keys.
 */
#include "NewsPane.h"

#include "AppMode.h"
#include "ClientInfo.h"
#include "Page.h"
#include "Dc.h"
#include "FrameMessages.h"
#include "KelvoraDefs.h"
#include "ModalAnswerer.h"
#include "NewsIds.h"
#include "NewsManager.h"
#include "NewsPush.h"
#include "NewsText.h"
#include "NewsTextDlg.h"
#include "PaneServices.h"
#include "Query.h"
#include "ShellSettings.h"
#include "Ulvestra.h"
#include "WinApp.h"
#include "WrappedText.h"

#include <string.h>
#include <vector>

IMPLEMENT_SERIAL(CNewsPane, CPane, 0)

int g_nNewsPaneCount = 0;
// Set back to TRUE when an answer has arrived (OnRequestResult) or when a requery turned out to
// send nothing (OnRequery); without the second case a waiting pane would wait for an answer that
// never comes.
BOOL g_bAsyncRequeryFree = TRUE;
int g_nAsyncRequeries = 0;

namespace
{
// The offset from the first id is the zero-based menu entry, so 20001 asks the frame for entry 2.
const UINT ID_NEWS_MENU_FIRST = 19999;
const UINT ID_NEWS_MENU_LAST = 20114;
// Three consecutive ids, one for each of the first three saved queries; OnPrepareContextMenu steps
// through the same three.
const UINT ID_NEWS_CUSTOM_FIRST = 21122;
const UINT ID_NEWS_CUSTOM_LAST = 21124;

BOOL IsOnline()
{
    return Gf_GetAppMode() == APPMODE_ONLINE;
}

// Copies a text into a field of nSize bytes, cut at a character boundary.
void CopyField(char* pszField, int nSize, LPCTSTR lpszText)
{
    if (lpszText == NULL)
    {
        pszField[0] = 0;
        return;
    }
    Gf_CopyNewsText(lpszText, (int)strlen(lpszText), pszField, nSize);
}

// The working buffer of a query or an answer (zero-filled); NULL when it cannot be had.
BYTE* NewWorkBuffer()
{
    // Newly committed pages arrive zeroed from VirtualAlloc, so no memset is needed. The caller
    // owns the buffer and gives it back through FreeWorkBuffer.
    return static_cast<BYTE*>(::VirtualAlloc(NULL, NEWSPANE_WORK_BUFFER, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void FreeWorkBuffer(BYTE* p)
{
    // MEM_RELEASE demands a size of 0 and the address VirtualAlloc returned. NULL is accepted, so
    // callers can release without testing whether the allocation worked.
    if (p != NULL)
        ::VirtualFree(p, 0, MEM_RELEASE);
}

// Blanks removed.
CString WithoutBlanks(LPCTSTR lpszText)
{
    // Going byte by byte does not split double-byte characters: a GBK second byte starts at 0x40,
    // so 0x20 is a blank of its own. Full-width blanks stay in the text.
    CString str;
    for (const char* p = lpszText; *p != 0; p++)
        if (*p != ' ')
            str += *p;
    return str;
}

LPCTSTR SafeText(LPCTSTR lpsz)
{
    return lpsz != NULL ? lpsz : "";
}

// The news keys of the whole records in n bytes of the cache, in their order.
void CollectKeys(const BYTE* pRecords, int n, std::vector<DWORD>& keys)
{
    if (pRecords == NULL)
        return;
    // Records lie back to back, a fixed head followed by titleLength bytes of title, so the next
    // head can start at an odd address. That is why the head is copied out before its fields are
    // read.
    const BYTE* p = pRecords;
    const BYTE* pEnd = pRecords + n;
    while (p + sizeof(NewsTitleRecord) <= pEnd)
    {
        NewsTitleRecord head;
        memcpy(&head, p, sizeof(head));
        // A negative length, or a title reaching past the end, stops the walk. The keys gathered
        // up to there are kept.
        if (head.titleLength < 0 || p + sizeof(head) + head.titleLength > pEnd)
            break;
        keys.push_back((DWORD)head.newsKey);
        p += sizeof(head) + head.titleLength;
    }
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CNewsPane, CPane)
    ON_WM_MEASUREITEM()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_CTLCOLOR()
    ON_LBN_SELCHANGE(IDC_NEWS_TITLE_LIST, OnSelchangeTitleList)
    ON_LBN_DBLCLK(IDC_NEWS_TITLE_LIST, OnDblclkTitleList)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND_RANGE(ID_NEWS_MENU_FIRST, ID_NEWS_MENU_LAST, OnNewsMenuEntry)
    ON_COMMAND_RANGE(ID_NEWS_CUSTOM_FIRST, ID_NEWS_CUSTOM_LAST, OnCustomQuery)
    ON_MESSAGE(WM_NEWS_REQUERY, OnRequery)
    ON_MESSAGE(WM_NETREQ_PROGRESS, OnNetProgress)
    ON_MESSAGE(WM_NEWS_PREVTITLE, OnPrevTitleMessage)
    ON_MESSAGE(WM_NEWS_NEXTTITLE, OnNextTitleMessage)
    ON_MESSAGE(WM_NEWSTEXT_CLOSED, OnNewsTextClosed)
    // Display settings.
    ON_COMMAND_RANGE(ID_NEWS_COLOR_TEXT, ID_NEWS_COLOR_TEXT_FORE, ChooseColor)
    ON_COMMAND_RANGE(ID_NEWS_COLOR_HEADER_TEXT, ID_NEWS_COLOR_HEADER_BACK, ChooseColor)
    ON_COMMAND_RANGE(ID_NEWS_COLOR_NONE, ID_NEWS_COLOR_NONE, ChooseColor)
    ON_COMMAND_RANGE(ID_NEWS_FONT_TITLE, ID_NEWS_FONT_TITLE2, OnFontDialog)
    ON_COMMAND_RANGE(ID_NEWS_FONT_LARGER, ID_NEWS_FONT_SMALLER, OnFontSize)
    ON_COMMAND(ID_NEWS_LINE_SPACE, OnLineSpace)
    ON_COMMAND(ID_NEWS_ROW_COLORS, OnRowColors)
    ON_COMMAND(ID_NEWS_SHOW_DATE, OnShowDate)
    ON_COMMAND(ID_NEWS_SHOW_TIME, OnShowTime)
    ON_UPDATE_COMMAND_UI(ID_NEWS_SHOW_DATE, OnUpdateShowDate)
    ON_UPDATE_COMMAND_UI(ID_NEWS_SHOW_TIME, OnUpdateShowTime)
    ON_WM_INITMENUPOPUP()
    // Query dialogs.
    ON_COMMAND(ID_NEWS_SELECT_QUERY, OnSelectSavedQuery)
    ON_COMMAND(ID_NEWS_QUERY_BY_DATE, OnQueryByDate)
    ON_COMMAND_RANGE(ID_NEWS_QUERY_DEFINE, ID_NEWS_QUERY_INSTANT, OnQueryBuilder)
END_MESSAGE_MAP()
// clang-format on

CNewsPane::CNewsPane()
    : CPane(NEWSPANE_TEMPLATE), m_bNewTitles(0), m_pTextDlg(NULL), m_nQueryIndex(-1), m_crHeaderText(RGB(255, 255, 0)),
      m_crHeaderBack(0), m_nColumnWidth(0), m_nListHeight(0), m_nLineHeight(16), m_nCharWidth(8), m_nVPos(0),
      m_nVMax(0), m_nHPos(0), m_nHRange(0), m_nPage(10), m_nTotalHeight(0), m_bHeightsStale(0), m_bFirstRequery(1),
      m_pCache(NULL), m_bRequeryOnLayout(1), m_bKeepQuery(0), m_pPendingQuery(NULL), m_bPaging(0), m_nDayCursor(0),
      m_crTextBack(0), m_crTextFore(RGB(255, 255, 255)), m_wGoodsId(0xFFFF), m_bQueryCaption(0), m_bRequeryPending(0),
      m_nDateQueryTo(0)
{
    m_nPaneType = PANE_TYPE_NEWS;
    m_nTransferMode = 1;
    m_szExpression[0] = 0;
    m_szKeyword[0] = 0;
    memset(&m_lfHeader, 0, sizeof(m_lfHeader));
    // A negative height asks for a character height of 12 units, without the font's internal
    // leading; a positive one would mean the cell height.
    m_lfHeader.lfHeight = -12;
    m_lfHeader.lfCharSet = GB2312_CHARSET;
    strcpy(m_lfHeader.lfFaceName, "宋体");
    // The defaults, then the user's style file over them.
    SetDefaultStyle();
    SerializeStyleFile(TRUE, Gf_GetNewsStyleFilePath(), TRUE, TRUE);
    HandTextWindowColors();
    m_TitleList.SetListOwner(this);
    m_pCache = new CNewsCache;
    m_pPendingQuery = new NewsQueryRecord;
    // Zeroed so that OnRequestResult can hand a defined record to ProcessTitlesReply even before
    // RequestTitles has stored a query here.
    memset(m_pPendingQuery, 0, sizeof(NewsQueryRecord));
    // The text window object lives with the pane; its window with an opened title.
    m_pTextDlg = new CNewsTextDlg(this);
    HandTextWindowFont();
    HandTextWindowColors();
}

CNewsPane::~CNewsPane()
{
    // Every pane leaves its display settings as the user's current news style.
    StoreStyleFile();
    // After OnDestroy the pointer is NULL and this does nothing; it matters for a pane whose
    // window was never created.
    delete m_pTextDlg;
    delete m_pCache;
    delete m_pPendingQuery;
}

void CNewsPane::SetCaption(LPCTSTR lpszCaption)
{
    // Whole characters within the caption's room of 79 bytes.
    char szCaption[80];
    CopyField(szCaption, sizeof(szCaption), lpszCaption);
    m_strCaption = szCaption;
}

void CNewsPane::SetRestoredQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword)
{
    // The texts are merely stored here. The query itself runs when WM_NEWS_REQUERY reaches
    // OnRequery, which looks at m_bRequeryPending. A NULL text empties its field.
    CopyField(m_szExpression, sizeof(m_szExpression), lpszExpression);
    CopyField(m_szKeyword, sizeof(m_szKeyword), lpszKeyword);
    m_bRequeryPending = 1;
}

// ---- Window -------------------------------------------------------------------------------------

int CNewsPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPane::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Owner-drawn without LBS_HASSTRINGS, so the list stores the value passed as the string
    // pointer itself: that is how news keys become rows. Without LBS_SORT, AddString appends, and
    // the fill order is the display order. The 1 by 1 rectangle is a placeholder until the pane is
    // laid out.
    if (!m_TitleList.Create(WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT,
                            CRect(1, 1, 1, 1), this, IDC_NEWS_TITLE_LIST))
        return -1;
    // The font must be set up before the metrics are taken, as TakeFontMetrics measures this same
    // font.
    m_TitleList.SetFont(&m_TitleList.m_fontTitle, FALSE);
    TakeFontMetrics();
    // OnDestroy counts down again; OnRequestResult uses the number to decide whether the frame
    // should resize the news panes.
    g_nNewsPaneCount++;
    return 0;
}

void CNewsPane::OnDestroy()
{
    g_nNewsPaneCount--;
    CPane::OnDestroy();
    if (m_pTextDlg != NULL)
    {
        // The window is destroyed while its object is still whole, and the pointer is cleared
        // afterwards so that the destructor does not delete it a second time.
        if (m_pTextDlg->GetSafeHwnd() != NULL)
            m_pTextDlg->DestroyWindow();
        delete m_pTextDlg;
        m_pTextDlg = NULL;
    }
}

void CNewsPane::TakeFontMetrics()
{
    CClientDC dc(&m_TitleList);
    // Text metrics belong to the font selected in the device context, so the list's font goes in
    // first and the old one is put back before the context is released.
    CFont* pOld = dc.SelectObject(&m_TitleList.m_fontTitle);
    TEXTMETRIC tm;
    if (dc.GetTextMetrics(&tm))
    {
        // Both sizes are held at 1 or more, so a font reporting zero cannot give an empty scroll
        // step. A height of 16 with an external leading of 2 makes a line of 18.
        m_nCharWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
        m_nLineHeight = tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading : 1;
    }
    dc.SelectObject(pOld);
}

void CNewsPane::OnSetFocus(CWnd* pOldWnd)
{
    CPane::OnSetFocus(pOldWnd);
    // The pane hands the focus on to its list, which is also what lets OnOK recognise Enter as
    // meant for the selected title.
    if (m_TitleList.GetSafeHwnd() != NULL)
        m_TitleList.SetFocus();
}

HBRUSH CNewsPane::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Windows uses the returned brush for the list's background but does not take it over, so
    // m_brBack has to outlive the painting.
    if (nCtlColor == CTLCOLOR_LISTBOX)
        return (HBRUSH)m_brBack.GetSafeHandle();
    return CPane::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CNewsPane::PreTranslateMessage(MSG* pMsg)
{
    // A right-button release on the list is the pane's own (its context menu).
    if (pMsg->message == WM_RBUTTONUP && pMsg->hwnd == m_TitleList.GetSafeHwnd())
    {
        // The point is relative to the list and goes through screen coordinates to become relative
        // to the pane. The casts to short keep negative coordinates negative. Returning TRUE keeps
        // the original message from the list.
        CPoint pt((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam));
        m_TitleList.ClientToScreen(&pt);
        ScreenToClient(&pt);
        SendMessage(WM_RBUTTONUP, pMsg->wParam, MAKELPARAM(pt.x, pt.y));
        return TRUE;
    }
    return CPane::PreTranslateMessage(pMsg);
}

LRESULT CNewsPane::OnNetProgress(WPARAM, LPARAM lParam)
{
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->ShowProgress((int)lParam, ProgressLabelOfClass());
    return 0;
}

void CNewsPane::SetStatusText(LPCTSTR lpszText)
{
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->SetStatusBarText(lpszText);
}

void CNewsPane::ReadTransferMode()
{
    // The setting is read again for each query RequestTitles runs, so a change takes effect
    // without reopening the pane. ASYNC in either case gives mode 2; another value, or none, gives
    // mode 1.
    CString strMode = Gf_ReadUserString("TransferModel", "NewsTitle", "SYNC", 10);
    m_nTransferMode = strMode.CompareNoCase("ASYNC") == 0 ? 2 : 1;
}

// ---- Queries ------------------------------------------------------------------------------------

void CNewsPane::RequestTitles(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode, int nDayFrom, int nDayTo)
{
    // Offline, or before the list window exists, the call does nothing and leaves the cursor,
    // cache and list as they were.
    if (!IsOnline() || m_TitleList.GetSafeHwnd() == NULL)
        return;
    // Pending painting is done now, since a synchronous fetch can hold up this thread for a while.
    UpdateWindow();
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HCURSOR hOldCursor = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    // Mouse input goes to the pane for the length of the fetch; capture, measuring switch and
    // cursor are all put back at the end, also when no buffer could be had.
    SetCapture();
    g_bTitleMeasureOn = FALSE;

    // The three texts as strings first: they may be the pane's own fields.
    const CString strExpression = SafeText(lpszExpression);
    const CString strKeyword = SafeText(lpszKeyword);
    const CString strCode = SafeText(lpszCode);
    NewsQueryRecord query;
    // Fields left unset must read as empty or 0, including the expression, which is copied only
    // when there is one.
    memset(&query, 0, sizeof(query));
    if (!strExpression.IsEmpty())
        CopyField(query.expression, sizeof(query.expression), strExpression);
    CopyField(query.keyword, sizeof(query.keyword), strKeyword);
    CopyField(query.code, sizeof(query.code), strCode);
    query.dateFrom = nDayFrom;
    query.dateTo = nDayTo;

    BYTE* pBuffer = NewWorkBuffer();
    if (pBuffer != NULL)
    {
        // GetNewsTitles moves m_nDayCursor through its reference parameter, so the old value is
        // kept to tell a fresh query from a further block afterwards.
        const int nOldCursor = m_nDayCursor;
        if (nOldCursor == 0)
        {
            // A fresh query also ends a date query's upper limit, which would otherwise keep newer
            // pushed titles out of the list in OnNewsPushed.
            m_TitleList.ResetContent();
            m_nDateQueryTo = 0;
        }
        ReadTransferMode();
        int n = 0;
        if (GpNewsMgr != NULL)
            n = GpNewsMgr->GetNewsTitles(this, &query, pBuffer, NEWSPANE_WORK_BUFFER, m_nDayCursor, m_nTransferMode);
        if (n > 0)
        {
            m_bNewTitles = 1;
            m_TitleList.m_bPageDownAllowed = 1;
            if (nOldCursor == 0)
            {
                // A fresh answer replaces the cache and the list is rebuilt from it; a later block
                // goes in behind what is already there.
                m_pCache->Load(pBuffer, n);
                ShowQueryResult(strExpression, strKeyword, strCode);
            }
            else
            {
                AppendBlock(pBuffer, n);
            }
        }
        else
        {
            *m_pPendingQuery = query;
            // A fresh query replaces the cache too: nothing of the last one is listed again.
            if (nOldCursor == 0)
                m_pCache->Load(pBuffer, 0);
            // In mode 1 no titles is the final answer, and it is shown at once. In mode 2 the
            // titles may still come, and OnRequestResult then reads the reply with the pending
            // query stored above.
            if (nOldCursor == 0 && m_nTransferMode == 1)
                ShowQueryResult(strExpression, strKeyword, strCode);
        }
    }
    FreeWorkBuffer(pBuffer);
    g_bTitleMeasureOn = TRUE;
    ReleaseCapture();
    ::SetCursor(hOldCursor);
}

void CNewsPane::ShowQueryResult(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    // The user's current style over the list; the pane's query stays its own.
    m_bKeepQuery = 1;
    SerializeStyleFile(TRUE, Gf_GetNewsStyleFilePath(), TRUE, FALSE);
    SetStatusText(" ");
    // The pointers are compared, not the texts: a caller may pass the pane's own field, and
    // copying it onto itself is skipped.
    if (lpszExpression != NULL && lpszExpression != m_szExpression)
        CopyField(m_szExpression, sizeof(m_szExpression), lpszExpression);
    if (lpszKeyword != NULL && lpszKeyword != m_szKeyword)
        CopyField(m_szKeyword, sizeof(m_szKeyword), lpszKeyword);

    m_TitleList.SetRedraw(FALSE);
    m_TitleList.ResetContent();
    m_nTotalHeight = 0;
    // The cache's records in reverse order: the last of the answer on top. The
    // keys are gathered in the records' order first and the list filled from
    // its end, so that each insertion is an append. Each title is measured at
    // the column's width as it goes in (the heights summed on the way), so
    // the heights need no second pass over the list.
    std::vector<DWORD> keys;
    CollectKeys(m_pCache->GetBase(), m_pCache->GetUsedSize(), keys);
    // Reserves room for the rows in one go, so a long answer does not make the list grow step by
    // step.
    if (!keys.empty())
        m_TitleList.InitStorage((int)keys.size(), 0);
    m_TitleList.BeginFill(m_nColumnWidth - Gf_GetNewsTitleRightMargin());
    // The test comes before the decrement, so the unsigned index ends cleanly at 0. With three
    // keys the body sees 2, 1, 0, and an empty vector gives no pass.
    for (size_t i = keys.size(); i-- > 0;)
        m_TitleList.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)keys[i]));
    m_nTotalHeight = m_TitleList.EndFill();
    m_TitleList.SetRedraw(TRUE);

    if (m_TitleList.GetCount() > 0)
    {
        // OnRequestResult passes the count before its append as the place where the new items
        // begin; here the full count is passed, since the fill above has measured the rows
        // already.
        UpdateItemHeights(m_TitleList.GetCount());
        m_TitleList.ShowScrollBar(SB_VERT, FALSE);
        m_bHeightsStale = 0;
    }
    else
    {
        // An empty answer is signalled by a beep and a status text, and the scroll bars of both
        // pane and list are hidden.
        Gf_NewsBeep();
        CString strEmpty;
        strEmpty.LoadString(IDS_NEWS_NOTHING_FOUND);
        SetStatusText(strEmpty);
        ShowScrollBar(SB_VERT, FALSE);
        m_TitleList.ShowScrollBar(SB_VERT, FALSE);
    }
    m_TitleList.Invalidate();

    // The page's news query text.
    CString strQuery = SafeText(lpszExpression);
    CString strKeyword = SafeText(lpszKeyword);
    strKeyword.Trim();
    if (!strKeyword.IsEmpty())
        strQuery += " && " + strKeyword;
    if (lpszCode != NULL && *lpszCode != 0)
    {
        strQuery += CString(" && ") + lpszCode;
        m_strCode = lpszCode;
    }
    // The cast gives NULL when the pane has no page of this type, and the text is then not stored.
    if (CPage* pPage = dynamic_cast<CPage*>(GetPage()))
        pPage->m_strNewsQuery = strQuery;
}

void CNewsPane::AppendBlock(const BYTE* pRecords, int n)
{
    // The bytes the cache took (its records whole), listed at the end.
    const int nUsedBefore = m_pCache->GetUsedSize();
    // The growth of the cache is passed on, not n: from 5000 to 6200 used bytes, the last 1200 are
    // listed. When the cache refuses the block the list stays unchanged.
    if (m_pCache->AppendBlock(pRecords, n))
        AppendTitles(m_pCache->GetUsedSize() - nUsedBefore);
}

void CNewsPane::AppendTitles(int n)
{
    if (n <= 0)
        return;
    // The new records are the last n bytes of the cache, so n must reach back exactly to the start
    // of a record; otherwise the walk in CollectKeys would read a title as a head.
    const int nUsed = m_pCache->GetUsedSize();
    const int nStart = nUsed - n;
    if (nStart < 0 || m_pCache->GetBase() == NULL)
        return;
    std::vector<DWORD> keys;
    CollectKeys(m_pCache->GetBase() + nStart, n, keys);
    // Inserted unmeasured with drawing off: whoever appends measures the new
    // items at the column's width right after (UpdateItemHeights, RemeasureItems).
    const BOOL bMeasure = g_bTitleMeasureOn;
    g_bTitleMeasureOn = FALSE;
    m_TitleList.SetRedraw(FALSE);
    // Keys go in here in the order of the records, whereas ShowQueryResult lists its records from
    // the last to the first.
    for (DWORD dwKey : keys)
        m_TitleList.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)dwKey));
    m_TitleList.SetRedraw(TRUE);
    // The former value is restored rather than TRUE, because RequestTitles calls this with
    // measuring already off and still needs it off.
    g_bTitleMeasureOn = bMeasure;
}

int CNewsPane::OnRequestResult(int nStatus, int nLength)
{
    CPane::OnRequestResult(nStatus, nLength);
    BYTE* pBuffer = NewWorkBuffer();
    // Without a reply, a manager or a buffer the titles are skipped, but the steps after this
    // block still run, so a lost answer also frees the waiting pane.
    if (pBuffer != NULL && GpNewsMgr != NULL && GetReplyLength() > 0)
    {
        // Cursor and row count are taken before the reply is processed: the first tells a fresh
        // answer from a further block, the second is the index of the first row to measure after
        // an append.
        const int nOldCursor = m_nDayCursor;
        const int nOldCount = m_TitleList.GetCount();
        const int n = GpNewsMgr->ProcessTitlesReply(reinterpret_cast<const BYTE*>(GetReplyBuffer()), GetReplyLength(),
                                                    m_pPendingQuery, pBuffer, m_nDayCursor);
        if (n > 0)
        {
            if (nOldCursor == 0)
            {
                m_pCache->Load(pBuffer, n);
                const NewsQueryRecord query = *m_pPendingQuery;
                // Each array is one byte longer than its field and starts zeroed, so a field
                // filled to its last byte still ends in a zero after the copy.
                char szExpression[sizeof(query.expression) + 1] = "";
                char szKeyword[sizeof(query.keyword) + 1] = "";
                char szCode[sizeof(query.code) + 1] = "";
                memcpy(szExpression, query.expression, sizeof(query.expression));
                memcpy(szKeyword, query.keyword, sizeof(query.keyword));
                memcpy(szCode, query.code, sizeof(query.code));
                ShowQueryResult(szExpression, szKeyword, szCode);
            }
            else
            {
                AppendBlock(pBuffer, n);
                UpdateItemHeights(nOldCount);
            }
        }
    }
    // Every answer, lost or not, frees the next restored pane.
    g_bAsyncRequeryFree = TRUE;
    m_TitleList.m_bPageDownAllowed = 1;
    // With other news panes open the frame is asked to resize them; a single pane needs no such
    // round.
    if (g_nNewsPaneCount > 1)
    {
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_FRAME_RESIZENEWSPANES);
    }
    FreeWorkBuffer(pBuffer);
    return 1;
}

LRESULT CNewsPane::OnRequery(WPARAM, LPARAM)
{
    // The counter is compared again at the end: an unchanged value means no answer will call
    // OnRequestResult, and the flag has to be freed here instead.
    const long nSent = AsyncRequestsSent();
    if (IsOnline() && m_bRequeryPending)
    {
        // The restored query runs once in the pane's life. Later messages merely clear the pending
        // mark and settle the flag.
        if (m_bFirstRequery)
        {
            m_bPaging = 1;
            RequestTitles(m_szExpression, m_szKeyword, NULL, 0, 0);
            if (GpNewsMgr != NULL)
                GpNewsMgr->LoadNewsSources(this);
            m_bFirstRequery = 0;
        }
        m_bRequeryPending = 0;
    }
    // A requery that sent nothing (offline, no right, answered from the table)
    // gets no answer: the next restored pane must not wait for one.
    if (AsyncRequestsSent() == nSent)
        g_bAsyncRequeryFree = TRUE;
    return 0;
}

long CNewsPane::AsyncRequestsSent()
{
    // Without a manager both readings in OnRequery are 0, which counts as nothing sent.
    return GpNewsMgr != NULL ? GpNewsMgr->GetAsyncRequestsSent() : 0;
}

void CNewsPane::Refresh()
{
    // A fresh query from the newest day: the list is reloaded.
    m_nDayCursor = 0;
    RequestOwnQuery();
}

void CNewsPane::RunDialogQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    const char* pszExpression = SafeText(lpszExpression);
    // Leading blanks would otherwise become part of the stored expression, which pushed titles are
    // later matched against.
    while (*pszExpression == ' ')
        pszExpression++;
    CopyField(m_szExpression, sizeof(m_szExpression), pszExpression);
    CopyField(m_szKeyword, sizeof(m_szKeyword), lpszKeyword);
    m_strCode = SafeText(lpszCode);
    // With no saved query selected, OnNewsPushed takes the code from m_strCode, set just above.
    m_nQueryIndex = -1;
    m_bQueryCaption = 1;
    m_bPaging = 1;
    m_nDayCursor = 0;
    RequestOwnQuery();
}

void CNewsPane::RunQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode)
{
    // Both dates are 0, so no date range is asked for. The caller has to zero m_nDayCursor
    // beforehand, or the answer is appended to the present list.
    RequestTitles(lpszExpression, lpszKeyword, lpszCode, 0, 0);
}

void CNewsPane::RequestOwnQuery()
{
    // RequestTitles copies the texts before it changes any of them.
    RequestTitles(m_szExpression, m_szKeyword, m_strCode, 0, 0);
}

// ---- Commands -----------------------------------------------------------------------------------

void CNewsPane::OnNewsMenuEntry(UINT nID)
{
    if (!IsOnline())
        return;
    CString strCaption, strExpression;
    // Without a frame service or an entry under this number the command ends before the caption or
    // cursor is touched.
    if (GpPaneFrameService == NULL ||
        !GpPaneFrameService->GetNewsMenuEntry(int(nID - ID_NEWS_MENU_FIRST), strCaption, strExpression))
        return;
    m_nQueryIndex = -1;
    m_bQueryCaption = 0;
    SetCaption(strCaption);
    m_bPaging = 1;
    m_nDayCursor = 0;
    RunQuery(strExpression, "", "");
}

void CNewsPane::OnCustomQuery(UINT nID)
{
    // k counts from 1 for the message to the user, while Gf_GetNewsQuery counts from 0: id 21123
    // gives k = 2 and query index 1.
    const int k = int(nID - ID_NEWS_CUSTOM_FIRST) + 1;
    m_bPaging = 1;
    m_nDayCursor = 0;
    if (g_NewsQueries.GetSize() < k)
    {
        CString strText;
        strText.Format("自定新闻查询%d未设定！", k);
        AfxMessageBox(strText);
    }
    else if (CQuery* pQuery = Gf_GetNewsQuery(k - 1))
    {
        m_bQueryCaption = 0;
        SetCaption(pQuery->m_szName);
        // Own copies of the texts, so the run does not lean on the query object's buffers while it
        // works.
        const CString strExpression = pQuery->m_szExpression;
        const CString strKeyword = pQuery->m_szKeyword;
        RunQuery(strExpression, strKeyword, "");
    }
    m_bQueryCaption = 1;
    Invalidate();
}

void CNewsPane::OnOK()
{
    // GetFocus may return a temporary wrapper rather than the member object, so the window handles
    // are compared as well. With the focus elsewhere, Enter goes to the main window.
    if (GetFocus() == &m_TitleList || (GetFocus() != NULL && GetFocus()->m_hWnd == m_TitleList.m_hWnd))
        OpenSelectedNews();
    else if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, IDOK);
}

void CNewsPane::OnDblclkTitleList()
{
    OpenSelectedNews();
}

// ---- Keyboard input -----------------------------------------------------------------------------

void CNewsPane::OnKeyboardInput(LPCTSTR lpszCode)
{
    if (lpszCode == NULL)
        return;
    // The second character (not byte) must be a blank.
    const BYTE* p = reinterpret_cast<const BYTE*>(lpszCode);
    if (p[0] == 0)
        return;
    // A lead byte of 0x81 to 0xFE with a second byte of 0x40 to 0xFE counts as one character of
    // two bytes. For a one-character text the byte tested next is the closing zero, and the input
    // is ignored.
    const int nFirst = (p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE) ? 2 : 1;
    if (p[nFirst] != ' ')
        return;
    const CString strText = WithoutBlanks(lpszCode);
    if (strText.IsEmpty())
        return;
    // Saved query names are tried before the prefixes, so a query whose name begins with S is
    // found here and not taken for an expression.
    for (int i = 0; i < g_NewsQueries.GetSize(); i++)
    {
        CQuery* pQuery = Gf_GetNewsQuery(i);
        if (pQuery != NULL && strText.CompareNoCase(pQuery->m_szName) == 0)
        {
            m_nQueryIndex = i;
            // The fields are emptied and filled again from the query's texts by ShowQueryResult.
            // The index set above makes pushed titles use this query's code.
            m_szExpression[0] = 0;
            m_szKeyword[0] = 0;
            m_bQueryCaption = 1;
            m_nDayCursor = 0;
            const CString strExpression = pQuery->m_szExpression;
            const CString strKeyword = pQuery->m_szKeyword;
            RunQuery(strExpression, strKeyword, "");
            return;
        }
    }
    const BYTE* q = reinterpret_cast<const BYTE*>((LPCTSTR)strText);
    CString strRest;
    CString strCode;
    BOOL bError = FALSE;
    // Prefixes are accepted in half or full width; 0xA3 0xBB is the full-width semicolon in GB2312
    // and 0xA3 0xAC the full-width comma. A code keeps the present expression and keyword and
    // narrows them: "; 600000" becomes ";600000" and then the code "600000".
    if (q[0] == ';' || (q[0] == 0xA3 && q[1] == 0xBB))
    {
        strRest = (LPCTSTR)(q + (q[0] == ';' ? 1 : 2));
        if (strRest.GetLength() > 10)
            bError = TRUE;
        else
            strCode = strRest;
    }
    else if (q[0] == 'S' || q[0] == 's')
    {
        strRest = (LPCTSTR)(q + 1);
        // 79 bytes leave room for the closing zero in an 80-byte text. A new expression drops the
        // old keyword: "s abc" becomes "sabc" and then the expression "abc".
        if (strRest.GetLength() > 79)
            bError = TRUE;
        else
        {
            CopyField(m_szExpression, sizeof(m_szExpression), strRest);
            m_szKeyword[0] = 0;
        }
    }
    else if (q[0] == ',' || (q[0] == 0xA3 && q[1] == 0xAC))
    {
        strRest = (LPCTSTR)(q + (q[0] == ',' ? 1 : 2));
        // The same limit of 79 bytes as for the expression. The expression stays, so the keyword
        // filters the present query further.
        if (strRest.GetLength() >= 80)
            bError = TRUE;
        else
            CopyField(m_szKeyword, sizeof(m_szKeyword), strRest);
    }
    else
        return;
    if (bError)
    {
        CString strMessage;
        strMessage.LoadString(IDS_NEWS_BAD_INPUT);
        AfxMessageBox(strMessage);
        return;
    }
    m_nQueryIndex = -1;
    m_bQueryCaption = 1;
    m_nDayCursor = 0;
    RunQuery(m_szExpression, m_szKeyword, strCode);
}

// ---- Pushed titles ------------------------------------------------------------------------------

BOOL CNewsPane::MatchTitle(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode,
                           const NewsTitleRecord* pRecord, LPCTSTR lpszTitle)
{
    const char* pszKeyword = SafeText(lpszKeyword);
    const char* pszCode = SafeText(lpszCode);
    // The three conditions must all hold, and an empty one passes. The expression is calculated
    // against the record's type, and a result of 0 rejects the title.
    if (lpszExpression != NULL && *lpszExpression != 0)
    {
        CUlvestra ulvestra;
        if (ulvestra.CalcQueryExpression(lpszExpression, pRecord->type) == 0)
            return FALSE;
    }
    // A plain, case-sensitive search; a missing title is treated as an empty one and fails a given
    // keyword.
    if (*pszKeyword != 0 && strstr(SafeText(lpszTitle), pszKeyword) == NULL)
        return FALSE;
    // The code may stand anywhere in the record's code, so "6000" also accepts "600000".
    if (*pszCode != 0 && strstr(pRecord->stkcode, pszCode) == NULL)
        return FALSE;
    return TRUE;
}

void CNewsPane::OnReceive(BYTE, void*)
{
    // Pushed titles come with their length (OnNewsPushed).
}

void CNewsPane::OnNewsPushed(BYTE, const void* pPacket, int nLength)
{
    NewsPushedTitle title;
    // A packet that cannot be read as a pushed title is dropped before the pane's state is
    // touched.
    if (!Gf_ReadNewsPush(pPacket, nLength, title))
        return;
    BOOL bAccept = FALSE;
    // An expression beginning with ALL in either case, with no keyword, accepts the title without
    // calling MatchTitle.
    if (_strnicmp(m_szExpression, "ALL", 3) == 0 && m_szKeyword[0] == 0)
        bAccept = TRUE;
    else
    {
        CString strCode = m_strCode;
        // A stale index (queries deleted since, or a page file's value) is none.
        if (m_nQueryIndex != -1)
        {
            CQuery* pQuery = Gf_GetNewsQuery(m_nQueryIndex);
            if (pQuery != NULL)
                strCode = pQuery->m_szCode;
            else
                m_nQueryIndex = -1;
        }
        bAccept = MatchTitle(m_szExpression, m_szKeyword, strCode, &title.head, title.pszTitle);
    }
    // A limit of 0 means none. A title of the limit day itself still passes; a later one is turned
    // away even if it matched.
    if (m_nDateQueryTo != 0 && title.head.daydate > m_nDateQueryTo)
        bAccept = FALSE;
    if (!bAccept || m_TitleList.GetSafeHwnd() == NULL)
        return;
    // The cache comes first: a title it does not take gets no row, so the list holds no key
    // without a record.
    if (m_pCache->Append(&title.head, title.pszTitle) <= 0)
        return;
    // Only the lowest bit of important enters the key: 3 gives 1 and 2 gives 0.
    const DWORD dwKey = Gf_MakeNewsKey(WORD(title.head.important & 1), DWORD(title.head.num));
    m_TitleList.InsertString(0, reinterpret_cast<LPCTSTR>((UINT_PTR)dwKey));
    // The new title on top (measured by the list as it went in) counts in the
    // list's height: the bar follows it. Titles inserted unmeasured are counted
    // by whoever measures them.
    if (g_bTitleMeasureOn)
    {
        m_nTotalHeight += m_TitleList.GetItemHeight(0);
        UpdateVerticalBar();
    }
}

// ---- Context menu -------------------------------------------------------------------------------

void CNewsPane::OnPrepareContextMenu(HMENU hSubMenu)
{
    CWnd* pMain = AfxGetMainWnd();
    // The frame's menu bar is the source of the custom query texts; without it the context menu
    // keeps the texts it has.
    HMENU hBar = pMain != NULL && pMain->GetSafeHwnd() != NULL ? ::GetMenu(pMain->GetSafeHwnd()) : NULL;
    if (hSubMenu == NULL || hBar == NULL)
        return;
    for (UINT k = 0; k < 3; k++)
    {
        const UINT nID = ID_NEWS_CUSTOM_FIRST + k;
        char szText[128] = "";
        // A result of 0 can mean a missing item or one with an empty text. The second call tells
        // them apart: a missing item is passed over, an empty text is carried across.
        if (::GetMenuStringA(hBar, nID, szText, sizeof(szText), MF_BYCOMMAND) <= 0)
        {
            MENUITEMINFOA info = {sizeof(info)};
            info.fMask = MIIM_ID;
            if (!::GetMenuItemInfoA(hBar, nID, FALSE, &info))
                continue;
        }
        // By command id among the menu's own items: they move when the pane base
        // inserts a popup above them, and the query popup above them (the
        // frame's own menu) carries the same ids.
        const int nItems = ::GetMenuItemCount(hSubMenu);
        for (int nPos = 0; nPos < nItems; nPos++)
        {
            // GetMenuItemID gives -1 for an item that opens a popup, so popups never match here
            // and the submenus are not searched.
            if (::GetMenuItemID(hSubMenu, nPos) == nID)
            {
                ::ModifyMenuA(hSubMenu, (UINT)nPos, MF_BYPOSITION | MF_STRING, nID, szText);
                break;
            }
        }
    }
}
