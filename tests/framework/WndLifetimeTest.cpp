// Windows that delete themselves (PostNcDestroy): once the object is gone,
// nothing of the framework may touch it any more. The objects live on pages
// of their own that lose all access when they are deleted; a vectored
// exception handler notes every touch of such a page and lets it go on.
#include "Wnd.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct ProbePage
{
    void* pBase;
    size_t nSize;
};

std::vector<ProbePage> g_deletedPages;
int g_nTouchesAfterDelete = 0;

LONG CALLBACK NoteTouchAfterDelete(EXCEPTION_POINTERS* pInfo)
{
    const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
    if (pRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || pRecord->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const BYTE* pAddress = reinterpret_cast<const BYTE*>(pRecord->ExceptionInformation[1]);
    for (const ProbePage& page : g_deletedPages)
    {
        const BYTE* pBase = static_cast<const BYTE*>(page.pBase);
        if (pAddress >= pBase && pAddress < pBase + page.nSize)
        {
            ++g_nTouchesAfterDelete;
            DWORD dwOld = 0;
            ::VirtualProtect(page.pBase, page.nSize, PAGE_READWRITE, &dwOld);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// An auto-deleting window whose storage can tell a touch after delete.
class CProbeWnd : public CWnd
{
public:
    static int s_nDeleted;

    static void* operator new(size_t nSize)
    {
        void* p = ::VirtualAlloc(NULL, nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (p == NULL)
            throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p, size_t nSize)
    {
        // Kept (without access) until the test ends, so the address cannot be reused.
        DWORD dwOld = 0;
        ::VirtualProtect(p, nSize, PAGE_NOACCESS, &dwOld);
        g_deletedPages.push_back({p, nSize});
        ++s_nDeleted;
    }

protected:
    void PostNcDestroy() override { delete this; }
};

int CProbeWnd::s_nDeleted = 0;

class WndLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_deletedPages.clear();
        g_nTouchesAfterDelete = 0;
        CProbeWnd::s_nDeleted = 0;
        m_pHandler = ::AddVectoredExceptionHandler(1, &NoteTouchAfterDelete);
        ASSERT_NE(m_pHandler, (PVOID)NULL);
    }
    void TearDown() override
    {
        ::RemoveVectoredExceptionHandler(m_pHandler);
        for (const ProbePage& page : g_deletedPages)
            ::VirtualFree(page.pBase, 0, MEM_RELEASE);
        g_deletedPages.clear();
        WindowTest::DrainMessages();
    }
    PVOID m_pHandler = NULL;
};

// How a test window comes to be and how it goes.
enum class Start
{
    Created,    // CreateEx: hooked from its first message
    Subclassed, // a plain window taken over by SubclassWindow
};
enum class End
{
    DestroyWindowMember, // the object's own DestroyWindow
    ParentDestroyed,     // as a child, with its parent's DestroyWindow
    ClosedByMessage,     // WM_CLOSE: the default handling destroys it
};
} // namespace

TEST_F(WndLifetimeTest, AutoDeletingWindowIsNotTouchedAfterItIsDeleted)
{
    struct Case
    {
        Start start;
        End end;
    };
    const Case cases[] = {
        {Start::Created, End::DestroyWindowMember}, {Start::Subclassed, End::DestroyWindowMember},
        {Start::Created, End::ParentDestroyed},     {Start::Subclassed, End::ParentDestroyed},
        {Start::Created, End::ClosedByMessage},
    };
    int nCase = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(nCase++);
        g_nTouchesAfterDelete = 0;
        CProbeWnd::s_nDeleted = 0;

        CWnd parent;
        HWND hWndParent = NULL;
        if (c.end == End::ParentDestroyed)
        {
            ASSERT_TRUE(parent.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 100, 100, NULL, NULL));
            hWndParent = parent.m_hWnd;
        }
        const DWORD dwStyle = hWndParent != NULL ? WS_CHILD : WS_POPUP;

        CProbeWnd* pWnd = new CProbeWnd;
        if (c.start == Start::Created)
        {
            ASSERT_TRUE(pWnd->CreateEx(0, NULL, "", dwStyle, 0, 0, 10, 10, hWndParent, NULL));
        }
        else
        {
            HWND hWndPlain = ::CreateWindowExW(0, L"STATIC", L"", dwStyle, 0, 0, 10, 10, hWndParent, NULL,
                                               ::GetModuleHandleW(NULL), NULL);
            ASSERT_NE(hWndPlain, (HWND)NULL);
            ASSERT_TRUE(pWnd->SubclassWindow(hWndPlain));
        }
        const HWND hWnd = pWnd->m_hWnd;

        switch (c.end)
        {
        case End::DestroyWindowMember:
            EXPECT_TRUE(pWnd->DestroyWindow());
            break;
        case End::ParentDestroyed:
            EXPECT_TRUE(parent.DestroyWindow());
            EXPECT_EQ(parent.m_hWnd, (HWND)NULL);
            break;
        case End::ClosedByMessage:
            ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
            break;
        }

        EXPECT_EQ(CProbeWnd::s_nDeleted, 1);
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
        EXPECT_EQ(g_nTouchesAfterDelete, 0);
    }
}

TEST_F(WndLifetimeTest, AttachedWindowIsLetGoWhenDestroyed)
{
    // Attached without a hook: no WM_NCDESTROY reaches the object, so
    // DestroyWindow itself lets go of the window and nothing is deleted.
    HWND hWndPlain = WindowTest::CreatePlainWindow();
    ASSERT_NE(hWndPlain, (HWND)NULL);
    CProbeWnd* pWnd = new CProbeWnd;
    ASSERT_TRUE(pWnd->Attach(hWndPlain));
    EXPECT_TRUE(pWnd->DestroyWindow());
    EXPECT_EQ(CProbeWnd::s_nDeleted, 0);
    EXPECT_EQ(pWnd->m_hWnd, (HWND)NULL);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWndPlain), (CWnd*)NULL);
    EXPECT_FALSE(pWnd->DestroyWindow()); // nothing left to destroy
    delete pWnd;
    EXPECT_EQ(CProbeWnd::s_nDeleted, 1);
    EXPECT_EQ(g_nTouchesAfterDelete, 0);
}

TEST_F(WndLifetimeTest, TemporaryObjectLetsGoOfTheWindowItDestroyed)
{
    HWND hWndPlain = WindowTest::CreatePlainWindow();
    ASSERT_NE(hWndPlain, (HWND)NULL);
    CWnd* pTemp = CWnd::FromHandle(hWndPlain);
    ASSERT_NE(pTemp, (CWnd*)NULL);
    EXPECT_TRUE(pTemp->DestroyWindow());
    EXPECT_FALSE(::IsWindow(hWndPlain));
    EXPECT_EQ(pTemp->m_hWnd, (HWND)NULL);
    AfxDeleteTempMaps();
}
