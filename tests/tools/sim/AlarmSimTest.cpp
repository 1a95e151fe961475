// The alarms in the running terminal against the information simulator: the
// application's hooks with a real main frame, the price registration 'e'/2,
// pushed class-10 records through the receive library and the frame's
// dispatch, and a formula alarm's history fetched through its request window.
#include "AlarmManager.h"

#include "AlarmSetDlg.h"

#include "AlarmIds.h"
#include "AlarmWnd.h"
#include "AppMode.h"
#include "ClientInfo.h"
#include "FormatHelpers.h"
#include "Coordinator.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "HistoryRequestWnd.h"
#include "JxHollivar.h"
#include "LoginTestSupport.h"
#include "MainFrameFixture.h"
#include "MessagePump.h"
#include "NeighbourServices.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "SelfFormulaMgr.h"
#include "ShellSettings.h"
#include "TimerSource.h"
#include "TitleManager.h"
#include "ToolsIds.h"
#include "ToolsServices.h"
#include "UserDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Shared by all tests in the process, so SetUp sets it back to zero before each one.
int g_nSounds = 0;
// Installed through Gf_SetAlarmSound, which lets a test see that an alarm sounded without playing
// anything.
void CountSound()
{
    g_nSounds++;
}
// Keeps the beep hook filled with a function that does nothing, so a firing stays silent.
void NoBeep()
{
}

// Writes two upper-case digits per byte, high half first and without separators: the bytes 0x0A
// 0xF3 become "0AF3". PushTick sends its record body to the simulator in this form.
std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (BYTE b : bytes)
    {
        text += DIGITS[b >> 4];
        text += DIGITS[b & 15];
    }
    return text;
}

// Brings up login, main frame, receive library and alarm manager for each test. Much of that state
// lives in process-wide globals, so whatever SetUp installs or changes there has to be put back in
// TearDown, or it leaks into the next test.
class AlarmSimTest : public portvaletest::LoginSimTest
{
protected:
    CNamedTimerSource m_timer;
    // Must stay declared after m_timer: members are built in declaration order and destroyed in
    // reverse, so the scope ends before the timer source it points to.
    CTimerSourceScope m_timerScope{&m_timer};
    std::unique_ptr<CQuovexApp> m_pApp;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    CCoordinator* m_pFrame = nullptr;
    CQuovexDoc* m_pDoc = nullptr;
    PFN_ALARM_SOUND m_pfnOldSound = nullptr;
    PFN_ALARM_BEEP m_pfnOldBeep = nullptr;

