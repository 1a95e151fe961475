/*
 * Treats the ServerGroup sections of the settings file as numbered sites and maps between combo
 * box entries and those numbers. The present section numbers are found first, then each name is
 * read, then each entry gets its site number as item data. That number, not the entry's position,
 * identifies a site, because a gap in the numbering makes the two differ.
 */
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

std::vector<SiteName> Gf_ReadSites(int nCount)
{
    std::vector<SiteName> sites;
    for (int n : Gf_NumberedSections("ServerGroup", 1, nCount))
        sites.push_back(SiteName{n, Gf_ReadIniString(Gf_SiteSection(n), "ServerName", "", 128)});
    return sites;
}

std::vector<CString> Gf_ReadSiteNames(int nCount)
{
    std::vector<CString> names;
    for (const SiteName& site : Gf_ReadSites(nCount))
        names.push_back(site.strName);
    return names;
}

void Gf_FillSiteList(CComboBox& list, int nCount)
{
    list.ResetContent();
    const std::vector<SiteName> sites = Gf_ReadSites(nCount);
    list.SetRedraw(FALSE);
    for (const SiteName& site : sites)
    {
        const int nEntry = list.AddString(site.strName);
        if (nEntry >= 0)
            list.SetItemData(nEntry, (DWORD_PTR)site.nSite);
    }
    list.SetRedraw(TRUE);
}

int Gf_SiteOfEntry(CComboBox& list, int nEntry)
{
    if (nEntry < 0 || nEntry >= list.GetCount())
        return 0;
    return (int)list.GetItemData(nEntry);
}

int Gf_EntryOfSite(CComboBox& list, int nSite)
{
    const int nCount = list.GetCount();
    if (nCount <= 0)
        return -1;
    // Taking the last match counts on entries in ascending site order. With sites 1, 3 and 5
    // listed, site 4 gives entry 1, and site 0 keeps entry 0.
    int nFound = 0;
    for (int i = 0; i < nCount; i++)
        if ((int)list.GetItemData(i) <= nSite)
            nFound = i;
    return nFound;
}
