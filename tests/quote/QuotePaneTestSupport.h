#pragma once
// Helpers of the quote pane tests: a frame service that answers as a frame
// without status bar, menus or pages would, and the title group a pane shows.
#include "GroupManager.h"
#include "PaneServices.h"
#include "QuietFrameService.h"
#include "QuotePane.h"
#include "QuoteTestSupport.h"
#include "TitleGroupItem.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quotetest
{
// Tests derive from it for what they record.
using testsupport::CQuietFrameService;

// The title group manager (GpTitleGroups) of a test that finds none: Make
// installs one, Free removes the one Make installed.
class TitleGroupsOfTest
{
public:
    void Make()
    {
        if (GpTitleGroups == NULL)
        {
            GpTitleGroups = new CGroupManager(1);
            m_bOwn = true;
        }
    }
    void Free()
    {
        if (m_bOwn)
        {
            delete GpTitleGroups;
            GpTitleGroups = NULL;
            m_bOwn = false;
        }
    }

private:
    bool m_bOwn = false;
};

// A quote pane (control id 7000) on the parent, with its first layout.
inline void MakeQuotePane(CWnd* pParent, const CRect& rect, CQuotePane*& pPane)
{
    pPane = new CQuotePane;
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, pParent, 7000, NULL));
    pPane->OnInitialUpdate();
}

// The pane's window gone (where it is still there) and its messages handled.
inline void CloseQuotePane(CQuotePane* pPane)
{
    if (pPane != nullptr && ::IsWindow(pPane->m_hWnd))
        pPane->DestroyWindow();
    Pump();
}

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