    void SetUp() override
    {
        // Set before the base set-up and the login, so that timers started there already run with
        // the short periods.
        m_timer.SetPeriods("Hollivar.RetryDelay=50;Quovex.LoginSettle=50");
        portvaletest::LoginSimTest::SetUp();
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_program.Wide()));
        m_hLanguage = framefixture::UseLanguageLibrary(&m_hOldResource);
        ASSERT_NE(nullptr, m_hLanguage);
        // lstrcpynA copies at most the buffer size less one and terminates the text, so an
        // overlong path would be cut rather than overrun the global.
        lstrcpynA(g_szSysIniFile, m_strSysIni.c_str(), sizeof(g_szSysIniFile));
        // Start from empty hooks and a logged-out state whatever ran before in this process. This
        // has to come before Gf_InstallToolsServices, or it could wipe what that call installs.
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        g_bLoginDone = FALSE;
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        // Message boxes are answered with OK, so no test waits for a user; the boxes are recorded
        // in m_modal.m_boxes.
        m_modal.m_nDefaultBoxAnswer = IDOK;
        m_pfnOldSound = Gf_SetAlarmSound(CountSound);
        m_pfnOldBeep = Gf_SetAlarmBeep(NoBeep);
        g_nSounds = 0;
        // The program's hooks, as its start installs them.
        Gf_InstallToolsServices();

        EnableAutoLogin();
        CClientInfo info;
        ASSERT_TRUE(Gf_LoginAndCreateGlobals(&info)) << m_sim.Log();
        m_pApp = framefixture::NewApp(m_program.Path() + "\\App.ini");
        m_pApp->SetAppMode(APPMODE_ONLINE);
        ASSERT_TRUE(framefixture::RegisterFrameClass());
        m_pDoc = new CQuovexDoc;
        // The document must not delete itself when its frame goes, because TearDown still passes
        // the pointer to DestroyMainFrame.
        m_pDoc->m_bAutoDelete = FALSE;
        m_pFrame = new CCoordinator;
        ASSERT_TRUE(framefixture::LoadMainFrame(m_pFrame, m_pDoc));
        framefixture::ShowMainFrame(m_pFrame, m_pDoc);
        ASSERT_TRUE(m_pApp->CreateReceiveManager(m_pFrame, TRUE));
        // Waits up to 8 seconds until the simulator counts one push connection for the account.
        // Pushing earlier would find no receiver, and the tests expect "OK 1" from each push.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return m_sim.Control("pushers zhang") == "OK 1"; }, 8000));
        // Start step 21.
        g_NeighbourServices.pfnCreateAlarmManager(m_pFrame);
        ASSERT_NE(nullptr, GpAlarmManager);
        GpAlarmManager->m_bySound = 1;
        GpAlarmManager->m_byPopup = 1;
    }

    void TearDown() override
    {
        // A failed ASSERT ends SetUp early but gtest still runs TearDown, so the hook may not be
        // installed yet. The alarm manager goes first because it was created on the frame that is
        // destroyed next.
        if (g_NeighbourServices.pfnShutdownAlarmManager != NULL)
            g_NeighbourServices.pfnShutdownAlarmManager(NULL);
        framefixture::DestroyMainFrame(m_pFrame, m_pDoc);
        if (GpHollivar != NULL)
        {
            // Receiving stops and its resources are released before the object is deleted; the
            // global is then cleared so that the clean-up below cannot reach the deleted object.
            GpHollivar->StopNetReceive();
            GpHollivar->FreeReceive();
            delete GpHollivar;
            GpHollivar = NULL;
        }
        Gf_DeleteGlobalObjects();
        m_pSession = nullptr;
        m_pApp.reset();
        // The service hooks are emptied only now, since the alarm manager's shutdown above was
        // called through them.
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        Gf_SetAlarmSound(m_pfnOldSound);
        Gf_SetAlarmBeep(m_pfnOldBeep);
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        g_bLoginDone = FALSE;
        g_szSysIniFile[0] = '\0';
        g_szUserIniFile[0] = '\0';
        g_szUserDir[0] = '\0';
        framefixture::ReleaseLanguageLibrary(m_hLanguage, m_hOldResource);
        portvaletest::LoginSimTest::TearDown();
    }

    // Asks the simulator for the number of a goods code. Returns 0 when there is none, which is
    // why the tests check for 0 before they use it.
    WORD GoodsOf(const char* pszCode)
    {
        std::string str = m_sim.Control(std::string("find ") + pszCode);
        // The number starts after the three characters "OK ": an answer of "OK 17" gives 17. An
        // answer of three characters or fewer gives 0.
        return str.size() > 3 ? WORD(atoi(str.c_str() + 3)) : 0;
    }
    // A class-10 body of one full tick of the goods at the price.
    void PushTick(WORD wGoodsId, INT32 nPrice, INT32 timeTick, INT32 nVolume)
    {
        // The first two bytes are room for the length, filled in once the body is complete. The
        // goods number goes low byte first: 0x1234 is written as 34 12.
        std::vector<BYTE> body = {0, 0, 10, BYTE(wGoodsId & 0xFF), BYTE(wGoodsId >> 8), 13};
        CTickRecord tick;
        tick.m_time = timeTick;
        tick.m_nPrice = nPrice;
        tick.m_nSettlePrice = nPrice;
        tick.m_nVolume = nVolume;
        tick.m_nAmount = nVolume * 10;
        // The record is copied as it lies in memory, so the body follows the layout of CTickRecord
        // in this build.
        const BYTE* p = reinterpret_cast<const BYTE*>(&tick);
        body.insert(body.end(), p, p + sizeof(tick));
        body.push_back(1);
        body.push_back(0);
        // The length counts the whole body including these two bytes, low byte first: a body of
        // 300 bytes would start with 44, 1. It must be set after the last push_back.
        body[0] = BYTE(body.size() & 0xFF);
        body[1] = BYTE(body.size() >> 8);
        // A failure here returns from PushTick only; the calling test goes on and then fails at
        // its wait for the tick.
        ASSERT_EQ("OK 1", m_sim.Control("push-body zhang 10 0 " + Hex(body)));
    }
    // Returns -1 without an alarm manager, so that a missing manager is not mistaken for an empty
    // history.
    int History() const { return GpAlarmManager != NULL ? int(GpAlarmManager->GetHistory().GetSize()) : -1; }
};

