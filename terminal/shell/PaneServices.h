#pragma once
// What the panes and the page ask of the main frame and of subsystems that
// come later: the frame's status bar, progress display, borrowed popups, goods
// group commands, index ticker and the active document's page-dialog mode
// (GpPaneFrameService, set by the frame when it is made and cleared when it
// goes), the code-entry popup (GpCodeInputService) and the style-preset and
// news-title hooks (function pointers, NULL: nothing happens).
// Without a frame service: status bar shown, no progress, no popups, page
// dialog mode 0.
#include "FrameworkDefs.h"
#include "String.h"

class CWnd;
class CTimerManager;
class CStringArray;
struct QuotePaneParam;

class CPaneFrameService
{
public:
    virtual ~CPaneFrameService() {}
    // The frame's status-bar flag (non-zero: shown).
    virtual BOOL GetStatusBarFlag() = 0;
    // Sets the flag and applies it at once (menu check of 59393, bar shown or hidden).
    virtual void SetStatusBarFlag(BOOL bShown) = 0;
    // The progress area of the status bar ("%d%%"; the text is not shown).
    virtual void ShowProgress(int nPercent, LPCTSTR lpszText) = 0;
    // Popups the frame owns and lends to the pane menus (NULL when none).
    virtual HMENU GetDynamicQuoteMenu() = 0;
    virtual HMENU GetNewsSourceMenu(CString& strText) = 0;
    virtual HMENU GetNewsQueryMenu(CString& strText) = 0;
    virtual HMENU GetOutsideInfoMenu() = 0;
    // Shows a goods group in the active quote pane (or a new one in its place).
    virtual void ShowGoodsGroup(BYTE byGroupId) = 0;
    virtual void ShowGoodsGroupByName(int nMode, LPCTSTR lpszGroupName) = 0;
    // The index ticker bar's CStockBar::SetQuote.
    virtual void SetStockBarQuote(int nType, const void* pRecord, int nRedraw, int nSlot) = 0;
    // The active document's page-dialog mode (0 save, 1 delete, 2 rename).
    virtual int GetPageDialogMode() = 0;
    // The user's choice of a goods group (the group-select dialog): FALSE when cancelled.
    virtual BOOL SelectGoodsGroup(CString& strGroupName) = 0;
    // ---- For the quote panes and the code entry (defaults: no frame behind them) ----
    // The frame's record of the next quote pane (CCoordinator::SetQuotePaneParam).
    virtual void SetQuotePaneParam(const QuotePaneParam& param) {}
    // The active pane of the current page (CCoordinator::GetActivePane as a window); NULL when none.
    virtual CWnd* GetActivePaneWindow() { return NULL; }
    // Appends the page names of the active document (CQuovexDoc::GetPageNames);
    // FALSE when there is no active document.
    virtual BOOL GetPageNames(CStringArray& arNames) { return FALSE; }
    // The document's LinkWnd setting (CQuovexDoc::GetLinkWnd / SetLinkWnd).
    virtual BOOL GetLinkWnd() { return FALSE; }
    virtual void SetLinkWnd(BOOL bLink) {}
    // TRUE while the main frame closes (its shutting-down flag).
    virtual BOOL IsFrameClosing() { return FALSE; }
    // ---- For the news panes ----
    // Entry nIndex of the frame's news menus (command 19999 + nIndex): its caption and
    // query expression; FALSE when there is no such entry.
    virtual BOOL GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression) { return FALSE; }
    // The text of the frame's status bar (nothing without one).
    virtual void SetStatusBarText(LPCTSTR lpszText) {}
    // Rewrites the custom news query items of the frame's menus from the saved queries.
    virtual void UpdateCustomQueryMenu() {}
};

extern CPaneFrameService* GpPaneFrameService;

// The code-entry popup of the program; made on first use by the code-entry work.
class CCodeInputService
{
public:
    virtual ~CCodeInputService() {}
    // A new popup window owned by the main window, not shown yet (NULL when it cannot be made).
    virtual CWnd* CreatePopup(CWnd* pMainWnd) = 0;
    // Its entry control.
    virtual CWnd* GetEntryControl(CWnd* pPopup) = 0;
};

extern CCodeInputService* GpCodeInputService;
// Where the main frame takes the program's code-entry service from while its
// window lives (the program sets it to the quote library's
// Gf_GetCodeInputService; NULL: the frame leaves GpCodeInputService alone).
typedef CCodeInputService* (*PFN_GET_CODE_INPUT_SERVICE)();
extern PFN_GET_CODE_INPUT_SERVICE Gf_CodeInputServiceSource;
// The popup once made (lives to the end of the run).
extern CWnd* GpCodeInputDlg;

// The outside timer manager of the start-up (NULL before it and after it).
extern CTimerManager* GpTimerManager;

// Hooks of the style presets and of the news title handling.
typedef void (*PFN_STYLE_PRESET)(int nStyle);
// pRecord: the record-type byte followed by the title record; nLength: its bytes.
typedef void (*PFN_NEWS_TITLE)(BYTE byType, const void* pRecord, int nLength);
extern PFN_STYLE_PRESET Gf_SetQuoteColorStyle;
extern PFN_STYLE_PRESET ApplyNewsStylePreset;
extern PFN_STYLE_PRESET Gf_SetGraphSysStyle;
extern PFN_NEWS_TITLE OnNewsTitlePushed;

// Shows a pane's context menu (TrackPopupMenu by default); tests put a recorder here.
typedef BOOL (*PFN_TRACK_PANE_MENU)(HMENU hSubMenu, UINT nFlags, int x, int y, HWND hWndOwner);
extern PFN_TRACK_PANE_MENU Gf_TrackPaneMenu;

// The answers with or without a frame service.
BOOL Gf_GetStatusBarFlag();
void Gf_SetStatusBarFlag(BOOL bShown);
void Gf_ShowProgress(int nPercent, LPCTSTR lpszText);
int Gf_GetPageDialogMode();
