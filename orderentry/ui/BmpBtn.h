#pragma once
// CBmpBtn: the window of the picture-button ActiveX control
// {8E665DA3-F292-4050-A01A-FCC423260364}. Create fails cleanly when the
// control's class is not registered.
#include "Wnd.h"

class CBmpBtn : public CWnd
{
    DECLARE_DYNCREATE(CBmpBtn)
public:
    static const CLSID& GetClsid();
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;
};