// What the dialog's message loop does with the messages waiting.
void PumpModal(HWND hDlg)
{
    MSG msg;
    // Empties the queue without waiting for more. A message taken by the pre-translate walk is not
    // dispatched a second time.
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        if (!CWnd::WalkPreTranslateTree(hDlg, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
}

// The settings dialog as the user meets it with the server's quote titles:
// the quote branch offers the last price, and a price alarm set on it is added.
TEST_F(AlarmSimTest, TheSettingsDialogOffersTheLastPriceAndAddsAPriceAlarm)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    // The dialog hook is a plain function pointer, so its lambda cannot capture anything; what it
    // sees comes back through this structure, passed as the context.
    struct Seen
    {
        std::vector<std::string> quoteChildren;
        bool bOpened = false;
    } seen;
    m_modal.m_pDialogContext = &seen;
    m_modal.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Seen& seen = *static_cast<Seen*>(pContext);
        CAlarmSetDlg* pDlg = dynamic_cast<CAlarmSetDlg*>(pDialog);
        *pnResult = IDCANCEL;
        // Any other dialog is cancelled as well, and bOpened stays false, which the test reports
        // after the command returns.
        if (pDlg == NULL)
            return TRUE;
        seen.bOpened = true;
        const HWND hDlg = pDlg->GetSafeHwnd();
        PumpModal(hDlg);
        // Index 2 is the quote branch. Only its direct children are collected, in tree order.
        for (HTREEITEM h = pDlg->m_Tree.GetChildItem(pDlg->m_hRoots[2]); h != NULL; h = pDlg->m_Tree.GetNextSiblingItem(h))
            seen.quoteChildren.push_back(std::string(pDlg->m_Tree.GetItemText(h)));
        // The goods, a name and four prices typed, then 添加.
        ::SetFocus(::GetDlgItem(hDlg, IDC_ALARM_GOODS));
        // The focus is moved before each text is set, so the controls get the focus changes they
        // would get from a user going from field to field.
        pDlg->SetDlgItemText(IDC_ALARM_GOODS, "600042");
        ::SetFocus(::GetDlgItem(hDlg, IDC_ALARM_NAME));
        pDlg->SetDlgItemText(IDC_ALARM_NAME, "价位");
        const char* const prices[4] = {"1", "2", "3", "400"};
        for (int i = 0; i < 4; i++)
        {
            ::SetFocus(::GetDlgItem(hDlg, IDC_ALARM_PARAM1 + i));
            // Relies on the four parameter fields having consecutive control ids from
            // IDC_ALARM_PARAM1.
            pDlg->SetDlgItemText(IDC_ALARM_PARAM1 + i, prices[i]);
        }
        PumpModal(hDlg);
        ::SendMessageW(::GetDlgItem(hDlg, IDC_ALARM_ADD), BM_CLICK, 0, 0);
        PumpModal(hDlg);
        // The result stays IDCANCEL, so the alarm checked afterwards must come from the click on
        // the add button, not from closing the dialog with OK.
        return TRUE;
    };
    // 分析 → 预警设置..., as the menu sends it to the program's main window.
    m_pApp->m_pMainWnd = m_pFrame;
    // SendMessage returns only when the command has been handled, so seen is already filled in
    // when the checks below read it.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FRAME_ALARM_SET, 0), 0);
    m_pApp->m_pMainWnd = nullptr;
    m_modal.m_pfnDialog = nullptr;
    ASSERT_TRUE(seen.bOpened);
    // Compares the complete list, so an extra title in the branch fails as much as a missing one.
    EXPECT_EQ(std::vector<std::string>{"最新价"}, seen.quoteChildren);
    for (const CModalRecorder::Box& box : m_modal.m_boxes)
        ADD_FAILURE() << "message box: " << (LPCTSTR)box.m_strText;
    m_modal.m_boxes.clear();
    const QuoteAlarmCondition* pStored =
        static_cast<const QuoteAlarmCondition*>(GpAlarmManager->GetAlarmCondition(wGoodsId, ALARM_KIND_QUOTE, "价位"));
    ASSERT_NE(nullptr, pStored);
    // The prices typed, in the goods' price units.
    const CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    ASSERT_NE(nullptr, pItem);
    // Ten to the power of the goods' decimals: with 2 decimals the scale is 100, so the typed 1 is
    // expected as 100 and the typed 400 as 40000.
    float fScale = 1;
    for (int i = 0; i < pItem->m_PriceItem.m_byDecimals; i++)
        fScale *= 10;
    EXPECT_FLOAT_EQ(1.0f * fScale, pStored->m_fThresholds[0]);
    EXPECT_FLOAT_EQ(400.0f * fScale, pStored->m_fThresholds[3]);
    BYTE byLast = 0;
    ASSERT_TRUE(GpTitleManager->FindTitleId("最新价", &byLast));
    EXPECT_EQ(byLast, pStored->m_byTitleId);
}

