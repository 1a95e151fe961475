/*
 * Hosts the system's web browser object inside a view window and carries navigation both ways.
 * OnCreate gets a browser from the current factory, and addresses, sizes and key messages then go
 * down through IHtmlBrowser. Events come up through CBrowserSite::Invoke to FireBeforeNavigate2
 * and the virtual OnBeforeNavigate2, and the cancel answer returns along the same path. Texts are
 * GBK on the view's side and wide on the COM side, converted where the two meet. The browser has
 * to be let go while the view's window still exists, which OnDestroy does.
 */
#include "HtmlView.h"

#include "Dc.h"
#include "TextConvert.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>

namespace
{
// The classes of the system's browser object and its document engine, and the
// browser's event interface.
const CLSID CLSID_BrowserObject = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const CLSID CLSID_DocumentEngine = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
const IID IID_BrowserEvents = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// The in-place site of one browser object in one view: client site, in-place
// site and frame, and the sink of the browser's events.
class CBrowserSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch
{
public:
    // The view is not owned and no reference is held on it, so it must outlive the site.
    explicit CBrowserSite(CHtmlView* pView) : m_pView(pView) {}

    // IUnknown (the site lives as long as its browser; the count is kept for form's sake).
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        // The class has several bases that each derive from IUnknown, so every answer is cast to
        // the base whose method table fits the interface asked for. IUnknown itself gets the same
        // pointer each time, because COM compares objects by it.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *ppv = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == IID_BrowserEvents)
            *ppv = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
    // Reaching zero deletes nothing: the site is a member of CSystemBrowser and goes away with it.
    STDMETHODIMP_(ULONG) Release() override { return --m_nRefs; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** pp) override
    {
        *pp = NULL;
        // The out pointer is cleared even though the call fails, so the caller never reads a stale
        // value.
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* phWnd) override
    {
        *phWnd = m_pView->GetSafeHwnd();
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT prcPos,
                                  LPRECT prcClip, LPOLEINPLACEFRAMEINFO pInfo) override
    {
        *ppFrame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer handed out counts as a reference that the caller will release.
        AddRef();
        *ppDoc = NULL;
        ::GetClientRect(m_pView->GetSafeHwnd(), prcPos);
        *prcClip = *prcPos;
        pInfo->fMDIApp = FALSE;
        // The frame is the top-level window above the view, while GetWindow names the view itself
        // as the window to live in.
        pInfo->hwndFrame = ::GetAncestor(m_pView->GetSafeHwnd(), GA_ROOT);
        pInfo->haccel = NULL;
        pInfo->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus or tool space of ours.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the frame did not use the key, so the browser may go on handling it.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the browser's events; only the one before a navigation is taken.
    STDMETHODIMP GetTypeInfoCount(UINT* pn) override
    {
        *pn = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Two kinds of call arrive here: reads of ambient properties, which have negative ids, and the
    // browser's events. Events other than the one before a navigation are answered with S_OK and
    // ignored.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*,
                        UINT*) override
    {
        // Ambient properties of the site (the page's download control among them).
        if (id < 0 && (wFlags & DISPATCH_PROPERTYGET) != 0)
        {
            if (pResult == NULL)
                return E_INVALIDARG;
            // DISP_E_MEMBERNOTFOUND tells the browser that the site does not give this property,
            // so it keeps its own default.
            return m_pView->GetAmbientProperty(id, pResult) ? S_OK : DISP_E_MEMBERNOTFOUND;
        }
        if (id != DISPID_BEFORENAVIGATE2 || pParams == NULL || pParams->cArgs < 7)
            return S_OK;
        // Arguments come last first: cancel, headers, post data, target, flags, address, the frame.
        VARIANT* pArgs = pParams->rgvarg;
        // With seven arguments stored in reverse, declared position n sits at index 6 - n. The
        // address is declared at position 1 and so is found at 5, the target at position 3 is
        // found at 3, and the cancel flag at position 6 is found at 0.
        std::string strUrl = TextOf(&pArgs[5]);
        std::string strTarget = TextOf(&pArgs[3]);
        std::string strHeaders = TextOf(&pArgs[1]);
        DWORD dwFlags = 0;
        VARIANT vFlags;
        ::VariantInit(&vFlags);
        // The conversion writes to a local variant and leaves the browser's argument alone; if it
        // fails, the flags stay 0.
        if (SUCCEEDED(::VariantChangeType(&vFlags, Deref(&pArgs[4]), 0, VT_I4)))
            dwFlags = (DWORD)vFlags.lVal;
        const void* pPost = NULL;
        DWORD dwPost = 0;
        VARIANT* pPostVar = Deref(&pArgs[2]);
        // A variant without an array, as in a plain link, leaves pArray NULL, and the view then
        // sees no post data and a length of 0.
        SAFEARRAY* pArray = pPostVar != NULL && (pPostVar->vt & VT_ARRAY) ? pPostVar->parray : NULL;
        void* pData = NULL;
        if (pArray != NULL && SUCCEEDED(::SafeArrayAccessData(pArray, &pData)))
        {
            pPost = pData;
            // The element count is used as the length in bytes, which relies on one-byte elements.
            dwPost = pArray->rgsabound[0].cElements;
        }
        // The array stays locked during this call because pPost points into it.
        // FireBeforeNavigate2 copies the bytes, so nothing refers to them once the array is
        // unlocked.
        BOOL bCancel = m_pView->FireBeforeNavigate2(strUrl.c_str(), dwFlags, strTarget.c_str(), pPost, dwPost,
                                                    strHeaders.c_str());
        if (pData != NULL)
            ::SafeArrayUnaccessData(pArray);
        // The answer goes back through the pointer in the argument. VARIANT_TRUE is -1 and not 1,
        // so the BOOL is translated and not just copied.
        if (pArgs[0].vt == (VT_BYREF | VT_BOOL) && pArgs[0].pboolVal != NULL)
            *pArgs[0].pboolVal = bCancel ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Follows references from variant to variant until it reaches one that holds a value. An
    // argument that refers to a VT_BSTR variant yields that inner variant; one holding its value
    // directly is returned as it is.
    static VARIANT* Deref(VARIANT* p)
    {
        while (p != NULL && p->vt == (VT_BYREF | VT_VARIANT))
            p = p->pvarVal;
        return p;
    }
    // Accepts a string held directly or by reference. Other types, VT_EMPTY among them, give an
    // empty string, as does a NULL BSTR. The BSTR still belongs to the caller.
    static std::string TextOf(VARIANT* p)
    {
        p = Deref(p);
        if (p == NULL)
            return std::string();
        BSTR bstr = p->vt == VT_BSTR ? p->bstrVal : p->vt == (VT_BYREF | VT_BSTR) && p->pbstrVal ? *p->pbstrVal : NULL;
        return bstr != NULL ? AfxWideToGbk(bstr) : std::string();
    }

    CHtmlView* m_pView;
    // Starts at 1 for the owning CSystemBrowser, which never releases it.
    ULONG m_nRefs = 1;
};

// The system's web browser object in place in a view.
class CSystemBrowser : public IHtmlBrowser
{
public:
    // The window handle is read once, here, so the view's window must exist before the browser is
    // constructed.
    explicit CSystemBrowser(CHtmlView* pView) : m_site(pView), m_hWndView(pView->GetSafeHwnd()) {}
    // Each browser holds one OLE start of the thread.
    ~CSystemBrowser() override
    {
        // The interfaces have to be released before OLE is shut down on the thread. When the view
        // has already called Release, the pointers are NULL and this call does nothing. The
        // matching OleInitialize is in CreateBrowser.
        Release();
        ::OleUninitialize();
    }

    // Builds the browser step by step and gives FALSE when a needed step fails. Nothing is undone
    // here: whatever was obtained stays in the members, and the destructor releases it.
    BOOL Start()
    {
        if (FAILED(::CoCreateInstance(CLSID_BrowserObject, NULL, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void**>(&m_pObject))))
            return FALSE;
        // The site must be set before activation, since activation asks it for the window and the
        // frame.
        if (FAILED(m_pObject->SetClientSite(static_cast<IOleClientSite*>(&m_site))))
            return FALSE;
        RECT rc;
        ::GetClientRect(m_hWndView, &rc);
        // This makes the browser create its window inside the view. The rectangle is the client
        // area of this moment; later sizes arrive through SetRect.
        if (FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, NULL, static_cast<IOleClientSite*>(&m_site), 0,
                                     m_hWndView, &rc)))
            return FALSE;
        if (FAILED(m_pObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowser))))
            return FALSE;
        // These two interfaces are optional. If a query fails the pointer stays NULL, which
        // SetRect, TranslateAccelerator and Release test for.
        m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace));
        m_pObject->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&m_pActive));
        IConnectionPointContainer* pContainer = NULL;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer))))
        {
            // From here on the browser calls the site's Invoke. The cookie names this connection
            // and is needed again to end it in Release. A failure in this part does not make Start
            // fail.
            if (SUCCEEDED(pContainer->FindConnectionPoint(IID_BrowserEvents, &m_pEvents)))
                m_pEvents->Advise(static_cast<IDispatch*>(&m_site), &m_dwCookie);
            pContainer->Release();
        }
        return TRUE;
    }

    void Navigate(LPCTSTR lpszUrl, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                  const void* pPostData, DWORD dwPostDataLength) override
    {
        if (m_pBrowser == NULL)
            return;
        // COM expects a BSTR, which carries its length in front of the text, so a plain wide
        // string will not do. A NULL address becomes an empty one.
        BSTR bstrUrl = ::SysAllocString(AfxGbkToWide(lpszUrl != NULL ? lpszUrl : "").c_str());
        VARIANT vFlags, vTarget, vPost, vHeaders;
        ::VariantInit(&vFlags);
        ::VariantInit(&vTarget);
        ::VariantInit(&vPost);
        ::VariantInit(&vHeaders);
        vFlags.vt = VT_I4;
        vFlags.lVal = (LONG)dwFlags;
        // A NULL target leaves the variant at VT_EMPTY, so the browser sees an argument not given
        // instead of an empty name. The headers below follow the same rule.
        if (lpszTargetFrameName != NULL)
        {
            vTarget.vt = VT_BSTR;
            vTarget.bstrVal = ::SysAllocString(AfxGbkToWide(lpszTargetFrameName).c_str());
        }
        if (lpszHeaders != NULL)
        {
            vHeaders.vt = VT_BSTR;
            vHeaders.bstrVal = ::SysAllocString(AfxGbkToWide(lpszHeaders).c_str());
        }
        if (pPostData != NULL && dwPostDataLength != 0)
        {
            // Post data travels as a one-dimensional array of bytes counted from 0; 300 bytes give
            // an array of 300 elements.
            SAFEARRAY* pArray = ::SafeArrayCreateVector(VT_UI1, 0, dwPostDataLength);
            void* pData = NULL;
            if (pArray != NULL && SUCCEEDED(::SafeArrayAccessData(pArray, &pData)))
            {
                memcpy(pData, pPostData, dwPostDataLength);
                ::SafeArrayUnaccessData(pArray);
                // The variant now owns the array, and clearing the variant below destroys it. The
                // array is unlocked first because a locked one cannot be destroyed.
                vPost.vt = VT_ARRAY | VT_UI1;
                vPost.parray = pArray;
            }
        }
        // The arguments are input only, so the strings and the array remain ours to free
        // afterwards. vFlags holds a plain number and needs no clearing.
        m_pBrowser->Navigate(bstrUrl, &vFlags, &vTarget, &vPost, &vHeaders);
        ::SysFreeString(bstrUrl);
        ::VariantClear(&vTarget);
        ::VariantClear(&vPost);
        ::VariantClear(&vHeaders);
    }

    // The position and the clip are the same rectangle, so the page fills the area and none of it
    // is cut off.
    void SetRect(const RECT& rcClient) override
    {
        if (m_pInPlace != NULL)
            m_pInPlace->SetObjectRects(&rcClient, &rcClient);
    }

    BOOL TranslateAccelerator(MSG* pMsg) override
    {
        // Only S_OK means the key was used. S_FALSE is a success code too, so a test with
        // SUCCEEDED would swallow keys the browser did not want.
        return m_pActive != NULL && m_pActive->TranslateAccelerator(pMsg) == S_OK;
    }

    // Takes the browser down in order: events first, so that none reaches the view during the
    // rest, then the in-place state, then the object itself. Each pointer is set to NULL after its
    // release, which lets the view and the destructor both call this.
    void Release() override
    {
        if (m_pEvents != NULL)
        {
            if (m_dwCookie != 0)
                m_pEvents->Unadvise(m_dwCookie);
            m_pEvents->Release();
            m_pEvents = NULL;
            m_dwCookie = 0;
        }
        if (m_pActive != NULL)
        {
            m_pActive->Release();
            m_pActive = NULL;
        }
        if (m_pInPlace != NULL)
        {
            m_pInPlace->InPlaceDeactivate();
            m_pInPlace->Release();
            m_pInPlace = NULL;
        }
        if (m_pBrowser != NULL)
        {
            m_pBrowser->Release();
            m_pBrowser = NULL;
        }
        if (m_pObject != NULL)
        {
            m_pObject->Close(OLECLOSE_NOSAVE);
            // The object must forget the site before it is let go, because the site is part of
            // this C++ object and is about to disappear.
            m_pObject->SetClientSite(NULL);
            m_pObject->Release();
            m_pObject = NULL;
        }
    }

