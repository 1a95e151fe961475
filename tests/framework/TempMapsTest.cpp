// Temporary wrappers (FromHandle of a handle nobody owns) of every kind are
// freed together by AfxDeleteTempMaps, and kept while the maps are locked.
#include "Wnd.h"
#include "Dc.h"
#include "GdiObject.h"
#include "ImageList.h"
#include "Menu.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
// One kind of temporary wrapper. A wrapper is marked by pointing it at a
// second handle: the wrapper FromHandle gives afterwards is a fresh one
// exactly when it is not marked (a fresh one may sit at the same address).
// GDI objects are left out: their map never hands out a wrapper that no
// longer holds its handle, so such a mark cannot be seen.
struct TempKind
{
    const char* pszName;
    std::function<void*()> fnGet;
    std::function<void(void*)> fnMark;
    std::function<bool(void*)> fnIsMarked;
};

class TempMapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AfxDeleteTempMaps();
        m_hWnd = WindowTest::CreatePlainWindow();
        m_hWndMark = WindowTest::CreatePlainWindow();
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hDCMark = ::CreateCompatibleDC(NULL);
        m_hBrush = ::CreateSolidBrush(RGB(1, 2, 3));
        m_hMenu = ::CreateMenu();
        m_hMenuMark = ::CreateMenu();
        m_hImages = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
        m_hImagesMark = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
        ASSERT_TRUE(m_hWnd && m_hWndMark && m_hDC && m_hDCMark && m_hBrush && m_hMenu && m_hMenuMark && m_hImages &&
                    m_hImagesMark);
    }
    void TearDown() override
    {
        AfxDeleteTempMaps();
        ::DestroyWindow(m_hWnd);
        ::DestroyWindow(m_hWndMark);
        ::DeleteDC(m_hDC);
        ::DeleteDC(m_hDCMark);
        ::DeleteObject(m_hBrush);
        ::DestroyMenu(m_hMenu);
        ::DestroyMenu(m_hMenuMark);
        ImageList_Destroy(m_hImages);
        ImageList_Destroy(m_hImagesMark);
        WindowTest::DrainMessages();
    }

    std::vector<TempKind> Kinds()
    {
        return {
            {"window", [this] { return (void*)CWnd::FromHandle(m_hWnd); },
             [this](void* p) { static_cast<CWnd*>(p)->m_hWnd = m_hWndMark; },
             [this](void* p) { return static_cast<CWnd*>(p)->m_hWnd == m_hWndMark; }},
            {"dc", [this] { return (void*)CDC::FromHandle(m_hDC); },
             [this](void* p) { static_cast<CDC*>(p)->m_hDC = m_hDCMark; },
             [this](void* p) { return static_cast<CDC*>(p)->m_hDC == m_hDCMark; }},
            {"menu", [this] { return (void*)CMenu::FromHandle(m_hMenu); },
             [this](void* p) { static_cast<CMenu*>(p)->m_hMenu = m_hMenuMark; },
             [this](void* p) { return static_cast<CMenu*>(p)->m_hMenu == m_hMenuMark; }},
            {"image list", [this] { return (void*)CImageList::FromHandle(m_hImages); },
             [this](void* p) { static_cast<CImageList*>(p)->m_hImageList = m_hImagesMark; },
             [this](void* p) { return static_cast<CImageList*>(p)->m_hImageList == m_hImagesMark; }},
        };
    }

    HWND m_hWnd = NULL, m_hWndMark = NULL;
    HDC m_hDC = NULL, m_hDCMark = NULL;
    HBRUSH m_hBrush = NULL;
    HMENU m_hMenu = NULL, m_hMenuMark = NULL;
    HIMAGELIST m_hImages = NULL, m_hImagesMark = NULL;
};
} // namespace

TEST_F(TempMapsTest, TemporaryWrappersAreFreedTogetherOnceUnlocked)
{
    std::vector<TempKind> kinds = Kinds();
    for (const TempKind& kind : kinds)
    {
        void* pTemp = kind.fnGet();
        ASSERT_NE(pTemp, nullptr) << kind.pszName;
        EXPECT_EQ(kind.fnGet(), pTemp) << kind.pszName; // the same wrapper while it lives
        kind.fnMark(pTemp);
    }

    // Locked (as while a message is handled): nothing goes.
    AfxLockTempMaps();
    EXPECT_FALSE(AfxDeleteTempMaps());
    for (const TempKind& kind : kinds)
        EXPECT_TRUE(kind.fnIsMarked(kind.fnGet())) << kind.pszName;

    // The last unlock frees them all.
    EXPECT_TRUE(AfxUnlockTempMaps());
    for (const TempKind& kind : kinds)
        EXPECT_FALSE(kind.fnIsMarked(kind.fnGet())) << kind.pszName;

    for (const TempKind& kind : kinds)
        kind.fnMark(kind.fnGet());
    EXPECT_TRUE(AfxDeleteTempMaps());
    for (const TempKind& kind : kinds)
        EXPECT_FALSE(kind.fnIsMarked(kind.fnGet())) << kind.pszName;
}

TEST_F(TempMapsTest, FreeingTemporariesLeavesTheirHandlesAlone)
{
    std::vector<TempKind> kinds = Kinds();
    for (const TempKind& kind : kinds)
        ASSERT_NE(kind.fnGet(), nullptr) << kind.pszName;
    ASSERT_NE(CGdiObject::FromHandle(m_hBrush), (CGdiObject*)NULL);
    EXPECT_TRUE(AfxDeleteTempMaps());
    EXPECT_TRUE(::IsWindow(m_hWnd));
    EXPECT_NE(::GetObjectType(m_hDC), 0u);
    EXPECT_NE(::GetObjectType(m_hBrush), 0u);
    EXPECT_TRUE(::IsMenu(m_hMenu));
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(m_hImages, &cx, &cy));
    EXPECT_EQ(cx, 16);
}