TEST_F(AlarmSimTest, QuoteAlarmRegistersAndFiresOnPushedTicks)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    QuoteAlarmCondition condition;
    // All thresholds start at 0; the real one is set further down, once the live price is known.
    memset(&condition, 0, sizeof(condition));
    strcpy(condition.m_szName, "sim");
    condition.m_byTitleId = 6;
    ASSERT_EQ(1, GpAlarmManager->AddAlarm(wGoodsId, ALARM_KIND_QUOTE, &condition, m_pFrame));
    // The registration reached the server; the frame keeps the goods registered.
    const std::string strRegistered = m_sim.Control("registered zhang");
    EXPECT_NE(std::string::npos, strRegistered.find(std::to_string(wGoodsId))) << strRegistered;
    CWordArray arPage;
    m_pFrame->GetPageGoodsIds(arPage);
    bool bListed = false;
    for (INT_PTR i = 0; i < arPage.GetSize(); i++)
        bListed |= arPage[i] == wGoodsId;
    EXPECT_TRUE(bListed);

    // The threshold 1 above the live price (in the goods' units).
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    ASSERT_NE(nullptr, pItem);
    const int nDecimals = pItem->m_PriceItem.m_byDecimals;
    double fScale = 1;
    for (int i = 0; i < nDecimals; i++)
        fScale *= 10;
    const INT32 nPrice = pItem->m_PriceItem.m_Tick.m_nPrice;
    ASSERT_GT(nPrice, 0);
    QuoteAlarmCondition* pStored =
        static_cast<QuoteAlarmCondition*>(GpAlarmManager->GetAlarmCondition(wGoodsId, ALARM_KIND_QUOTE, "sim"));
    // With 2 decimals and a live price of 1000 the threshold becomes 1100 / 100 = 11.0. The two
    // ticks pushed below, 1050 and 1150, then stand for 10.5 and 11.5, one on each side of it.
    pStored->m_fThresholds[0] = float((nPrice + 100) / fScale);
    ASSERT_EQ(1, GpAlarmManager->ModifyAlarm(wGoodsId, ALARM_KIND_QUOTE, pStored));

    // Time and volume go up by one with each pushed tick, so each is newer than the tick already
    // held.
    const INT32 timeNow = pItem->m_PriceItem.m_Tick.m_time + 1;
    const INT32 nVolume = pItem->m_PriceItem.m_Tick.m_nVolume;
    PushTick(wGoodsId, nPrice + 50, timeNow, nVolume + 1);
    // Waits until the tick has reached the price table; otherwise an empty history could simply
    // mean that nothing had arrived yet.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId)->m_PriceItem.m_Tick.m_nPrice == nPrice + 50; }));
    EXPECT_EQ(0, History());
    PushTick(wGoodsId, nPrice + 150, timeNow + 1, nVolume + 2);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return History() == 1; }));
    const AlarmHistoryItem* pHistory = static_cast<const AlarmHistoryItem*>(GpAlarmManager->GetHistory()[0]);
    // The entry carries the time of the tick that crossed the threshold, not that of the one
    // before.
    EXPECT_EQ(timeNow + 1, pHistory->m_time);
    EXPECT_FLOAT_EQ(float((nPrice + 100) / fScale), pHistory->m_fAlarmValue);
    EXPECT_GE(g_nSounds, 1);
    ASSERT_NE(nullptr, GpAlarmWnd);
    ASSERT_EQ(1, GpAlarmWnd->GetList().GetCount());
    CString strLine;
    GpAlarmWnd->GetList().GetText(0, strLine);
    EXPECT_NE(std::string::npos, std::string(strLine).find(std::string(Gf_ScaledIntToString(nPrice + 150, nDecimals, 10))))
        << std::string(strLine);
}

