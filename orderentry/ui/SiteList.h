#pragma once
// The sites of the settings file ([ServerGroup1] to [ServerGroup<n>]) as the
// login and communication settings dialogs list them.
#include "ComboBox.h"
#include "String.h"

#include <vector>

// "ServerGroup<n>".
CString Gf_SiteSection(int nSite);
// [Login] ServerCount capped by the sites the file holds: the number of the
// last ServerGroup<n> section at or below it (0 when none).
int Gf_ReadSiteCount();
// The sites 1 to nCount that the file holds, in order, with their numbers: a
// missing section is no site (a damaged count or a gap lists nothing for it).
// The file's section names are read once, so a huge count costs nothing.
struct SiteName
{
    int nSite;
    CString strName;
};
std::vector<SiteName> Gf_ReadSites(int nCount);
// The ServerName of those sites.
std::vector<CString> Gf_ReadSiteNames(int nCount);
// Empties the list and adds the names of those sites, each entry's data its site number.
void Gf_FillSiteList(CComboBox& list, int nCount);
// The site number of a list entry; 0 for no entry.
int Gf_SiteOfEntry(CComboBox& list, int nEntry);
// The entry of a site: the one listing it, else the last one of a lower
// number, else the first; -1 for an empty list.
int Gf_EntryOfSite(CComboBox& list, int nSite);
