#pragma once
// Helpers of the quote pane tests: a frame service that answers as a frame
// without status bar, menus or pages would, and the title group a pane shows.
#include "GroupManager.h"
#include "PaneServices.h"
#include "QuotePane.h"
#include "TitleGroupItem.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quotetest
{
// Tests derive from it for what they record.
class CQuietFrameService : public CPaneFrameService
{
public:
    BOOL GetStatusBarFlag() override { return TRUE; }
    void SetStatusBarFlag(BOOL) override {}
    void ShowProgress(int, LPCTSTR) override {}
    HMENU GetDynamicQuoteMenu() override { return NULL; }
    HMENU GetNewsSourceMenu(CString&) override { return NULL; }
    HMENU GetNewsQueryMenu(CString&) override { return NULL; }
    HMENU GetOutsideInfoMenu() override { return NULL; }
    void ShowGoodsGroup(BYTE) override {}
    void ShowGoodsGroupByName(int, LPCTSTR) override {}
    void SetStockBarQuote(int, const void*, int, int) override {}
    int GetPageDialogMode() override { return 0; }
    BOOL SelectGoodsGroup(CString&) override { return FALSE; }
};

// The title group pszGroup of these titles (added, or its titles replaced) shown by the pane.
inline void ShowTitleGroup(CQuotePane* pPane, const char* pszGroup, std::initializer_list<int> ids)
{
    CTitleGroupItem* pGroup = new CTitleGroupItem;
    pGroup->m_strName = pszGroup;
    for (int n : ids)
        pGroup->m_aIds.Add(WORD(n));
    if (GpTitleGroups->IsGroupExist(pszGroup))
    {
        GpTitleGroups->UpdateTitleGroup(pszGroup, pGroup->m_aIds);
        delete pGroup;
    }
    else
        GpTitleGroups->AddGroup(pGroup);
    ASSERT_TRUE(pPane->SetTitleGroup(pszGroup, TRUE));
}
} // namespace quotetest
