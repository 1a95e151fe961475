#pragma once
// CCantrelDlg: the order-entry client's main property sheet, a modeless
// window without parent. This first form holds the title, the broker's
// name and one blank page; the order pages, timers, tray icon and hand-over
// come with the sheet itself.
#include "PropertyPage.h"
#include "PropertySheet.h"
#include "String.h"

class CCantrelDlg : public CPropertySheet
{
public:
    explicit CCantrelDlg(LPCTSTR pszTitle);
    virtual ~CCantrelDlg();

    // Stores the broker's name that the sheet shows (body with the application).
    void SetCustomName(LPCTSTR pszName);
    const CString& GetCustomName() const { return m_strCustomName; }

    // Creates the modeless window without parent in the given style.
    BOOL CreateSheet(DWORD dwStyle);
    // The style the window was created in (0 before).
    DWORD GetCreateStyle() const { return m_dwCreateStyle; }

    // Restores the stored orders of the settings file.
    void RestoreStoredOrders();

protected:
    CString m_strCustomName;
    DWORD m_dwCreateStyle;
    CPropertyPage m_blankPage;
};
