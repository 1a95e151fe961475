/*
 * Shows a page in a browser view placed inside a dialog and keeps that view on the page it was
 * given. Navigate stores the address in m_strPage, and OnBeforeNavigate2 holds requested addresses
 * against it: commands go to OnAppCmd, the rest pass only if IsPageAddress accepts them. That test
 * brings both addresses to one form with Gf_PageAddressPlace, either a local path or a web site.
 * The goods code check at the end shares no state with the control.
 */
#include "HtmlCtrl.h"

#include "NoteLoginDlg.h"

#include "GoodsManager.h"
#include "ModalAnswerer.h"

#include <mshtmdid.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <string>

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
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates; the two points converted are the rectangle's corners.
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
    // Stored before Navigate2, because OnBeforeNavigate2 compares with it: set afterwards, the new
    // page would be judged by the previous address.
    m_strPage = lpszUrl != NULL ? lpszUrl : "";
    Navigate2(lpszUrl, 0, NULL, NULL, NULL, 0);
}

DWORD CHtmlCtrl::GetDownloadControlFlags() const
{
    // Pictures, videos and sounds of the page, but nothing that runs; no
    // dialogs of the browser's own, no reloads or moves the page asks for.
    return DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS |
           DLCTL_NO_DLACTIVEXCTLS | DLCTL_NO_BEHAVIORS | DLCTL_NO_CLIENTPULL | DLCTL_SILENT;
}

BOOL CHtmlCtrl::IsPageAddress(LPCTSTR lpszUrl) const
{
    if (lpszUrl == NULL || m_strPage.IsEmpty())
        return FALSE;
    if (m_strPage == lpszUrl || _stricmp(lpszUrl, "about:blank") == 0)
        return TRUE;
    CString strPagePath, strPageSite, strPath, strSite;
    if (!Gf_PageAddressPlace(m_strPage, strPagePath, strPageSite) || !Gf_PageAddressPlace(lpszUrl, strPath, strSite))
        return FALSE;
    if (!strPageSite.IsEmpty())
        return strSite == strPageSite;
    // A local page: files of its folder and below.
    const int nSlash = strPagePath.ReverseFind('\\');
    if (nSlash < 0 || strPath.IsEmpty())
        return FALSE;
    // The closing backslash stays in the prefix: for c:\news\a.htm the folder is c:\news\, so
    // c:\news2\b.htm does not match. The folder's own address is refused as not longer.
    const CString strFolder = strPagePath.Left(nSlash + 1);
    return strPath.GetLength() > strFolder.GetLength() && strPath.Left(strFolder.GetLength()) == strFolder;
}

void CHtmlCtrl::OnAppCmd(LPCTSTR) {}

void CHtmlCtrl::OnBeforeNavigate2(LPCTSTR lpszUrl, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* pbCancel)
{
    // Tested before the page check, which would cancel the link as a foreign address without
    // calling OnAppCmd.
    if (lpszUrl != NULL && _strnicmp(lpszUrl, APP_PREFIX, APP_PREFIX_LENGTH) == 0)
    {
        OnAppCmd(lpszUrl + APP_PREFIX_LENGTH);
        *pbCancel = TRUE;
        return;
    }
    // A server's page may not lead the view anywhere else.
    if (!IsPageAddress(lpszUrl))
        *pbCancel = TRUE;
}