TEST_F(AlarmSimTest, FormulaAlarmFetchesItsHistoryAndFiresOnceInTheNextMinute)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    m_sim.Control("rate 0"); // only the test's pushes
    // A store of its own (the start's store needs the formula files).
    std::unique_ptr<CSelfFormulaMgr> pStore(new CSelfFormulaMgr);
    CSelfFormulaMgr* pOldStore = GpSelfFormulaMgr;
    GpSelfFormulaMgr = pStore.get();
    // Puts the old store back even when an ASSERT leaves the test early. It is declared after
    // pStore and so destroyed first: the global never points to a deleted store.
    struct StoreBack
    {
        CSelfFormulaMgr* p;
        ~StoreBack() { GpSelfFormulaMgr = p; }
    } back{pOldStore};
    std::unique_ptr<FormulaAlarmCondition> pCondition(new FormulaAlarmCondition);
    memset(pCondition.get(), 0, sizeof(*pCondition));
    strcpy(pCondition->m_szName, "minute");
    strcpy(pCondition->m_Formula.m_szName, "SIMF");
    pCondition->m_Formula.m_byKind = 1;
    // This condition holds throughout the test, so the firings depend on when records and bars
    // arrive, not on the price.
    strcpy(pCondition->m_Formula.m_szFormula, "C>0");
    pCondition->m_nPeriod = 1;
    ASSERT_EQ(1, GpAlarmManager->AddAlarm(wGoodsId, ALARM_KIND_SELECT, pCondition.get(), m_pFrame));
    // Looked up by the same goods and period as the alarm. Adding the alarm must have created the
    // window, since no record has been pushed by the test yet.
    CHistoryRequestWnd* pWnd = CHistoryRequestWnd::Find(wGoodsId, 1);
    ASSERT_NE(nullptr, pWnd);
    // Records of the goods: the first asks through the window, a later one fires.
    ASSERT_EQ("OK 1", m_sim.Control("push-goods zhang " + std::to_string(wGoodsId) + " 1"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pWnd->GetAskCount() > 0; }));
    // Request and answer are waited for separately, so a failure shows whether the asking or the
    // delivery of the data went wrong.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return GpGraphDataMgr->GetDataCount(wGoodsId, 1) > 0; }));
    ASSERT_EQ("OK 1", m_sim.Control("push-goods zhang " + std::to_string(wGoodsId) + " 1"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return History() >= 1; }));
    // Further checks count from here, because the wait above accepts more than one entry.
    const int nFirst = History();
    // A trade in the next minute: its packet's first record opens the new bar,
    // the next one fires for it, the rest of the packet adds nothing.
    ASSERT_EQ(0u, m_sim.Control("trade zhang " + std::to_string(wGoodsId) + " 1 60").find("OK "));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return History() == nFirst + 1; }));
    // The wait above ends at the first new entry. Pumping on gives a second, unwanted one time to
    // appear before the exact count is checked.
    testsupport::PumpFor(300);
    EXPECT_EQ(nFirst + 1, History());
    // Counting from 0, index nFirst is the entry added after the first nFirst ones: the one from
    // the new minute.
    EXPECT_STREQ("突破选股条件", static_cast<const AlarmHistoryItem*>(GpAlarmManager->GetHistory()[nFirst])->m_szText);
}
} // namespace

