#pragma once
// CNewsPane: the news headline pane of a page (pane type 2). A header strip of
// 20 pixels with the caption of its query above the title list; titles come by
// query (the news database manager's answer, loaded into the pane's own news
// cache, continued with older days on page down) and by push (filtered against
// the pane's query and put on top).
#include "NewsCache.h"
#include "NewsRecords.h"
#include "NewsTitleList.h"
#include "Pane.h"
#include "PaneOperations.h"

class CNewsTextDlg;
#include <commdlg.h>
// The pane's colour command is ChooseColor: not the system's narrow/wide name.
#ifdef ChooseColor
#undef ChooseColor
#endif

// Form template of the pane.
const UINT NEWSPANE_TEMPLATE = 115;
// Messages of the pane.
#define WM_NEWS_REQUERY             (WM_USER + 33)
#define WM_NEWSPANE_NETREQ_PROGRESS (WM_USER + 701)
// The header strip's height.
const int NEWSPANE_HEADER_HEIGHT = 20;
// The working buffer of a query or an answer.
const int NEWSPANE_WORK_BUFFER = 1048576;

// Shared by all news panes.
extern int g_nNewsPaneCount;     // panes with a window
extern BOOL g_bAsyncRequeryFree; // an asynchronous requery after a page load may be sent
extern int g_nAsyncRequeries;

// The list values of a display-settings stream, kept until they are applied.
struct NewsStyleValues
{
    LOGFONT lfTitle;
    COLORREF crText;
    COLORREF crImportantToday;
    COLORREF crImportantOlder;
    COLORREF crBack;
    int bShowDate;
    int bShowTime;
    int nLineSpace;
    COLORREF crEvenRow;
    COLORREF crOddRow;
};

// Colour styles 2-5 copy NewsStyle1.dat-NewsStyle4.dat of the news directory's
// Config folder over newsstyles.dis (the pane base's and the frame's hook).
void Gf_ApplyNewsStylePreset(int nStyle);
// The paths of the style file and of preset n (1-4).
CString Gf_GetNewsStyleFilePath();
CString Gf_GetNewsStylePresetPath(int n);

class CNewsPane : public CPane, public INewsTitleListOwner, public INewsPaneOperations, public IFloatingWindowOperations
{
    DECLARE_SERIAL(CNewsPane)
public:
    CNewsPane();
    virtual ~CNewsPane();

    // ---- Pane operations ----
    virtual PaneType GetPaneType() override { return PANE_TYPE_NEWS; }
    virtual void OnReceive(BYTE byType, void* pRecord) override;
    virtual void OnKeyboardInput(LPCTSTR lpszCode) override;
    virtual void OnPrepareContextMenu(HMENU hSubMenu) override;
    // A fresh query from the newest day with the pane's query (the list is reloaded).
    virtual void Refresh() override;
    virtual int OnRequestResult(int nStatus, int nLength) override;

    // ---- INewsPaneOperations ----
    virtual short GetGoodsId() override { return (short)m_wGoodsId; }
    virtual void OnNewsPushed(BYTE byType, const void* pPacket, int nLength) override;

    // ---- INewsTitleListOwner ----
    virtual CNewsCache* GetNewsCache() override { return m_pCache; }
    virtual void OpenSelectedNews() override;

