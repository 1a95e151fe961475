#include "SiteList.h"

#include "Profile.h"
#include "TradeSettings.h"

#include <string>

CString Gf_SiteSection(int nSite)
{
    CString strSection;
    strSection.Format("ServerGroup%d", nSite);
    return strSection;
}

int Gf_ReadSiteCount()
{
    const std::vector<int> present = Gf_NumberedSections("ServerGroup", 1, Gf_ReadIniInt("Login", "ServerCount", 0));
    return present.empty() ? 0 : present.back();
}

std::vector<CString> Gf_ReadSiteNames(int nCount)
{
    std::vector<CString> names;
    const std::vector<int> present = Gf_NumberedSections("ServerGroup", 1, nCount);
    if (present.empty())
        return names;
    // Up to the last site the file holds: a count beyond it makes no sites.
    names.resize((size_t)present.back());
    for (int n : present)
        names[(size_t)n - 1] = Gf_ReadIniString(Gf_SiteSection(n), "ServerName", "", 128);
    return names;
}

void Gf_FillSiteList(CComboBox& list, int nCount)
{
    list.ResetContent();
    const std::vector<CString> names = Gf_ReadSiteNames(nCount);
    list.SetRedraw(FALSE);
    for (const CString& strName : names)
        list.AddString(strName);
    list.SetRedraw(TRUE);
}
