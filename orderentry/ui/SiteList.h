#pragma once
// The sites of the settings file ([ServerGroup1] to [ServerGroup<n>]) as the
// login and communication settings dialogs list them.
#include "ComboBox.h"
#include "String.h"

#include <vector>

// "ServerGroup<n>".
CString Gf_SiteSection(int nSite);
// The ServerName of sites 1 to nCount; a missing section is an empty site.
// The file's section names are read once, so a damaged count (a huge
// number) does not mean a file read per site.
std::vector<CString> Gf_ReadSiteNames(int nCount);
// Empties the list and adds the names of sites 1 to nCount.
void Gf_FillSiteList(CComboBox& list, int nCount);
