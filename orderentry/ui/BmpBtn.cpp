/*
 * Hosts an ActiveX control, chosen by a fixed class id, in an MFC window; Create ignores the class
 * name and create context and returns AfxCreateControl's result.
 */
#include "BmpBtn.h"

#include "ControlSite.h"

IMPLEMENT_DYNCREATE(CBmpBtn, CWnd)

const CLSID& CBmpBtn::GetClsid()
{
    static const CLSID clsid = {0x8E665DA3, 0xF292, 0x4050, {0xA0, 0x1A, 0xFC, 0xC4, 0x23, 0x26, 0x03, 0x64}};
    return clsid;
}

BOOL CBmpBtn::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                     CCreateContext*)
{
    return AfxCreateControl(this, GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}
