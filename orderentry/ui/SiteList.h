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
// The ServerName of sites 1 to nCount, up to the last site the file holds; a
// missing section between them is an empty site. The file's section names are
// read once, so a damaged count (a huge number) costs nothing.
std::vector<CString> Gf_ReadSiteNames(int nCount);
// Empties the list and adds the names of sites 1 to nCount.
void Gf_FillSiteList(CComboBox& list, int nCount);