    // A title query; the texts may be NULL or empty.
    void RequestTitles(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode, int nDayFrom, int nDayTo);
    // TRUE when the pushed title passes the query (case-sensitive containment).
    static BOOL MatchTitle(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode,
                           const NewsTitleRecord* pRecord, LPCTSTR lpszTitle);
    // The three texts of the query builder's instant query (its caption set before).
    void RunDialogQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);

    // Measuring.
    void UpdateItemHeights(int nFrom);
    void RemeasureItems(int nFrom);
    void MeasureItemRange(int nFirst, int nCount);

    // ---- Read by tests and the neighbours ----
    CNewsTitleList& GetTitleList() { return m_TitleList; }
    int GetQueryIndex() const { return m_nQueryIndex; }
    void SetQueryIndex(int nIndex) { m_nQueryIndex = nIndex; }
    LPCTSTR GetExpression() const { return m_szExpression; }
    LPCTSTR GetKeyword() const { return m_szKeyword; }
    const CString& GetCode() const { return m_strCode; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption);
    BOOL IsQueryCaption() const { return m_bQueryCaption; }
    void SetQueryCaption(BOOL bQueryCaption) { m_bQueryCaption = bQueryCaption; }
    int GetDayCursor() const { return m_nDayCursor; }
    int GetTransferMode() const { return m_nTransferMode; }
    const NewsQueryRecord* GetPendingQuery() const { return m_pPendingQuery; }
    int GetColumnWidth() const { return m_nColumnWidth; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetHPos() const { return m_nHPos; }
    int GetHRange() const { return m_nHRange; }
    int GetVPos() const { return m_nVPos; }
    int GetVMax() const { return m_nVMax; }
    int GetPageItems() const { return m_nPage; }
    BOOL AreHeightsStale() const { return m_bHeightsStale; }
    void SetHeightsStale(BOOL bStale) { m_bHeightsStale = bStale; }
    void SetPaging(BOOL bPaging) { m_bPaging = bPaging; }
    // Sets the query texts as a page file restores them, with the requery pending.
    void SetRestoredQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword);

