// The group dialogs as the main frame reaches them, with their templates from
// the Simplified Chinese language library: the goods group selection of
// command 33712 and of the panes' frame service, and the custom index dialog,
// whose OK has the index ticker take the keys again and the frame rebuild it.
#include "Coordinator.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GoodsGroupItem.h"
#include "GroupChoiceDlgs.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "MenusIds.h"
#include "ModalAnswerer.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "UserDirScope.h"
#include "WindowTestSupport.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string ModuleDir()
{
    char szPath[MAX_PATH] = {0};
    ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strDir(szPath);
    return strDir.substr(0, strDir.find_last_of('\\') + 1);
}

// The messages sent to the watched windows while a hook is installed.
std::set<HWND> s_watched;
std::vector<std::pair<HWND, MSG>> s_sent;

LRESULT CALLBACK RecordSent(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        const CWPSTRUCT* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (s_watched.count(p->hwnd) != 0)
        {
            MSG msg = {};
            msg.hwnd = p->hwnd;
            msg.message = p->message;
            msg.wParam = p->wParam;
            msg.lParam = p->lParam;
            s_sent.push_back(std::make_pair(p->hwnd, msg));
        }
    }
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

class FrameGroupsTest : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::UserDirScope> m_user;
    std::unique_ptr<CQuovexApp> m_pApp;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    CCoordinator* m_pFrame = nullptr;
    CQuovexDoc* m_pDoc = nullptr;
    CGroupManager* m_pOldGoodsGroups = nullptr;
    BOOL (*m_pfnWork)(CWnd*, LPCTSTR, INT_PTR*, void*) = nullptr;

    void SetUp() override
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_user.reset(new testsupport::UserDirScope(L"FrameGroups", {L"Data\\System", L"Data\\News\\content"}));
        ASSERT_TRUE(m_user->IsValid());
        lstrcpynA(g_szUserIniFile, (m_user->Path() + "\\Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
        lstrcpynA(g_szSysIniFile, (m_user->Path() + "\\Sys.ini").c_str(), sizeof(g_szSysIniFile));
        m_pApp.reset(new CQuovexApp);
        free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
        m_pApp->m_pszProfileName = _strdup((m_user->Path() + "\\App.ini").c_str());
        m_hLanguage = ::LoadLibraryA((ModuleDir() + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLanguage);
        WNDCLASSA wc = {};
        if (!::GetClassInfoA(AfxGetInstanceHandle(), QUOVEX_WINDOW_CLASS, &wc))
        {
            wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = ::DefWindowProcA;
            wc.hInstance = AfxGetInstanceHandle();
            wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = QUOVEX_WINDOW_CLASS;
            ASSERT_NE(0, ::RegisterClassA(&wc));
        }
        m_pOldGoodsGroups = GpUserGoodsGroups;
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
        ASSERT_TRUE(CreateFrame());
    }

    void TearDown() override
    {
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        WindowTest::DrainMessages();
        delete m_pDoc;
        m_pDoc = nullptr;
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = m_pOldGoodsGroups;
        if (m_hLanguage != nullptr)
        {
            AfxSetResourceHandle(m_hOldResource);
            ::FreeLibrary(m_hLanguage);
        }
        m_pApp.reset();
        g_szUserIniFile[0] = '\0';
        g_szSysIniFile[0] = '\0';
        for (const auto& box : m_recorder.m_boxes)
            ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)box.m_strText;
        m_scope.reset();
        m_user.reset();
    }

    bool CreateFrame()
    {
        m_pDoc = new CQuovexDoc;
        m_pDoc->m_bAutoDelete = FALSE;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
        context.m_pCurrentDoc = m_pDoc;
        m_pFrame = new CCoordinator;
        if (!m_pFrame->LoadFrame(IDR_QUOVEX_MAINFRAME, WS_OVERLAPPEDWINDOW, NULL, &context))
        {
            m_pFrame = nullptr;
            return false;
        }
        m_pFrame->InitialUpdateFrame(m_pDoc, TRUE);
        WindowTest::DrainMessages();
        m_pApp->m_pMainWnd = m_pFrame;
        return true;
    }

    void AddGoodsGroup(const char* pszName, BYTE byKey = 0)
    {
        CWordArray aIds;
        aIds.Add(1);
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, aIds);
        pGroup->m_byKey = byKey;
        GpUserGoodsGroups->GetGroupList()->AddTail(pGroup);
    }
};

