#include "HtmlCtrl.h"

#include "NoteLoginDlg.h"

#include "GoodsManager.h"
#include "ModalAnswerer.h"

#include <string.h>

namespace
{
const char APP_PREFIX[] = "app:";
const int APP_PREFIX_LENGTH = 4;
} // namespace

IMPLEMENT_DYNAMIC(CHtmlCtrl, CHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CHtmlView)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

BOOL CHtmlCtrl::CreateFromStatic(UINT nId, CWnd* pParent)
{
    if (pParent == NULL || pParent->GetSafeHwnd() == NULL)
        return FALSE;
    HWND hPlaceholder = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nId);
    if (hPlaceholder == NULL)
        return FALSE;
    RECT rc;
    ::GetWindowRect(hPlaceholder, &rc);
    ::MapWindowPoints(NULL, pParent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    if (!Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rc, pParent, nId, NULL))
        return FALSE;
    // The view takes the placeholder's place in the tab order, then the placeholder goes.
    ::SetWindowPos(m_hWnd, hPlaceholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::DestroyWindow(hPlaceholder);
    return TRUE;
}

void CHtmlCtrl::Navigate(LPCTSTR lpszUrl)
{
    Navigate2(lpszUrl, 0, NULL, NULL, NULL, 0);
}

void CHtmlCtrl::OnAppCmd(LPCTSTR) {}

void CHtmlCtrl::OnBeforeNavigate2(LPCTSTR lpszUrl, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* pbCancel)
{
    if (lpszUrl != NULL && _strnicmp(lpszUrl, APP_PREFIX, APP_PREFIX_LENGTH) == 0)
    {
        OnAppCmd(lpszUrl + APP_PREFIX_LENGTH);
        *pbCancel = TRUE;
    }
}

BOOL CHtmlCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_CHAR)
    {
        CWnd* pParent = GetParent();
        if (pParent != NULL && !pParent->IsKindOf(RUNTIME_CLASS(CNoteLoginDlg)))
        {
            pParent->SetFocus();
            // A character the parent took is not typed a second time into the page.
            if (pParent->PreTranslateMessage(pMsg))
                return TRUE;
        }
    }
    return CHtmlView::PreTranslateMessage(pMsg);
}

void CHtmlCtrl::OnDestroy()
{
    ReleaseBrowser();
    // The plain window's handling: the view's expects a frame around it.
    CWnd::OnDestroy();
}

int CHtmlCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CHtmlCtrl::PostNcDestroy() {}

bool Gf_CheckInfoGoodsCode(char* pszCode, BYTE byMode, int nBufferSize)
{
    if (pszCode == NULL || GpGoodsManager == NULL || nBufferSize < 1)
        return false;
    CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(pszCode);
    if (pGoods == NULL)
    {
        WORD wCount = 0;
        CGoodsMainInfo** ppFound = GpGoodsManager->FindGoodsBySpell(pszCode, &wCount);
        if (ppFound == NULL || wCount == 0 || ppFound[0] == NULL)
        {
            AfxMessageBox("无此股票或期货!");
            return false;
        }
        pGoods = ppFound[0];
        char szCode[sizeof(pGoods->m_szCode) + 1];
        pGoods->GetCode(szCode);
        // The buffer holds what fits of the code and its zero.
        int nCopy = (int)strlen(szCode);
        if (nCopy > nBufferSize - 1)
            nCopy = nBufferSize - 1;
        memcpy(pszCode, szCode, nCopy);
        pszCode[nCopy] = '\0';
    }
    if (byMode == 1)
    {
        if (pGoods->m_byExchange < 11 || pGoods->m_byExchange > 14)
        {
            AfxMessageBox("请选择上海、深圳、香港的股票!");
            return false;
        }
        return true;
    }
    if (byMode != 0)
    {
        AfxMessageBox("请选择股票或期货");
        return false;
    }
    return true;
}
