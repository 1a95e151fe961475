#pragma once
// CHtmlView: a view that shows web pages. The page itself is drawn by a
// browser behind the small IHtmlBrowser interface, made by a replaceable
// factory (like the launcher seam): the real factory hosts the system's web
// browser object in place with an event sink; a test installs one of its own
// that records navigations and raises OnBeforeNavigate2.
//
// The view's creation fails when the factory gives no browser. The real
// factory gives none when the browser object or the HTML document engine
// cannot be made (the engine is probed first: a browser without it would only
// show empty pages).
#include "FrameworkDefs.h"
#include "View.h"

#ifndef AFXAPI
#define AFXAPI
#endif
#include "ByteArray.h"
#include "String.h"

#include <oaidl.h>

class CHtmlView;

// One browser in one view. Texts are GBK.
class FWAPI IHtmlBrowser
{
public:
    virtual ~IHtmlBrowser() {}
    virtual void Navigate(LPCTSTR lpszUrl, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                          const void* pPostData, DWORD dwPostDataLength) = 0;
    // Places the page in the view's client area.
    virtual void SetRect(const RECT& rcClient) = 0;
    // The browser's accelerators (Tab among its links, Ctrl+C, ...): TRUE when it took the message.
    virtual BOOL TranslateAccelerator(MSG* pMsg) = 0;
    // Lets the browser object go; the interface is deleted after this.
    virtual void Release() = 0;
};

class FWAPI IHtmlBrowserFactory
{
public:
    virtual ~IHtmlBrowserFactory() {}
    // A browser for the view, whose window exists; NULL when none can be made.
    // The browser tells the view of each navigation with CHtmlView::FireBeforeNavigate2.
    virtual IHtmlBrowser* CreateBrowser(CHtmlView* pView) = 0;
};

// Installs the factory of this process (NULL: the real one); the previous one comes back.
FWAPI IHtmlBrowserFactory* AFXAPI AfxSetHtmlBrowserFactory(IHtmlBrowserFactory* pFactory);
FWAPI IHtmlBrowserFactory* AFXAPI AfxGetHtmlBrowserFactory();

// Installs a factory for a scope and puts the previous one back.
class CHtmlBrowserFactoryScope
{
public:
    explicit CHtmlBrowserFactoryScope(IHtmlBrowserFactory* pFactory) : m_pPrevious(AfxSetHtmlBrowserFactory(pFactory))
    {
    }
    ~CHtmlBrowserFactoryScope() { AfxSetHtmlBrowserFactory(m_pPrevious); }
    CHtmlBrowserFactoryScope(const CHtmlBrowserFactoryScope&) = delete;
    CHtmlBrowserFactoryScope& operator=(const CHtmlBrowserFactoryScope&) = delete;

private:
    IHtmlBrowserFactory* m_pPrevious;
};

class FWAPI CHtmlView : public CView
{
    DECLARE_DYNAMIC(CHtmlView)
public:
    CHtmlView();
    virtual ~CHtmlView();

    // Navigates the browser (nothing without one).
    void Navigate2(LPCTSTR lpszUrl, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = NULL, LPCTSTR lpszHeaders = NULL,
                   LPVOID lpvPostData = NULL, DWORD dwPostDataLength = 0);

    // Before every navigation: set *pbCancel to TRUE to stop it. The default lets it go.
    virtual void OnBeforeNavigate2(LPCTSTR lpszUrl, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel);
    // What a browser calls for each navigation; TRUE when the view cancelled it.
    BOOL FireBeforeNavigate2(LPCTSTR lpszUrl, DWORD nFlags, LPCTSTR lpszTargetFrameName, const void* pPostData,
                             DWORD dwPostDataLength, LPCTSTR lpszHeaders);

    // The browser's accelerators first, then the view's own handling.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnDraw(CDC* pDC) override;

    // The download-control flags (DLCTL_...) the view gives its browser as the
    // ambient property of its site; 0: none given, the browser's defaults.
    virtual DWORD GetDownloadControlFlags() const;
    // The ambient property the browser asks its site for: TRUE with the value
    // for the ones the view gives (the download-control flags), else FALSE.
    BOOL GetAmbientProperty(DISPID dispid, VARIANT* pValue) const;

    // The browser of the view, NULL before creation and after destruction.
    IHtmlBrowser* GetBrowser() const { return m_pBrowserApp; }

protected:
    // Lets the browser go and forgets it.
    void ReleaseBrowser();

    virtual void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    IHtmlBrowser* m_pBrowserApp;

    DECLARE_MESSAGE_MAP()
};