// Chooses the second entry of a group selection dialog and presses OK.
BOOL ChooseSecond(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    std::vector<std::string>* pEntries = static_cast<std::vector<std::string>*>(pContext);
    CListBox* pList = static_cast<CListBox*>(CWnd::FromHandle(pDialog->GetDlgItem(IDC_GRP_GROUPS)->m_hWnd));
    for (int i = 0; i < pList->GetCount(); i++)
    {
        CString str;
        pList->GetText(i, str);
        pEntries->push_back((LPCTSTR)str);
    }
    pList->SetCurSel(1);
    static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}

TEST_F(FrameGroupsTest, SelectionCommandAndFrameServiceListTheUserGoodsGroups)
{
    AddGoodsGroup("甲");
    AddGoodsGroup("板块", GROUP_KEY_BOARD);
    AddGoodsGroup("乙");
    std::vector<std::string> entries;
    m_recorder.m_pfnDialog = ChooseSecond;
    m_recorder.m_pDialogContext = &entries;
    m_pFrame->SendMessage(WM_COMMAND, ID_MENU_SELECT_GROUP, 0);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(IDD_GRP_SELECT), m_recorder.m_dialogs[0].m_lpszTemplateName);
    EXPECT_EQ(std::vector<std::string>({"甲", "乙"}), entries);

    entries.clear();
    CString strName;
    EXPECT_TRUE(m_pFrame->SelectGoodsGroup(strName));
    EXPECT_STREQ("乙", strName);
}

TEST_F(FrameGroupsTest, EmptyGroupsRefuseTheSelection)
{
    CString strName;
    EXPECT_FALSE(m_pFrame->SelectGoodsGroup(strName));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("还没有任何商品组合!", m_recorder.m_boxes[0].m_strText);
    m_recorder.m_boxes.clear();
}

BOOL PressOk(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    static_cast<CIndexCodeDlg*>(pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}

TEST_F(FrameGroupsTest, IndexCodesOkReloadsTheTickerAndRebuildsIt)
{
    CZorvanicMgr* pBars = m_pFrame->GetZorvanicMgr();
    ASSERT_NE(nullptr, pBars);
    CWnd* pTicker = pBars->GetXStockBar();
    ASSERT_NE(nullptr, pTicker);
    Gf_WriteUserString("IndexCode", "O1", "CU01,1");
    s_watched = {m_pFrame->m_hWnd, pTicker->m_hWnd};
    s_sent.clear();
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordSent, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    m_recorder.m_pfnDialog = PressOk;
    CIndexCodeDlg dlg(m_pFrame);
    EXPECT_EQ(IDOK, dlg.DoModal());
    ::UnhookWindowsHookEx(hHook);
    s_watched.clear();
    EXPECT_EQ(MAKEINTRESOURCE(IDD_GRP_INDEX_CODE), m_recorder.m_dialogs[0].m_lpszTemplateName);
    // No goods known: the key is written empty on OK.
    EXPECT_STREQ("", Gf_ReadUserString("IndexCode", "O1", "<none>"));
    int nTicker = -1, nRebuild = -1;
    for (size_t i = 0; i < s_sent.size(); i++)
    {
        const MSG& msg = s_sent[i].second;
        if (msg.hwnd == pTicker->m_hWnd && msg.message == WM_COMMAND && LOWORD(msg.wParam) == 32843 && nTicker < 0)
            nTicker = int(i);
        if (msg.hwnd == m_pFrame->m_hWnd && msg.message == WM_FRAME_REBUILDSTOCKBAR && nRebuild < 0)
            nRebuild = int(i);
    }
    EXPECT_GE(nTicker, 0);
    EXPECT_GT(nRebuild, nTicker) << "the ticker takes the keys before the frame rebuilds it";
}
} // namespace