private:
    // Held by value, so it is destroyed after the destructor's body, when Release has already cut
    // the browser's links to it.
    CBrowserSite m_site;
    HWND m_hWndView;
    IOleObject* m_pObject = NULL;
    IWebBrowser2* m_pBrowser = NULL;
    IOleInPlaceObject* m_pInPlace = NULL;
    IOleInPlaceActiveObject* m_pActive = NULL;
    IConnectionPoint* m_pEvents = NULL;
    // 0 means that no event connection was made.
    DWORD m_dwCookie = 0;
};

class CSystemBrowserFactory : public IHtmlBrowserFactory
{
public:
    IHtmlBrowser* CreateBrowser(CHtmlView* pView) override
    {
        // In-place objects need OLE on this thread (a second call only counts up).
        if (FAILED(::OleInitialize(NULL)))
            return NULL;
        // Without the document engine the browser would show empty pages.
        IUnknown* pEngine = NULL;
        // The engine object is made only to see that it can be, and is released at once. The OLE
        // start above is taken back on failure because no CSystemBrowser exists yet to do so.
        if (FAILED(::CoCreateInstance(CLSID_DocumentEngine, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&pEngine))) ||
            pEngine == NULL)
        {
            ::OleUninitialize();
            return NULL;
        }
        pEngine->Release();
        CSystemBrowser* pBrowser = new CSystemBrowser(pView);
        if (!pBrowser->Start())
        {
            // The destructor releases what Start obtained and also calls OleUninitialize, so a
            // second call here would upset the count.
            delete pBrowser;
            return NULL;
        }
        return pBrowser;
    }
} s_systemFactory;

