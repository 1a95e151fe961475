#pragma once
// CQuotePane: the quote list pane (pane type 1). A grid of goods (rows) by
// quote titles (columns) on dialog template 116 whose only child is the
// program grid (control 1070). It shows the live prices of a goods group,
// keeps only its visible rows registered for price pushes, sorts itself,
// turns pages by itself and keeps its whole state in page files.
//
// This file declares every member; QuotePane.cpp holds construction, layout,
// header row, current row, typed goods, page record and destruction;
// QuotePaneLater.cpp the live update, values, colours, groups and columns,
// commands, sorting, dialogs and period statistics.
#include "ByteArray.h"
#include "DWordArray.h"
#include "ObArray.h"
#include "Pane.h"
#include "PaneFactory.h"
#include "PaneOperations.h"
#include "PtrArray.h"
#include "PtrList.h"
#include "QuoteGridCtrl.h"
#include "QuotePaneFormat.h"
#include "QuotePaneParam.h"
#include "WordArray.h"

#include <string>
#include <unordered_map>

struct CGoodsPriceItem;
struct CGoodsPriceExItem;
class CGoodsGroupItem;
class CStringArray;

// Messages of the quote pane.
#define WM_QUOTE_EDITEND      (WM_USER + 42)
#define WM_QUOTE_EDITBEGIN    (WM_USER + 43)
#define WM_QUOTE_MOVECOLUMN   (WM_USER + 44)
#define WM_QUOTE_REMOVECOLUMN (WM_USER + 45)
#define WM_QUOTE_RELOAD       (WM_USER + 48)
// Paints the cells the pushed packets handled before it changed (posted to itself).
#define WM_QUOTE_PAINTPUSHED  (WM_USER + 49)
// WM_QUOTE_LINKPANE and WM_GRAPH_CHANGEGOODS: the frame's messages to the panes (PaneFactory.h).

// Pane dialog template and the grid's control id.
const UINT QUOTEPANE_TEMPLATE = 116;
const UINT QUOTEPANE_GRID_ID = 1070;
// Tag of the page-file record ("NPTQ").
const DWORD QUOTEPANE_RECORD_TAG = 0x5154504E;
// The timer that re-sorts the rows.
const UINT QUOTEPANE_TIMER_RESORT = 65635;
// Title ids 0..254 (255 means none).
const int QUOTE_TITLE_SLOTS = 255;
const BYTE NO_TITLE = 255;

// One line of DefTitleColor.txt.
struct TitleColorRule
{
    BYTE m_byTitleId;
    int m_nFlash;          // non-zero: the title's cells flash when they change
    BYTE m_byCompareTitle; // 255 none
};

// A cell mark waiting for its colour to be restored.
struct FlashRecord
{
    DWORD m_dwGoodsId;
    WORD m_wGoodsId;
    WORD m_wMode;
    BYTE m_byTitles[11]; // 0 ends the list
    short m_nSign;       // -2 no reference, -1 down, 0 unchanged, 1 up
};

// A goods shown in a row in place of the row's own.
struct RowSubstitute
{
    WORD m_wGoodsId;
    WORD m_wOldGoodsId;
    WORD m_wRow;
};

class CQuotePane : public CPane, public CQuoteGridOwner, public IQuotePaneOperations
{
    DECLARE_SERIAL(CQuotePane)
public:
    CQuotePane();
    virtual ~CQuotePane();

    // ---- Pane operations ---------------------------------------------------------------------
    virtual int GetGoodsIds(CWordArray& arGoodsIds) override;
    virtual void SetColorStyle(int nStyle) override;
    virtual void OnReceive(BYTE byType, void* pRecord) override;
    virtual void OnQuotePacket(BOOL bEnd) override;
    virtual void OnKeyboardInput(LPCTSTR lpszCode) override;
    virtual int OnRequestResult(int nStatus, int nLength) override;
    virtual void Serialize(CArchive& ar) override;
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnInitialUpdate() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnPrepareContextMenu(HMENU hSubMenu) override;

