#pragma once
// CToolBar: a bar of buttons (the system's toolbar control) docked on an
// edge of its parent. A click sends WM_COMMAND with the button's command id
// to the parent, which routes it like a menu command.
//
// LoadToolBar(id) takes the TOOLBAR resource of that id from the resource
// chain and the BITMAP of the same id from the module that has it (one
// image per button, left to right, the image size given by the resource).
// A TOOLBAR resource is read in either layout: 16-bit fields (version 1,
// width, height, count, then the command ids) as the usual resource
// compilers write it, or 32-bit fields (width, height, count, then the
// command ids) as GNU windres writes it; ID_SEPARATOR (0) is a gap. The
// layout is told apart by the resource's size, and any other size is refused.
//
// At idle each button is asked through CCmdUI under its command id
// (Enable, SetCheck: 0 up, 1 down, 2 indeterminate); with no handler in the
// frame's route a button is disabled.
//
// Button styles combine the control's button style (low word) and state
// (high word), TBBS_DISABLED being the opposite of the control's enabled state.
#include "FrameworkDefs.h"
#include "ControlBar.h"
#include "String.h"
#include <commctrl.h>

class CFrameWnd;

#define TBBS_BUTTON        MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR     MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX      MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP         MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP    (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN      MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE      MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_NOPREFIX      MAKELONG(TBSTYLE_NOPREFIX, 0)
#define TBBS_CHECKED       MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED       MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED      MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN        MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED       MAKELONG(0, TBSTATE_WRAP)
#define TBBS_ELLIPSES      MAKELONG(0, TBSTATE_ELLIPSES)
#define TBBS_MARKED        MAKELONG(0, TBSTATE_MARKED)

// The resource type of toolbars.
#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCE(241)
#endif

class FWAPI CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    // Frees the button images.
    virtual ~CToolBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // dwCtrlStyle: TBSTYLE_ styles of the control (TBSTYLE_FLAT ...); dwStyle:
    // window and CBRS_ styles; rcBorders: room around the buttons.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // Button size (image plus edges) and image size.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    CSize GetButtonSize() const { return m_sizeButton; }
    CSize GetImageSize() const { return m_sizeImage; }
    // The bar's height when docked on the top or bottom edge.
    void SetHeight(int cyHeight);

    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
    // The images of the buttons (a bitmap resource of the chain, or a bitmap the bar takes over).
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    BOOL SetBitmap(HBITMAP hbmImageWell);
    // One button per id (ID_SEPARATOR: a gap), images taken in order; NULL
    // ids: nIDCount empty buttons to be set with SetButtonInfo.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    virtual int GetCount() const override;
    // The index of the button with the command id, -1 when none.
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    // The button's rectangle in the bar's client coordinates (empty for a bad index).
    virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    // For a separator iImage is its width.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;

    virtual void SetBarStyle(DWORD dwStyle) override;
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    HBITMAP m_hbmImageWell; // the images the control shows (ours)
    CSize m_sizeButton;
    CSize m_sizeImage;
    int m_cyHeight;   // SetHeight; 0: from the button size
    BOOL m_bVertical; // the buttons are laid out one per row

    BOOL GetButton(int nIndex, TBBUTTON* pButton) const;
    void SetButton(int nIndex, const TBBUTTON* pButton);
    // Puts a button per row (vertical edges) or all in one row.
    void ArrangeButtons(BOOL bVertical);
    CSize CalcLayout(BOOL bStretch, BOOL bHorz);

    DECLARE_MESSAGE_MAP()
};