// NULL stands for the system factory. An installed factory is not owned, so it must stay alive
// while it is installed.
IHtmlBrowserFactory* s_pFactory = NULL;
} // namespace

IHtmlBrowserFactory* AFXAPI AfxSetHtmlBrowserFactory(IHtmlBrowserFactory* pFactory)
{
    IHtmlBrowserFactory* pPrevious = s_pFactory;
    s_pFactory = pFactory;
    // The previous value comes back as stored, NULL included, so passing it in again restores the
    // earlier state exactly.
    return pPrevious;
}

IHtmlBrowserFactory* AFXAPI AfxGetHtmlBrowserFactory()
{
    // The result is never NULL, which lets OnCreate use it without a test.
    return s_pFactory != NULL ? s_pFactory : &s_systemFactory;
}

IMPLEMENT_DYNAMIC(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m_pBrowserApp(NULL) {}

CHtmlView::~CHtmlView()
{
    ReleaseBrowser();
}

int CHtmlView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // The factory needs the view's window, which exists by now but did not in the constructor. A
    // result of -1 makes Windows give up creating the window.
    m_pBrowserApp = AfxGetHtmlBrowserFactory()->CreateBrowser(this);
    return m_pBrowserApp != NULL ? 0 : -1;
}

// The member is cleared before the browser is released, because taking it down may send messages
// to the view, and OnSize and the other handlers test the member. A second call finds NULL and
// returns.
void CHtmlView::ReleaseBrowser()
{
    if (m_pBrowserApp == NULL)
        return;
    IHtmlBrowser* pBrowser = m_pBrowserApp;
    m_pBrowserApp = NULL;
    pBrowser->Release();
    delete pBrowser;
}