BOOL Gf_PageAddressPlace(const char* pszUrl, CString& strLocalPath, CString& strSite)
{
    // Both results start empty: after FALSE neither is set, after TRUE exactly one is, which is
    // how IsPageAddress tells a local page from a web page.
    strLocalPath.Empty();
    strSite.Empty();
    if (pszUrl == NULL || *pszUrl == '\0')
        return FALSE;
    std::string strUrl = pszUrl;
    // Neither the place in the page nor a query changes where it leads.
    const size_t nEnd = strUrl.find_first_of("#?");
    if (nEnd != std::string::npos)
        strUrl.erase(nEnd);
    // The lower-case copy serves the scheme and the site. The path is taken from strUrl instead,
    // since lowering byte by byte could change the second byte of a GBK character.
    std::string strLower = strUrl;
    for (char& c : strLower)
        c = (char)tolower((unsigned char)c);

    const size_t nScheme = strLower.find("://");
    if (strLower.compare(0, 7, "http://") == 0 || strLower.compare(0, 8, "https://") == 0)
    {
        // For http nScheme is 4, so the host begins at 7; if the next slash is at 15, 15 - 4 - 3 =
        // 8 characters are taken. Without a slash the rest of the address is taken.
        const size_t nHostEnd = strLower.find_first_of("/\\", nScheme + 3);
        const std::string strAuthority =
            strLower.substr(nScheme + 3, nHostEnd == std::string::npos ? std::string::npos : nHostEnd - nScheme - 3);
        if (strAuthority.empty() || strAuthority.find('@') != std::string::npos ||
            strAuthority.find('%') != std::string::npos)
            return FALSE;
        strSite = (strLower.substr(0, nScheme + 3) + strAuthority).c_str();
        return TRUE;
    }

    std::string strPath;
    if (strLower.compare(0, 5, "file:") == 0)
    {
        // file:///C:/dir/page.htm, file://C:/dir/page.htm; "%xx" stands for a byte.
        size_t nStart = 5;
        // Any number of slashes is skipped, so a file: address naming a server leaves server/dir,
        // which the drive-letter test below refuses.
        while (nStart < strUrl.size() && (strUrl[nStart] == '/' || strUrl[nStart] == '\\'))
            ++nStart;
        for (size_t i = nStart; i < strUrl.size(); ++i)
        {
            if (strUrl[i] == '%' && i + 2 < strUrl.size() && isxdigit((unsigned char)strUrl[i + 1]) &&
                isxdigit((unsigned char)strUrl[i + 2]))
            {
                strPath += (char)strtol(strUrl.substr(i + 1, 2).c_str(), NULL, 16);
                i += 2;
            }
            else
                strPath += strUrl[i];
        }
    }
    else if (strUrl.size() >= 3 && isalpha((unsigned char)strUrl[0]) && strUrl[1] == ':' &&
             (strUrl[2] == '\\' || strUrl[2] == '/'))
    {
        strPath = strUrl;
    }
    else
    {
        return FALSE;
    }
    // A decoded %00 would end the path early when it is copied through c_str() below, and only its
    // beginning would be compared.
    if (strPath.size() < 3 || !isalpha((unsigned char)strPath[0]) || strPath[1] != ':' ||
        strPath.find('\0') != std::string::npos)
        return FALSE;
    // One form: backslashes, lower case (GBK's second bytes stay as they are), no ".." that climbs out.
    std::string strNormal;
    for (size_t i = 0; i < strPath.size(); ++i)
    {
        const unsigned char c = (unsigned char)strPath[i];
        if (c >= 0x81 && c <= 0xFE && i + 1 < strPath.size())
        {
            strNormal += strPath[i];
            strNormal += strPath[++i];
            continue;
        }
        strNormal += c == '/' ? '\\' : (char)tolower(c);
    }
    // The added backslashes let one search find ".." at the end as well: c:\news\.. is refused,
    // while a name like a..b passes.
    if (("\\" + strNormal + "\\").find("\\..\\") != std::string::npos)
        return FALSE;
    strLocalPath = strNormal.c_str();
    return TRUE;
}

BOOL CHtmlCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_CHAR)
    {
        CWnd* pParent = GetParent();
        if (pParent != NULL && !pParent->IsKindOf(RUNTIME_CLASS(CNoteLoginDlg)))
        {
            // The parent keeps the focus even when it does not take the character, which then goes
            // on to the view's own handling.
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
    // An exact code wins and leaves the buffer as it was; only an unknown text is tried as
    // initials.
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
        // With the default 11 bytes at most 10 of the code are copied, so the zero lands at index
        // 10 at the latest.
        if (nCopy > nBufferSize - 1)
            nCopy = nBufferSize - 1;
        memcpy(pszCode, szCode, nCopy);
        pszCode[nCopy] = '\0';
    }
    // The mode is judged after the replacement, so on a refusal the buffer may already hold the
    // found code.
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
