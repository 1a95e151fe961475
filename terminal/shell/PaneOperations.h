#pragma once
// Operations of the pane kinds built outside the shell, which the main frame
// finds on a CPane with dynamic_cast: a pane class derives from the interface
// it offers. A pane without one gets the default (nothing happens).
#include "FrameworkDefs.h"
#include "GoodsGroupItem.h"
#include "QuotePaneParam.h"
#include "String.h"

class CWnd;
class CByteArray;
class CWordArray;

// A quote list pane.
class IQuotePaneOperations
{
public:
    virtual ~IQuotePaneOperations() {}
    // Sets a new pane up from the frame's request; FALSE when it cannot be.
    virtual BOOL InitGoods(QuotePaneParam) { return FALSE; }
    // The group selection dialog; FALSE when cancelled.
    virtual BOOL SelectGroupsByDialog() { return FALSE; }
    // Rebuilds the columns.
    virtual void ResetColumns() {}
    // Scrolls to the request's start row.
    virtual void ScrollToRow(QuotePaneParam) {}
    // Re-registers the visible rows.
    virtual void SyncVisibleRows() {}
    // Shows the system goods group of the key byte.
    virtual BOOL SetSystemGroup(BYTE, CString) { return FALSE; }
    // The goods of the selected row; FALSE without a selection.
    virtual BOOL GetSelectedGoodsId(WORD*) { return FALSE; }
    // Copies the definition of the goods group shown.
    virtual void GetGoodsGroup(CGoodsGroupItem*) {}
    // Registers the visible goods again.
    virtual void RegisterVisibleGoods() {}
    // The name of the goods group shown.
    virtual CString GetGoodsGroupName() const { return CString(); }
    // The name of the title group shown.
    virtual CString GetTitleGroupName() const { return CString(); }
    virtual void SetGoodsGroup(LPCTSTR) {}
    // Reloads the goods group it shows (the group was changed).
    virtual void ReloadGoodsGroup() {}
    // Redraws its visible rows from the offline store / the live items.
    virtual void RefreshOfflineQuotes() {}
    virtual void RefreshQuotes() {}
    // Shows another title group (the group dialogs).
    virtual BOOL SetTitleGroup(CString, BOOL) { return FALSE; }
    // The title ids of its columns in column order, the goods ids of its rows in row order.
    virtual void GetColumnTitleIds(CByteArray&) const {}
    virtual void GetRowGoodsIds(CWordArray&) {}
};

// A chart pane.
class IChartPaneOperations
{
public:
    virtual ~IChartPaneOperations() {}
    // Replaces the graphs by those of a graph type; FALSE when refused.
    virtual BOOL SetGraphType(int) { return FALSE; }
    // The graph type's default graphs for the goods and its goods group; FALSE when refused.
    virtual BOOL LoadDefaultGraphs(int, WORD, const CGoodsGroupItem*) { return FALSE; }
    // Period in minutes.
    virtual void SetPeriod(int, BOOL) {}
    // The goods group of the pane's goods list (read and set by the frame).
    virtual void GetGoodsGroup(CGoodsGroupItem*) {}
    virtual void SetGoodsGroup(const CGoodsGroupItem*) {}
    // Shows the next goods of its goods list (the page loop).
    virtual void PlayNextGoods() {}
    virtual COLORREF GetBackgroundColor() { return RGB(0, 0, 0); }
    virtual WORD GetGoodsId() { return 0xFFFF; }
    // The graph type of the main graph, -1 when it holds none.
    virtual int GetMainGraphType() { return -1; }
    // A K-line chart shows or hides its main-chart indicator.
    virtual void ToggleMainIndicator() {}
    // The title the caption shows for the pane.
    virtual CString GetPaneTitle() { return CString(); }
    // The main graph's type, -1 when the pane holds no graph.
    virtual int GetGraphType() { return -1; }
    // TRUE for the chart types 105 to 108, 110, 111, 134 to 136, 139, 146 to 149 and 167.
    virtual BOOL IsChartType() { return FALSE; }
};

// A pane with a floating window that docks at the pane's edges.
class IFloatingWindowOperations
{
public:
    virtual ~IFloatingWindowOperations() {}
    virtual CWnd* GetFloatingWindow() { return NULL; }
    virtual BOOL CanDock() { return FALSE; }
    virtual void SetDocked(BOOL) {}
    virtual BOOL IsDocked() { return FALSE; }
    // The list box's item heights summed from its top item up to its selected one.
    virtual int GetHeightToSelection() { return 0; }
    // The frame has moved the window to where the user dropped its outline.
    virtual void EndFloatingMove() { SetDocked(FALSE); }
    // TRUE once for each press on the window's drag area that the window passed
    // on to the frame: only such a press starts the frame's drag of its outline.
    virtual BOOL TakeDragPress() { return FALSE; }
};

// Moves a window rectangle (screen coordinates) into the work area of the
// monitor it lies most on, made no larger than that area: a window placed by
// a drag, a docking or a view switch never leaves the screen.
void Gf_KeepRectOnScreen(RECT& rect);

// A market statistics pane.
class IMarketStatPaneOperations
{
public:
    virtual ~IMarketStatPaneOperations() {}
    // Shows the rankings of statistics code 41 to 48; FALSE for any other code.
    virtual BOOL SetExchange(BYTE) { return FALSE; }
};

// A news pane.
class INewsPaneOperations
{
public:
    virtual ~INewsPaneOperations() {}
    // The goods whose news it shows; -1 when none.
    virtual short GetGoodsId() { return -1; }
    // The colour commands 21130 and 21131.
    virtual void OnColorCommand(UINT) {}
    // A pushed news packet: the record-type byte (1 or 50) followed by the
    // title record and its title, nLength bytes in all.
    virtual void OnNewsPushed(BYTE byType, const void* pPacket, int nLength) {}
};