void CHtmlView::OnDestroy()
{
    // Comes before the base handling so that the browser is deactivated while its parent window is
    // still there.
    ReleaseBrowser();
    CView::OnDestroy();
}

void CHtmlView::PostNcDestroy()
{
    CView::PostNcDestroy();
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Sizes can arrive while there is no browser. With one, a client area of 800 by 600 becomes
    // the rectangle 0, 0, 800, 600.
    if (m_pBrowserApp != NULL)
    {
        RECT rc = {0, 0, cx, cy};
        m_pBrowserApp->SetRect(rc);
    }
}

// TRUE tells Windows that the background is done, so the page is not wiped before each repaint.
BOOL CHtmlView::OnEraseBkgnd(CDC* pDC)
{
    // The browser paints the whole area; without one the view's class brush does.
    return m_pBrowserApp != NULL ? TRUE : CView::OnEraseBkgnd(pDC);
}

void CHtmlView::OnDraw(CDC*) {}

DWORD CHtmlView::GetDownloadControlFlags() const
{
    return 0;
}

BOOL CHtmlView::GetAmbientProperty(DISPID dispid, VARIANT* pValue) const
{
    // The ambient download control (the control's DISPID_AMBIENT_DLCONTROL).
    const DISPID DISPID_DOWNLOAD_CONTROL = -5512;
    if (pValue == NULL || dispid != DISPID_DOWNLOAD_CONTROL)
        return FALSE;
    const DWORD dwFlags = GetDownloadControlFlags();
    // Flags of 0 end like an unknown property: FALSE here becomes DISP_E_MEMBERNOTFOUND in Invoke.
    if (dwFlags == 0)
        return FALSE;
    ::VariantInit(pValue);
    pValue->vt = VT_I4;
    pValue->lVal = (LONG)dwFlags;
    return TRUE;
}