// A day formula alarm whose signal holds: deals every few seconds keep moving
// the day bar, yet the alarm fires (and mails) once; and its line in the alarm
// window leaves the activation and the focus with a dialog being typed in.
TEST_F(AlarmSimTest, AHeldFormulaSignalFiresOnceAndTheAlarmWindowLeavesTheTypedDialogActive)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    m_sim.Control("rate 0");
    std::unique_ptr<CSelfFormulaMgr> pStore(new CSelfFormulaMgr);
    CSelfFormulaMgr* pOldStore = GpSelfFormulaMgr;
    GpSelfFormulaMgr = pStore.get();
    // As in the minute test, restores the global store on every way out, before pStore is
    // released.
    struct StoreBack
    {
        CSelfFormulaMgr* p;
        ~StoreBack() { GpSelfFormulaMgr = p; }
    } back{pOldStore};
    std::unique_ptr<FormulaAlarmCondition> pCondition(new FormulaAlarmCondition);
    memset(pCondition.get(), 0, sizeof(*pCondition));
    strcpy(pCondition->m_szName, "day");
    strcpy(pCondition->m_Formula.m_szName, "SIMD");
    pCondition->m_Formula.m_byKind = 1;
    strcpy(pCondition->m_Formula.m_szFormula, "C>0");
    // The period is in minutes: 24 * 60 = 1440 is one day, as 1 is the minute bar above.
    pCondition->m_nPeriod = 1440;
    ASSERT_EQ(1, GpAlarmManager->AddAlarm(wGoodsId, ALARM_KIND_SELECT, pCondition.get(), m_pFrame));

    // A dialog the user types in, active with the focus in its field.
    CWnd dialog;
    // "#32770" is the Windows class of standard dialogs, so this window is activated like a real
    // one without needing a dialog template.
    ASSERT_TRUE(dialog.CreateEx(0, "#32770", "typing", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(300, 300, 600, 400),
                                NULL, 0));
    HWND hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24,
                                   dialog.GetSafeHwnd(), NULL, NULL, NULL);
    ASSERT_NE(nullptr, hEdit);
    ::SetForegroundWindow(dialog.GetSafeHwnd());
    ::SetActiveWindow(dialog.GetSafeHwnd());
    ::SetFocus(hEdit);
    testsupport::PumpFor(100);
    // Checked before any firing: if the desktop did not grant the activation, the test stops here
    // instead of blaming the alarm window later.
    ASSERT_EQ(dialog.GetSafeHwnd(), ::GetActiveWindow());

    const std::string strGoods = std::to_string(wGoodsId);
    // The first push leads to the day history being loaded, and the second finds it there and can
    // fire.
    ASSERT_EQ("OK 1", m_sim.Control("push-goods zhang " + strGoods + " 1"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return GpGraphDataMgr->GetDataCount(wGoodsId, 1440) > 0; }));
    ASSERT_EQ("OK 1", m_sim.Control("push-goods zhang " + strGoods + " 1"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return History() >= 1; }));
    const int nFirst = History();
    ASSERT_NE(nullptr, GpAlarmWnd);
    EXPECT_TRUE(GpAlarmWnd->IsWindowVisible()) << "the firing shows its line";
    EXPECT_EQ(dialog.GetSafeHwnd(), ::GetActiveWindow()) << "the alarm window took the activation";
    // Activation and focus are checked separately, since the focus could move within a dialog that
    // stays active.
    EXPECT_EQ(hEdit, ::GetFocus());

    // Deals a few seconds apart on the same day: the signal holds, no new firing.
    const std::string strAnswer = m_sim.Control("trade zhang " + strGoods + " 6 3");
    ASSERT_EQ(0u, strAnswer.find("OK "));
    // The answer is "OK " followed by the time of the last deal, which tells the wait below what
    // to look for.
    const INT32 timeLast = INT32(atol(strAnswer.c_str() + 3));
    // Once the price table shows the last deal's time, the six deals have come through, so an
    // unchanged history means the held signal stayed quiet and not that deals were still on their
    // way.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        const CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
        return pItem != NULL && pItem->m_PriceItem.m_Tick.m_time == timeLast;
    }));
    testsupport::PumpFor(300);
    EXPECT_EQ(nFirst, History()) << "a held signal fired again";
    EXPECT_EQ(dialog.GetSafeHwnd(), ::GetActiveWindow());
    EXPECT_EQ(hEdit, ::GetFocus());
    // Destroying the dialog also destroys the edit field, its child window.
    dialog.DestroyWindow();
}
