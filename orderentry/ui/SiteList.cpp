#include "SiteList.h"

#include "Profile.h"
#include "TradeSettings.h"

#include <set>
#include <string>

CString Gf_SiteSection(int nSite)
{
    CString strSection;
    strSection.Format("ServerGroup%d", nSite);
    return strSection;
}

namespace
{
// The numbers n (1 to nCount) of the ServerGroup<n> sections the file has.
// Only the file's section names are read, so a damaged count (a huge
// number) costs nothing.
std::set<int> PresentSites(int nCount)
{
    std::set<int> present;
    if (nCount <= 0)
        return present;
    const int nNames = AfxGetProfileSectionNamesFromFile(g_IniPath, nullptr, 0);
    if (nNames <= 0)
        return present;
    std::vector<CString> sections(nNames);
    const int nGot = AfxGetProfileSectionNamesFromFile(g_IniPath, sections.data(), nNames);
    for (int i = 0; i < nGot && i < nNames; ++i)
    {
        const CString& strName = sections[i];
        if (strName.GetLength() < 12 || strName.Left(11).CompareNoCase("ServerGroup") != 0)
            continue;
        const CString strNumber = strName.Mid(11);
        if (strNumber[0] < '1' || strNumber[0] > '9' || strNumber.GetLength() > 9)
            continue;
        int nValue = 0;
        bool bDigits = true;
        for (int k = 0; k < strNumber.GetLength() && bDigits; ++k)
        {
            bDigits = strNumber[k] >= '0' && strNumber[k] <= '9';
            nValue = nValue * 10 + (strNumber[k] - '0');
        }
        if (bDigits && nValue <= nCount)
            present.insert(nValue);
    }
    return present;
}
}

int Gf_ReadSiteCount()
{
    const int nCount = Gf_ReadIniInt("Login", "ServerCount", 0);
    const std::set<int> present = PresentSites(nCount);
    return present.empty() ? 0 : *present.rbegin();
}

std::vector<CString> Gf_ReadSiteNames(int nCount)
{
    std::vector<CString> names;
    const std::set<int> present = PresentSites(nCount);
    if (present.empty())
        return names;
    // Up to the last site the file holds: a count beyond it makes no sites.
    names.resize((size_t)*present.rbegin());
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
