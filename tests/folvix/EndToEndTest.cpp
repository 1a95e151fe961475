// The page bar made as the terminal makes it, from the shipped default files
// copied into a user directory: tabs by rights, the default tab's page asked
// for, the bar sized by its tabs and the colours of the style in use.
#include "FolvixIds.h"
#include "FolvixTestSupport.h"

#include <gtest/gtest.h>

using folvixtest::BarFolder;
using folvixtest::BarHost;

namespace
{
void CopyShipped(const BarFolder& folder)
{
    const char* const files[] = {"PageBar.txt",       "PageBarTW.txt",     "PageBarEN.txt",     "PageBarStyle.dat",
                                 "PageBarStyle1.dat", "PageBarStyle2.dat", "PageBarStyle3.dat", "PageBarStyle4.dat"};
    for (const char* pszFile : files)
    {
        std::string strSource = folvixtest::ProgramDir() + "Data\\System\\" + pszFile;
        ASSERT_TRUE(CopyFileA(strSource.c_str(), folder.System(pszFile).c_str(), FALSE)) << pszFile;
    }
}

TEST(FolvixEndToEnd, BarFromTheShippedFiles)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    BarFolder folder;
    CopyShipped(folder);
    // Exchanges 1 (futures) and 12 (stocks) only.
    BYTE byExchange[8] = {0x02, 0x10};
    BarHost host;
    ASSERT_TRUE(host.Create(folder, byExchange, 0, 900, IDR_PAGEBAR));
    EXPECT_EQ(1, host.Bar().GetCount());
    EXPECT_EQ((UINT)ID_PAGEBAR_BLANK, host.Bar().GetItemID(0));

    CBCGFolvix& tabs = host.Tabs();
    ASSERT_EQ(3, tabs.GetTabsNum());
    EXPECT_STREQ("上海期货", tabs.GetTabString(0));
    EXPECT_STREQ("上海证券", tabs.GetTabString(1));
    EXPECT_STREQ("我的页面", tabs.GetTabString(2));
    EXPECT_EQ(2, tabs.GetMyPageTab());
    EXPECT_EQ(0, tabs.GetActiveTab());
    EXPECT_EQ(1, host.Bar().GetActiveTab());
    CBCGTabInfo* pMyPage = tabs.GetTab(2);
    ASSERT_EQ(1, pMyPage->m_arMenuPage.GetSize());
    EXPECT_STREQ("*MAINTENANCE*", pMyPage->m_arMenuPage[0]);
    EXPECT_EQ(3, tabs.GetTab(0)->m_arMenuText.GetSize());
    EXPECT_STREQ("SHFE_QUOTE", tabs.GetTab(0)->m_arMenuPage[0]);

    auto requests = host.TakeOpenRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("上海期货", requests[0].first);
    EXPECT_EQ(0, requests[0].second);

    DWORD dwSize = (DWORD)host.Bar().SendMessage(TB_GETBUTTONSIZE);
    int nExpected = tabs.GetAllTabsWidth();
    if (nExpected > GetSystemMetrics(SM_CXMAXIMIZED))
        nExpected = GetSystemMetrics(SM_CXMAXIMIZED);
    EXPECT_EQ(nExpected, (int)LOWORD(dwSize));
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL) + 2, (int)HIWORD(dwSize));

    std::string strStyle = folder.Read("PageBarStyle.dat");
    ASSERT_EQ(24u, strStyle.size());
    EXPECT_EQ(*(const COLORREF*)(strStyle.data() + 4), host.Bar().GetActiveTabTextColor());
    EXPECT_EQ(*(const COLORREF*)(strStyle.data() + 20), host.Bar().GetActiveTrigonColor());

    // The other languages' files give the same tabs in their own words.
    host.Bar().SetLanguageType(2);
    ASSERT_EQ(3, tabs.GetTabsNum());
    EXPECT_STREQ("SHFE FUTURES", tabs.GetTabString(0));
    EXPECT_EQ(2, tabs.GetMyPageTab());
    host.Bar().SetLanguageType(1);
    EXPECT_STREQ("上海證券", tabs.GetTabString(1));

    // Closing as the frame does leaves every file readable for the next start.
    host.Bar().SavePageBarColorToFile();
    EXPECT_EQ(1, host.Bar().WriteAddMenuItemToFile());
    EXPECT_EQ(strStyle, folder.Read("PageBarStyle.dat"));
}
} // namespace