void CHtmlView::Navigate2(LPCTSTR lpszUrl, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLength)
{
    if (m_pBrowserApp != NULL)
        m_pBrowserApp->Navigate(lpszUrl, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLength);
}

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* pbCancel)
{
    *pbCancel = FALSE;
}

// Turns a browser's raw arguments into the form OnBeforeNavigate2 takes. An override gets empty
// strings in place of NULL and an empty array when nothing is posted.
BOOL CHtmlView::FireBeforeNavigate2(LPCTSTR lpszUrl, DWORD nFlags, LPCTSTR lpszTargetFrameName, const void* pPostData,
                                    DWORD dwPostDataLength, LPCTSTR lpszHeaders)
{
    CByteArray baPosted;
    if (pPostData != NULL && dwPostDataLength != 0)
    {
        // The handler works on a copy, so changes it makes to the array do not reach the browser.
        baPosted.SetSize((INT_PTR)dwPostDataLength);
        memcpy(baPosted.GetData(), pPostData, dwPostDataLength);
    }
    // Starts as FALSE, so an override that never writes to it lets the navigation go on.
    BOOL bCancel = FALSE;
    OnBeforeNavigate2(lpszUrl != NULL ? lpszUrl : "", nFlags, lpszTargetFrameName != NULL ? lpszTargetFrameName : "",
                      baPosted, lpszHeaders != NULL ? lpszHeaders : "", &bCancel);
    return bCancel;
}

// A key message the browser takes ends here and is not dispatched further; other messages go
// straight to the base class.
BOOL CHtmlView::PreTranslateMessage(MSG* pMsg)
{
    // Keys go to the page first (Tab, Enter in a form, copy), as in a browser.
    if (m_pBrowserApp != NULL && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        m_pBrowserApp->TranslateAccelerator(pMsg))
        return TRUE;
    return CView::PreTranslateMessage(pMsg);
}
