/*
 * Tests whether a control class can be made by creating and at once releasing one instance, then
 * makes a plain static child window.
 */
#include "ControlSite.h"

#include <objbase.h>

BOOL AFXAPI AfxCreateControl(CWnd* pWnd, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                             CWnd* pParentWnd, UINT nID)
{
    if (pWnd == NULL)
        return FALSE;
    const HRESULT hrInit = ::CoInitialize(NULL);
    IUnknown* pUnknown = NULL;
    const HRESULT hr =
        ::CoCreateInstance(clsid, NULL, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown, (void**)&pUnknown);
    if (pUnknown != NULL)
        pUnknown->Release();
    // S_FALSE also succeeds and needs its CoUninitialize; a failed CoInitialize must not be
    // balanced.
    if (SUCCEEDED(hrInit))
        ::CoUninitialize();
    if (FAILED(hr))
        return FALSE;
    return pWnd->Create("STATIC", lpszWindowName, dwStyle, rect, pParentWnd, nID);
}