protected:
    int m_bNewTitles;
    CNewsTextDlg* m_pTextDlg;
    CNewsTitleList m_TitleList;
    int m_nQueryIndex;
    char m_szExpression[80];
    char m_szKeyword[80];
    CString m_strCode;
    NewsStyleValues m_readStyle; // read from a stream, applied later
    LOGFONT m_lfHeader;
    CBrush m_brBack;
    COLORREF m_crHeaderText;
    COLORREF m_crHeaderBack;
    int m_nColumnWidth;
    int m_nListHeight;
    int m_nLineHeight;
    int m_nCharWidth;
    int m_nVPos;
    int m_nVMax;
    int m_nHPos;
    int m_nHRange;
    int m_nPage;
    int m_nTotalHeight;
    int m_bHeightsStale;
    int m_bFirstRequery;
    CNewsCache* m_pCache;
    int m_bRequeryOnLayout;
    int m_bKeepQuery;
    // m_nTransferMode: the base's (1 synchronous, 2 asynchronous)
    NewsQueryRecord* m_pPendingQuery;
    int m_bPaging;
    int m_nDayCursor;
    COLORREF m_crTextBack;
    COLORREF m_crTextFore;
    LOGFONT m_lfText;
    WORD m_wGoodsId;
    CString m_strCaption;
    int m_bQueryCaption;
    int m_bRequeryPending;
    // The last day of the time query shown (yyyymmdd), 0 for any other query:
    // pushed titles of later days are not in its range.
    int m_nDateQueryTo;

    void ShowQueryResult(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);
    void AppendTitles(int n);
    // A continuation's records into the cache and at the end of the list.
    void AppendBlock(const BYTE* pRecords, int n);
    void MeasureItemAt(int nIndex);
    // The vertical bar's range, page and position for the items counted in
    // m_nTotalHeight, shown while the titles do not fit on one screen.
    void UpdateVerticalBar();
    void TakeFontMetrics();
    void ReadTransferMode();
    void SetStatusText(LPCTSTR lpszText);
    void RunQuery(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);
    // The pane's own texts, days 0, 0 (fresh or continued by the day cursor).
    void RequestOwnQuery();
    void PlaceList(int cx, int cy);
    // The news manager's count of asynchronous requests sent (0 without a manager).
    static long AsyncRequestsSent();
    // TRUE when this pane is the frame's active view, whose frame the split window shows.
    BOOL IsActiveFrameShown() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnPaint();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSelchangeTitleList();
    afx_msg void OnDblclkTitleList();
    afx_msg void OnOK();
    afx_msg void OnNewsMenuEntry(UINT nID);
    afx_msg void OnCustomQuery(UINT nID);
    afx_msg LRESULT OnRequery(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetProgress(WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

public:
    // ---- The text window (NewsPaneText.cpp) ----
    CNewsTextDlg* GetTextDlg() const { return m_pTextDlg; }
    // Fills the text for a title record (the logo flag by its source).
    void FetchNewsText(const NewsTitleRecord* pRecord, CString& strText);
    void ShowTitleInTextWindow(int nIndex);
    // The text colours and font the window gets.
    COLORREF GetTextBack() const { return m_crTextBack; }
    COLORREF GetTextFore() const { return m_crTextFore; }
    const LOGFONT& GetTextFontDescription() const { return m_lfText; }

    // ---- IFloatingWindowOperations: the open text window ----
    virtual CWnd* GetFloatingWindow() override;
    virtual BOOL CanDock() override;
    virtual void SetDocked(BOOL bDocked) override;
    virtual BOOL IsDocked() override;
    virtual int GetHeightToSelection() override;
    virtual void EndFloatingMove() override;
    virtual BOOL TakeDragPress() override;

protected:
    afx_msg LRESULT OnPrevTitleMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNextTitleMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewsTextClosed(WPARAM wParam, LPARAM lParam);
    // Selects item nIndex (no scroll of the pane) and shows it.
    void SelectAndShow(int nIndex);
    DECLARE_MESSAGE_MAP()

    // ---- Display settings (NewsPaneSettings.cpp) ----
public:
    // The page file's part of the pane and the content of the style files.
    virtual void Serialize(CArchive& ar) override;
    // The stream with the layout of page-file version nVersion (3 for a style file).
    void SerializeStream(CArchive& ar, int nVersion);
    // load: read pszPath (and apply the values with bApply, redrawing unless
    // bNoRedraw); else write the stream there (a work file moved over it).
    // A file that cannot be opened, or a damaged one, changes nothing.
    void SerializeStyleFile(BOOL bLoad, LPCTSTR lpszPath, BOOL bApply, BOOL bNoRedraw);
    void SetDefaultStyle();
    // Colour styles 2-5: the preset's values (the query is kept).
    virtual void SetColorStyle(int nStyle) override;
    virtual void OnColorCommand(UINT nID) override;
    // A smaller line spacing to suggest when a title would be taller than 255
    // pixels with gap nGap, else 0.
    int CheckItemHeights(int nGap);
    void StoreStyleFile() { SerializeStyleFile(FALSE, Gf_GetNewsStyleFilePath(), FALSE, TRUE); }

    const NewsStyleValues& GetReadStyle() const { return m_readStyle; }
    const LOGFONT& GetHeaderFont() const { return m_lfHeader; }
    const LOGFONT& GetTextFont() const { return m_lfText; }
    COLORREF GetHeaderTextColor() const { return m_crHeaderText; }
    COLORREF GetHeaderBackColor() const { return m_crHeaderBack; }
    COLORREF GetTextBackColor() const { return m_crTextBack; }
    COLORREF GetTextForeColor() const { return m_crTextFore; }
    BOOL IsKeepQuery() const { return m_bKeepQuery; }
    void SetKeepQuery(BOOL bKeep) { m_bKeepQuery = bKeep; }
    BOOL IsRequeryPending() const { return m_bRequeryPending; }
    int GetLineHeight() const { return m_nLineHeight; }

protected:
    void ApplyReadStyle(BOOL bNoRedraw);
    void SetTitleFont(const LOGFONT& lf);
    // Lays the pane out again at its present size.
    void LayOutAgain();
    // The text window takes m_crTextBack and m_crTextFore, or m_lfText.
    void HandTextWindowColors();
    void HandTextWindowFont();
    afx_msg void ChooseColor(UINT nID);
    afx_msg void OnFontDialog(UINT nID);
    afx_msg void OnFontSize(UINT nID);
    afx_msg void OnLineSpace();
    afx_msg void OnRowColors();
    afx_msg void OnShowDate();
    afx_msg void OnShowTime();
    afx_msg void OnUpdateShowDate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateShowTime(CCmdUI* pCmdUI);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    // ---- Query dialogs (NewsPaneQueries.cpp) ----
public:
    // The query builder's creation point: runs CNewsQueryDlg in mode 1 or 2.
    void RunQueryBuilder(int nMode);
protected:
    // Expression, keyword and code of the pane's query, each cut to its room.
    void SetQueryTexts(LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);
    afx_msg void OnSelectSavedQuery();
    afx_msg void OnQueryByDate();
    afx_msg void OnQueryBuilder(UINT nID);
};
