#pragma once
// What the main frame's tool, link and help commands ask of windows that other
// parts of the terminal build: the news views (saved query names, the news
// database, the company background, the notice-login page and the server
// information window) and the HTML page box. Each is a function pointer; NULL
// (not filled) behaves as the missing window would: nothing is shown, a dialog
// counts as cancelled. The HTML page box is filled from the start (the
// program's CHtmlDialogBox); tests replace it.
#include "FrameworkDefs.h"
#include "String.h"

class CWnd;

// The self-study information window (the server information dialog).
class IServerInfoWindow
{
public:
    virtual ~IServerInfoWindow() {}
    // TRUE once its text was loaded and its window made.
    virtual BOOL IsTextLoaded() = 0;
    virtual void SetServerText(LPCTSTR lpszText) = 0;
    // Makes the window (once) and shows it in its normal size; marks the text as loaded.
    virtual void CreateAndShow(CWnd* pParent) = 0;
    // Shows the made window again in its normal size.
    virtual void Show() = 0;
};

struct FRAME_TOOL_SERVICES
{
    // clang-format off
    // News views.
    BOOL (*pfnGetNewsQueryName)(int nIndex, CString& strName);         // FALSE: no saved query i
    void (*pfnClearNewsDatabase)();
    void (*pfnShowStkInfoDlg)(CWnd* pParent, LPCTSTR lpszCode);
    void (*pfnRunNoteLoginDialog)(LPCTSTR lpszUrl);                    // the page window, modal
    IServerInfoWindow* (*pfnCreateServerInfoWindow)();                 // owned by the caller
    // The HTML page box with its file (the program's CHtmlDialogBox).
    void (*pfnShowHtmlDialog)(CWnd* pParent, LPCTSTR lpszFile);
    // clang-format on
};

extern FRAME_TOOL_SERVICES g_FrameToolServices;

// The help file of the frame's help commands.
extern const char* const QUOVEX_HELP_FILE; // "quovex_help.chm"

// The stock selection dialog once made (NULL before); the frame forgets it and
// deletes the server information window when it goes.
CWnd* Gf_GetStockSelectDialog();
void Gf_ForgetFrameToolWindows();