    // ---- The grid's owner --------------------------------------------------------------------
    virtual CWnd* GetGridOwnerWnd() override { return this; }
    virtual int GetGridOwnerMode() override { return m_nMode; }
    virtual int GetGridOwnerRowOrder() override { return m_nRowOrder; }
    virtual void OnGridFocusRowChanged() override;
    virtual void OnGridScrolled() override;
    virtual void OnGridColumnWidthChanged(int nColumn, int nWidth) override;
    virtual void OnGridHeaderClick(int nColumn) override;
    virtual int OnStatHeaderClick(int nColumn) override;
    virtual BOOL MoveColumn(int nFrom, int nTo, BOOL bReformat) override;
    virtual void OnGridEditBegin() override;
    virtual void OnGridEditEnd() override;
    virtual void OnGridDoubleClick(UINT nFlags, CPoint point) override { OnLButtonDblClk(nFlags, point); }
    virtual void OnEnterKey() override;
    virtual void OnFontCommand() override;
    // The grid's double click and the space bar (flags 0, point (1, 1)).
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);

    // ---- Core (layout, rows, header, page record) ----------------------------------------------
    BOOL GetRowGoods(WORD wKeyGoodsId, WORD* pwGoodsId, WORD* pwRow);
    BOOL GetVisibleEntry(WORD nRow, CommodityItem** ppItem);
    void SetCurrentRow(WORD nRow);
    void ClearCellMark(int nRow, int nCol);
    void ClearRows(int nFirst, int nCount);
    void CountVisibleRows();
    // The list row (1-based) shown at a displayed row: through the sort order while one is set.
    int ListRowOf(int nDisplayed) const
    {
        return m_pSortOrder != NULL ? m_pSortOrder[nDisplayed - 1] + 1 : nDisplayed;
    }
    void SetGridRedraw(BOOL bRedraw);
    void ResetTitleList();
    // The columns of the title ids in their order (a title once, no more than 254); the
    // default list when none is left.
    void TakeTitleColumns(const CWordArray& arTitles);
    void ResetRows();
    void ResetFormat();
    void ResetContent();
    void SaveGridState();
    void ResizeGrid();
    void FillHeaderRow();
    void SetGroupCaption(BOOL bMark);
    void ShowTypedGoods(int nFlags, LPCTSTR lpszText);
    void AddTitles(const CByteArray& arTitleIds, const CDWordArray* parWidths);
    BOOL GetGoodsList(CString* pstrCaption, CWordArray* parGoodsIds, WORD* pwCurGoodsId);
    // Builds the visible-row table from the top row and the visible count.
    void BuildVisibleEntries();
    // Clips the visible count to the rows, builds the visible entries and registers their
    // goods in place of arRelease (transfer mode nMode): the manager's result, 0 when
    // there is no manager or nothing to release or register.
    int RegisterVisibleEntries(const CWordArray& arRelease, int nMode);
    // The settings and files the pane reads at construction (again after a failed record).
    void LoadConstructionDefaults();
    // Column titles and row goods for the group dialogs, in order.
    void GetColumnTitleIds(CByteArray& arTitleIds) const;
    void GetRowGoodsIds(CWordArray& arGoodsIds);
    // The grid column of a title, 0 when it is not shown.
    int GetTitleColumn(BYTE byTitleId) const;

    // ---- Live update and registration --------------------------------------------------------
    // (also the frame's quote-pane operations, PaneOperations.h)
    virtual void RegisterVisibleGoods() override;
    virtual void RefreshQuotes() override;
    virtual void RefreshOfflineQuotes() override;
    void FillRows(int nFirstColumn, const CWordArray* parGoodsIds);
    void FlashChangedCells(WORD wGoodsId, WORD wMode, const BYTE* pbyTitles, short nSign);
    BOOL RestoreFlashes();
    void RestoreAllFlashes();
    // The grid row of the first shown row holding the goods, 0 when none shows it.
    int VisibleRowOf(WORD wGoodsId) const;
    void AddGoods(int nCount, const WORD* pwGoodsIds);
    void RemoveGoods(const CWordArray& arGoodsIds);
    void ShowTemporaryGoods(WORD nRow, WORD wGoodsId, WORD wOldGoodsId);
    void RestoreTemporaryGoods(BOOL bFlag);
    void RewriteRow(WORD wGoodsId, WORD nRow);

    // ---- Values and cell formatting ----------------------------------------------------------
    void WriteRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds, const CDWordArray& arValues,
                        CGoodsPriceExItem* pItem);
    void WriteOfflineRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds, const CDWordArray& arValues,
                               CGoodsPriceExItem* pItem);
    void WriteFullItem(int nRow, CGoodsPriceExItem* pItem);
    void WriteTitleCell(int nRow, CGoodsPriceExItem* pItem, BYTE byTitleId);
    // Bid or ask price 1 pushed alone (title 38 or 48), then title 11.
    void WritePushedBidAsk(int nRow, CGoodsPriceExItem* pItem, BYTE byTitleId);
    // Amount and position pushed alone: titles 17, 15, 16 and 14.
    void WritePushedAmounts(int nRow, CGoodsPriceExItem* pItem);
    BOOL SetTitleValueCell(int nRow, CGoodsPriceExItem* pItem, int nLatest, int nReference);
    short FormatPriceWithTrend(CString& strText, int nPrice, int nReference, int nDecimals);
    void ApplyHeaderFont(int nColumn);
    void ApplyCellFont(int nRow, int nColumn);
    void ApplyCellAlignment(BOOL bForce, int nRow, int nColumn);
    void ApplyRowHeight(int nFirstRow, int nLastRow);
    void ApplyHeaderHeight();
    void ApplyColumnWidths(int nColumn, int nWidth);
    void SetFontSize(float fPointSize);

    // ---- Colours ------------------------------------------------------------------------------
    void LoadQuoteColors();
    void SaveQuoteColors();
    void ApplyTitleColors();
    void ResetColumns() { ApplyTitleColors(); }
    void ClearColumns(int nColumnA, int nColumnB);
    BOOL ApplyCompareColor(WORD wGoodsId, BYTE byTitleId, int nRow);

    // ---- Goods groups, title groups and columns ------------------------------------------------
    BOOL InitGoods(QuotePaneParam param);
    BOOL SelectGroupsByDialog();
    void SetGoodsGroup(CString strGroupName);
    virtual void SetGoodsGroup(LPCTSTR lpszGroupName) override { SetGoodsGroup(CString(lpszGroupName)); }
    // The group shown read again from the goods-group manager (system group by key, else by name).
    virtual void ReloadGoodsGroup() override;
    BOOL SetSystemGroup(BYTE byKey, CString strUnused);
    BOOL SetTitleGroup(CString strGroupName, BOOL bNoRefresh);
    void GetGoodsGroup(CGoodsGroupItem* pGroup);
    virtual CString GetGoodsGroupName() const override { return m_strGoodsGroup; }
    CString GetTitleGroupName() const { return m_strTitleGroup; }
    CString GetSystemGroupName(BYTE byKey);
    BOOL RemoveColumn(int nColumn);
    BOOL SetColumnTitle(int nColumn, BYTE byTitleId);
    // The pane's title group replaced with its current columns.
    void StoreTitleGroup();

    // ---- Commands and linking ----------------------------------------------------------------
    int SortByTitle(BYTE byTitleId);
    BOOL GetSelectedGoodsId(WORD* pwGoodsId);
    void ScrollToRow(QuotePaneParam param);
    void SyncVisibleRows();
    void GetNewlyVisibleGoods(CWordArray& arGoodsIds);
    BOOL GetSortedGoodsIds(CWordArray& arGoodsIds);
    void EndGridUpdate();
    void StartBusy();
    void EndBusy();
    BOOL CalcBidAskRatio(WORD wGoodsId, int* pnDifference, float* pfRatio);
    int GetFirstTitleColumn() const { return 1; }
    // Enable, check and text states of the context menu's commands.
    void UpdateMenuStates(HMENU hMenu);
    // The cell font two points larger or smaller (11 to 48); the row height follows.
    void StepCellFont(int nStep);
    // The title of a grid column, NO_TITLE outside the title columns.
    BYTE TitleOfColumn(int nColumn) const;

    // ---- Sorting and timed paging ------------------------------------------------------------
    void ApplySort(BYTE byTitleId, BOOL bAutoResort, int nIntervalSecs);
    // Clears and registers the rows again in their new order, without drawing in between.
    void ShowRowsInNewOrder();
    BOOL SortRows(BYTE byTitleId, BOOL bAscending);
    void SetSortMark(BYTE byTitleId, int nDirection);
    void SetTimedMode(BOOL bOn);
    // The re-sort timer: sorts again while exchange 13 trades.
    void OnResortTimer();
    // One step of the direction cycle of the rankings and header clicks; 0 for an unsortable title.
    int StepSortDirection(BYTE byTitleId);

    // ---- Period statistics -------------------------------------------------------------------
    void FillPeriodStatRows();
    void WritePeriodStatRow(int nRow);
    void SortPeriodStatRows(BYTE byTitleId, BOOL bAscending);
    void RegisterRowsAgain();
    void WritePeriodStatChange(int nRow);

    // ---- Members, in declaration order -------------------------------------------------------
    LOGFONT m_lfBase;
    int m_bColumnScroll;
    int m_nStatSortColumn;
    int m_nColumnScrollSecs;
    int m_bLaidOut;
    CCommodityItemMgr* m_pItems;
    CMapWordToPtr m_mapSubstitutes;
    CObArray* m_pTitles;
    BYTE* m_pTitleColumn;
    CPtrArray m_arTitleRules; // TitleColorRule*
    CPtrList m_lstFlashes;    // FlashRecord*
    // The record waiting in m_lstFlashes for each goods and titles (its key:
    // the goods id and the 11 title bytes).
    std::unordered_map<std::string, POSITION> m_mapPendingFlashes;
    CPtrList m_lstLinkedCharts;
    CPtrArray m_arVisible; // CommodityItem*
    CWordArray m_arToRelease;
    CWordArray m_arRegistered; // the goods the last accepted registration asked for
    int m_bFreshRows;
    BYTE m_nColumns;
    WORD m_nRows;
    CString m_strGoodsGroup;
    CString m_strTitleGroup;
    int m_bGroupMarked;
    CQTPaneFormat* m_pFormat;
    WORD m_nSortInterval;
    WORD m_nPageSecs;
    int m_bRowMarker;
    int m_bVScrollBar;
    int m_bHScrollBar;
    WORD m_nCurRow;
    short* m_pSortOrder;
    WORD m_nTopRow;
    WORD m_nVisibleRows;
    WORD m_nClientHeight;
    int m_bEditIdle;
    BYTE m_nSortTitle;
    BYTE m_nSortDir;
    int m_bRefreshing;
    int m_nQuotePackets;  // pushed packets begun and not ended: their cells are painted later
    BOOL m_bPaintPosted;  // a WM_QUOTE_PAINTPUSHED posted to the pane waits: packets leave the paint to it
    int m_bBusy;
    int m_bFilterGroup;
    CByteArray m_arGroupExchanges;
    CByteArray m_arGroupKinds;
    int m_bAutoResort;
    CString m_strOldUserCode;
    CString m_strOldNote;
    int m_nTitleAlign[QUOTE_TITLE_SLOTS];
    int m_nHeaderHeight;
    int m_bEditing;
    int m_nSavedScrollPos;
    int m_bEditEndDone;
    int m_nMode;
    WORD m_nRowOrder;
    CQuoteGridCtrl m_grid;
    int m_nSysGroupId;
    int m_bSysTitleGroup;
    int m_nGroupMode;
    int m_bItemsSaved;

