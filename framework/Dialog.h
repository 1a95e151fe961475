#pragma once
// CDialog: a dialog box over a real dialog window made from a template.
//
// Templates are looked up through the resource chain (ResourceChain.h): the
// current resource module (a language DLL), then the registered modules,
// then the program. The window is made with the wide dialog functions, so
// the template's UTF-16 captions (resource scripts are UTF-8, compiled with
// code page 65001) come out as written; the face names of the template
// ("宋体", ...) are mapped by the system's font substitutes.
//
// Modeless: Create or CreateIndirect, later DestroyWindow. Modal: DoModal,
// which disables the owner and pumps messages (PreTranslateMessage, idle
// processing) until EndDialog. DoModal first offers the dialog to the modal
// seam (ModalAnswerer.h): an installed answerer gets the dialog after
// OnInitDialog, may work it (set controls, call OnOK ...) and answer it, so
// that no test waits on a dialog.
//
// The dialog procedure of every dialog is AfxDlgProc: it runs OnInitDialog
// for WM_INITDIALOG and leaves every other message to the message map.
// A dialog whose window did not move in OnInitDialog and that is owned by a
// disabled window (a modal dialog) or by none is centred over its owner.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "DataExchange.h"
#include "String.h"

class CFont;

// Type of a dialog-initialisation resource (initial strings of list and combo boxes).
#ifndef RT_DLGINIT
#define RT_DLGINIT MAKEINTRESOURCE(240)
#endif

// The dialog procedure of every framework dialog.
FWAPI INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

class FWAPI CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    // For CreateIndirect / InitModalIndirect.
    CDialog();
    // lpszTemplateName: a name (GBK) or MAKEINTRESOURCE id.
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    virtual ~CDialog();

    // ---- Modeless ----------------------------------------------------------------------------
    // pParentWnd NULL: the main window owns the dialog. FALSE when the template
    // is missing or the window could not be made.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    // A template in memory. lpDialogInit: a dialog-initialisation block
    // (RT_DLGINIT layout) run before OnInitDialog's exchange, NULL for none.
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL);

    // ---- Modal -------------------------------------------------------------------------------
    // A template in memory for the next DoModal (the object keeps the pointer).
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL);
    // The value given to EndDialog (IDOK, IDCANCEL, ...); -1 when the dialog
    // could not be made (missing template, or OnInitDialog ended it with -1).
    virtual INT_PTR DoModal();
    // Ends a modal dialog with nResult (DoModal returns it); a modeless one
    // is only hidden (destroy it with DestroyWindow).
    void EndDialog(int nResult);

    // ---- Operations --------------------------------------------------------------------------
    // Dialog units to pixels (the template's font).
    void MapDialogRect(LPRECT lpRect) const;
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }
    // Focus to the next (previous) tab stop, or to the given control, the way
    // the dialog manager moves it (default button and edit selection follow).
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The default push button; GetDefID: MAKELONG(id, DC_HASDEFID), 0 when none.
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    // Runs a dialog-initialisation resource of the chain (type RT_DLGINIT,
    // the template's name) or block: adds its strings to list and combo
    // boxes. TRUE also when there is none; FALSE for a damaged block.
    BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
    BOOL ExecuteDlgInit(LPVOID lpResource, DWORD cbResource = 0);

    // ---- Data exchange -----------------------------------------------------------------------
    // Moves data between the members and the controls (DDX_/DDV_ calls).
    virtual void DoDataExchange(CDataExchange* pDX);
    // FALSE (after the prompt, with the focus on the field) when a value
    // failed its check. Control notifications are not dispatched meanwhile.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // ---- Overridables ------------------------------------------------------------------------
    // After the controls exist: runs the initialisation resource and
    // UpdateData(FALSE). TRUE: the dialog manager gives the focus to the
    // first tab stop; FALSE: the function set the focus itself.
    virtual BOOL OnInitDialog();
    // The template's font, before the controls are made.
    virtual void OnSetFont(CFont* pFont);
    // UpdateData(TRUE), and EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    // EndDialog(IDCANCEL).
    virtual void OnCancel();

    // IsDialogMessage keyboard handling (tab, arrows, Enter, Escape).
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // Commands the dialog does not handle go on to the application.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- Attributes --------------------------------------------------------------------------
    UINT m_nIDHelp;                    // help context (the template's id)
    LPCTSTR m_lpszTemplateName;        // the template (MAKEINTRESOURCE id or name), NULL for indirect
    HGLOBAL m_hDialogTemplate;         // indirect template handle
    LPCDLGTEMPLATE m_lpDialogTemplate; // indirect template
    void* m_lpDialogInit;              // indirect initialisation block
    CWnd* m_pParentWnd;                // the parent or owner given
    HWND m_hWndTop;                    // top-level window disabled by DoModal

protected:
    // Makes the window from a template (cbTemplate 0: size unknown).
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, DWORD cbTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    // DoModal's owner: disables the top-level window when needed.
    HWND PreModal();
    void PostModal();

    afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

private:
    CString m_strTemplateName; // keeps a named template's name alive
    void SetTemplateName(LPCTSTR lpszTemplateName);

    DECLARE_MESSAGE_MAP()
};

// Template resource lookup through the chain: the module that has it (NULL
// when none) and its data and size.
FWAPI HINSTANCE AFXAPI AfxFindDialogTemplate(LPCTSTR lpszTemplateName, LPCDLGTEMPLATE* ppTemplate, DWORD* pcbTemplate);
