#pragma once
// The resizable property sheet and page (anchor rules of
// DynamicControlsManager.h).
//
// cdxCSizingPropPage: a page whose controls follow the page's size. Its
// base OnInitDialog starts the manager (the page's template size is where
// the rules start from); the derived OnInitDialog adds the rules. The page
// lays its controls out whenever its sheet (any CPropertySheet, resizable
// or not) gives it a new size.
//
// cdxCSizingPropSheet: a sheet with a sizing frame and a size grip. Its
// size after creation is the minimum. The tab control stretches with the
// window, the standard buttons keep their distance to the bottom-right
// corner, and every page with a window is moved over the new page area
// (which lays out a sizing page's controls).
#include "FrameworkDefs.h"
#include "PropertyPage.h"
#include "PropertySheet.h"
#include "DynamicControlsManager.h"

class FWAPI cdxCSizingPropPage : public CPropertyPage, public cdxCDynamicControlsManager
{
    DECLARE_DYNAMIC(cdxCSizingPropPage)
public:
    cdxCSizingPropPage();
    explicit cdxCSizingPropPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit cdxCSizingPropPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    virtual ~cdxCSizingPropPage();

    virtual BOOL OnInitDialog() override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

class FWAPI cdxCSizingPropSheet : public CPropertySheet, public cdxCDynamicControlsManager
{
    DECLARE_DYNAMIC(cdxCSizingPropSheet)
public:
    cdxCSizingPropSheet();
    explicit cdxCSizingPropSheet(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    explicit cdxCSizingPropSheet(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    virtual ~cdxCSizingPropSheet();

    virtual BOOL OnInitDialog() override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