protected:
    // The page-record fields read so far are kept through a failed load.
    void FreeContent();
    // The column list read and checked (an array and titles this read made,
    // each listed once); throws having freed only what the read made.
    static CObArray* ReadTitleList(CArchive& ar);
    void ApplyLoadedInvariants();
    void InitialGridSetup();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnQuoteReload(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaintPushed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLinkPane(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTitleGroupCommand(UINT nID);
    afx_msg void OnTitleGroupDialog();
    afx_msg void OnGridLines();
    afx_msg void OnQuoteColors();
    afx_msg void OnSelectTitles();
    afx_msg void OnSelectGoods();
    afx_msg void OnRemoveFocusGoods();
    afx_msg void OnSelectGoodsGroup();
    afx_msg void OnSelectTitleGroup();
    afx_msg void OnGroupName(UINT nID);
    afx_msg void OnRemoveFocusColumn();
    afx_msg void OnFreezeColumn(UINT nID);
    afx_msg void OnReplaceTitle();
    afx_msg LRESULT OnMoveColumnMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRemoveColumnMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPeriodStatistics();
    afx_msg void OnEndPeriodStatistics();
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnEditBeginMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEditEndMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLinkCommand();
    afx_msg void OnFontLarger();
    afx_msg void OnFontSmaller();
    afx_msg void OnHeaderRow();
    afx_msg void OnRowMarker();
    afx_msg void OnVScrollBarCommand();
    afx_msg void OnHScrollBarCommand();
    afx_msg void OnPageTurn();
    afx_msg void OnPageTurnInterval();
    afx_msg void OnColumnScroll();
    afx_msg void OnColumnScrollInterval();
    afx_msg void OnSortDialog();
    afx_msg void OnBackgroundInfo();
    afx_msg void OnIndicatorCommand();
    afx_msg void OnPrintCommand();
    afx_msg void OnCellFontCommand();
    afx_msg void OnHeaderFontCommand();
    afx_msg void OnSizesCommand();
    afx_msg void OnRowHeightCommand();
    DECLARE_MESSAGE_MAP()
};

// Fills a pane's alignments from TitleAlign.txt text and its rules from
// DefTitleColor.txt text (one line each per call); exposed for tests.
void Gf_ParseTitleAlignLine(const CString& strLine, int* pnTitleAlign);
// Returns the rule of a line (TRUE) or FALSE when the line makes none; tracks
// the comment state across lines.
BOOL Gf_ParseTitleColorLine(const CString& strLine, BOOL& bInComment, TitleColorRule& rule);

// What the first set-up asks of the main frame: the user's exchange right for
// a system group key, whether the frame's request came from its market
// commands, and the group list dialog (goods and title group names). NULL:
// every right, no market request, no dialog.
typedef BOOL (*PFN_QUOTE_GROUP_RIGHT)(BYTE byKey);
typedef BOOL (*PFN_QUOTE_MARKET_REQUEST)();
typedef BOOL (*PFN_QUOTE_GROUP_LIST)(CWnd* pParent, CString& strGoodsGroup, CString& strTitleGroup);
extern PFN_QUOTE_GROUP_RIGHT Gf_QuoteHasGroupRight;
extern PFN_QUOTE_MARKET_REQUEST Gf_QuoteIsMarketRequest;
extern PFN_QUOTE_GROUP_LIST Gf_QuoteSelectGroupsByDialog;

// The title-group choice of the group dialogs (NULL: no dialog, nothing chosen).
typedef BOOL (*PFN_SELECT_TITLE_GROUP)(CWnd* pParent, CString& strGroupName);
extern PFN_SELECT_TITLE_GROUP Gf_SelectTitleGroupByDialog;
