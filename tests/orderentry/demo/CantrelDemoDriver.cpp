// Drives the demo run of Cantrel.exe without a person: starts it in the
// current folder, types the account and password into its login dialog and
// confirms, answers every message box (printing it), then works the main
// window as a trader would, keys posted into the client's own message loop:
// an order typed field by field and sent with Enter on the send button, a
// look at the order list page (F2) and back (F1), a second order keyed from
// where the focus is and sent with Enter, each checked to have gone out from
// the order page on screen and once, every list page opened once and its
// rows counted, a statement fetched, and
// a restart of the trading simulator (asked of the run script through the
// file restart.request, answered by restart.done) after which no box about
// the lost link may stay over the logged-in window. After the given time it
// closes the client (ending it if it does not close). The exit code is 3
// when a check failed.
//   CantrelDemoDriver.exe <Cantrel.exe> <seconds> <account> <password>
#include "CantrelIds.h"
#include "ProgramDriver.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The console of the run script reads UTF-8; the runtime's wide printing
// drops characters it cannot map (the boxes' Chinese texts came out empty).
std::string Utf8(const std::wstring& str)
{
    std::string strOut;
    const int nLength = WideCharToMultiByte(CP_UTF8, 0, str.c_str(), (int)str.size(), nullptr, 0, nullptr, nullptr);
    if (nLength > 0)
    {
        strOut.resize((size_t)nLength);
        WideCharToMultiByte(CP_UTF8, 0, str.c_str(), (int)str.size(), &strOut[0], nLength, nullptr, nullptr);
    }
    return strOut;
}
void Say(const std::string& strLine)
{
    printf("demo driver: %s\n", strLine.c_str());
    fflush(stdout);
}

// The main sheet of the process: a dialog with the status button 137.
HWND FindSheet(DWORD dwProcessId)
{
    for (HWND hDialog : programdriver::DialogWindows(dwProcessId))
        if (GetDlgItem(hDialog, 137) != nullptr && !programdriver::IsMessageBox(hDialog))
            return hDialog;
    return nullptr;
}

// The sheet's visible page (a child dialog) that holds the control.
HWND PageWith(HWND hSheet, int nControl)
{
    for (HWND hChild = GetWindow(hSheet, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        WCHAR szClass[32] = {};
        GetClassNameW(hChild, szClass, 32);
        if (lstrcmpW(szClass, L"#32770") == 0 && IsWindowVisible(hChild) && GetDlgItem(hChild, nControl) != nullptr)
            return hChild;
    }
    return nullptr;
}

HWND FocusOf(HWND hWnd)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(hWnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

void PostKey(HWND hWnd, UINT nKey, bool bAlt = false)
{
    const LPARAM lAlt = bAlt ? (1 << 29) : 0;
    PostMessageW(hWnd, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, nKey, 1 | lAlt);
    PostMessageW(hWnd, bAlt ? WM_SYSKEYUP : WM_KEYUP, nKey, 0xC0000001 | lAlt);
}

void PostChars(HWND hWnd, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p != 0; ++p)
        PostMessageW(hWnd, WM_CHAR, *p, 1);
}

// Lines of a text file of the run folder that begin with the prefix.
int CountLines(const char* pszFile, const std::string& strPrefix)
{
    std::ifstream file(pszFile);
    std::string strLine;
    int n = 0;
    while (std::getline(file, strLine))
        if (strLine.compare(0, strPrefix.size(), strPrefix) == 0)
            n++;
    return n;
}

bool FileExists(const char* pszFile)
{
    return GetFileAttributesA(pszFile) != INVALID_FILE_ATTRIBUTES;
}

// The trader's walk through the main window, one step at a time: each step
// acts once, then waits for its condition (or gives up at its deadline).
class CTraderWalk
{
public:
    explicit CTraderWalk(DWORD dwProcessId) : m_dwProcessId(dwProcessId) {}
    bool Done() const { return m_nStep >= STEP_DONE; }
    int Failures() const { return m_nFailures; }
    bool LinkBoxExpected() const { return m_nStep >= STEP_RESTART && m_nStep < STEP_DONE; }
    void Step();

private:
    enum
    {
        STEP_SHEET,
        STEP_CUSTOMER,
        STEP_CONTRACT,
        STEP_TRADE_CODE,
        STEP_FIELDS,
        STEP_SEND,
        STEP_SWITCH,
        STEP_BACK,
        STEP_SECOND_ORDER,
        STEP_SECOND_SEND,
        STEP_PAGES,
        STEP_STATEMENT,
        STEP_RESTART,
        STEP_RELOGIN,
        STEP_DONE
    };
    void Check(bool bOk, const std::string& strWhat)
    {
        Say(std::string("check ") + (bOk ? "ok: " : "FAILED: ") + strWhat);
        if (!bOk)
            m_nFailures++;
    }
    void Next(int nStep, DWORD dwWaitMs = 0)
    {
        m_nStep = nStep;
        m_nSub = 0;
        m_dwSince = GetTickCount();
        m_dwNotBefore = GetTickCount() + dwWaitMs;
    }
    bool Late(DWORD dwLimitMs) const { return GetTickCount() - m_dwSince > dwLimitMs; }
    HWND Order(int nId) const { return m_hOrderPage != nullptr ? GetDlgItem(m_hOrderPage, nId) : nullptr; }
    void FocusTo(int nId) { SendMessageW(m_hOrderPage, WM_NEXTDLGCTL, (WPARAM)Order(nId), TRUE); }
    // The page the focus is in, when it is the one on screen; nullptr otherwise.
    HWND FocusedShownPage() const
    {
        HWND hFocus = FocusOf(m_hSheet);
        for (HWND hWnd = hFocus; hWnd != nullptr && hWnd != m_hSheet; hWnd = GetParent(hWnd))
            if (GetParent(hWnd) == m_hSheet)
            {
                WCHAR szClass[32] = {};
                GetClassNameW(hWnd, szClass, 32);
                return lstrcmpW(szClass, L"#32770") == 0 && IsWindowVisible(hWnd) ? hWnd : nullptr;
            }
        return nullptr;
    }
    // Enter on the send button of the order page on screen.
    bool SendFromShownPage()
    {
        const bool bShown = FocusOf(m_hSheet) == Order(IDC_ORDER_SEND) && FocusedShownPage() == m_hOrderPage;
        PostKey(FocusOf(m_hSheet), VK_RETURN);
        return bShown;
    }

    DWORD m_dwProcessId;
    int m_nStep = STEP_SHEET;
    int m_nSub = 0;
    int m_nFailures = 0;
    DWORD m_dwSince = GetTickCount();
    // The second order's trade code has been confirmed with Enter.
    bool m_bTradeCodeEntered = false;
    DWORD m_dwNotBefore = 0;
    HWND m_hSheet = nullptr;
    HWND m_hOrderPage = nullptr;
    int m_nLoginsBefore = 0;
};

void CTraderWalk::Step()
{
    if (GetTickCount() < m_dwNotBefore)
        return;
    switch (m_nStep)
    {
    case STEP_SHEET:
        m_hSheet = FindSheet(m_dwProcessId);
        if (m_hSheet != nullptr && IsWindowVisible(m_hSheet))
        {
            m_hOrderPage = PageWith(m_hSheet, IDC_ORDER_CUSTOMER);
            if (m_hOrderPage != nullptr)
                Next(STEP_CUSTOMER, 1500); // the contracts arrive
        }
        break;
    case STEP_CUSTOMER:
        if (m_nSub++ == 0)
        {
            FocusTo(IDC_ORDER_CUSTOMER);
            PostChars(Order(IDC_ORDER_CUSTOMER), L"800001");
            PostKey(Order(IDC_ORDER_CUSTOMER), VK_RETURN);
        }
        else if (FocusOf(m_hSheet) == Order(IDC_ORDER_CONTRACT))
            Next(STEP_CONTRACT);
        else if (Late(5000))
        {
            Check(false, "Enter in the customer field moves to the contract");
            Next(STEP_PAGES);
        }
        break;
    case STEP_CONTRACT:
        if (m_nSub++ == 0)
        {
            PostChars(Order(IDC_ORDER_CONTRACT), L"IF2406");
            PostKey(Order(IDC_ORDER_CONTRACT), VK_RETURN);
        }
        else if (SendMessageW(Order(IDC_ORDER_TRADE_CODE), CB_GETCOUNT, 0, 0) > 0)
            Next(STEP_TRADE_CODE, 300);
        else if (Late(5000))
        {
            Check(false, "the contract's trade codes arrive");
            Next(STEP_PAGES);
        }
        break;
    case STEP_TRADE_CODE:
        if (m_nSub++ == 0)
        {
            FocusTo(IDC_ORDER_TRADE_CODE);
            PostKey(Order(IDC_ORDER_TRADE_CODE), VK_RETURN);
        }
        else if (FocusOf(m_hSheet) == Order(IDC_ORDER_BUY_SELL))
            Next(STEP_FIELDS);
        else if (Late(5000))
        {
            Check(false, "Enter on the trade code moves to buy/sell");
            Next(STEP_PAGES);
        }
        break;
    case STEP_FIELDS:
    {
        // Each field answered with its key, then Enter: buy ('1'), 1 lot, 3500, open ('1'), speculation ('1').
        static const struct
        {
            int nField;
            const wchar_t* pszKeys;
            bool bClear;
            int nNext;
        } fields[] = {{IDC_ORDER_BUY_SELL, L"1", false, IDC_ORDER_QUANTITY},
                      {IDC_ORDER_QUANTITY, L"1", true, IDC_ORDER_PRICE},
                      {IDC_ORDER_PRICE, L"3500", true, IDC_ORDER_OPEN_CLOSE},
                      {IDC_ORDER_OPEN_CLOSE, L"1", false, IDC_ORDER_HEDGE},
                      {IDC_ORDER_HEDGE, L"1", false, IDC_ORDER_SEND}};
        const int nField = m_nSub / 2;
        if (nField >= 5)
        {
            Next(STEP_SEND);
            break;
        }
        HWND hField = Order(fields[nField].nField);
        if (m_nSub % 2 == 0)
        {
            if (fields[nField].bClear)
                SendMessageW(hField, WM_SETTEXT, 0, (LPARAM)L"");
            PostChars(hField, fields[nField].pszKeys);
            PostKey(hField, VK_RETURN);
            m_nSub++;
            m_dwSince = GetTickCount();
        }
        else if (FocusOf(m_hSheet) == Order(fields[nField].nNext))
            m_nSub++;
        else if (Late(5000))
        {
            Check(false, "Enter moves on from field " + std::to_string(fields[nField].nField));
            Next(STEP_PAGES);
        }
        break;
    }
    case STEP_SEND:
        if (m_nSub++ == 0)
            Check(SendFromShownPage(), "the first order is sent from the order page on screen");
        else if (CountLines("tradesim.log", "ORDER customer=800001 contract=IF2406 volume=1 ") > 0)
        {
            Check(true, "an order typed with keys went out with Enter on the send button");
            Next(STEP_SWITCH, 1000);
        }
        else if (Late(5000))
        {
            Check(false, "an order typed with keys went out with Enter on the send button");
            Next(STEP_PAGES);
        }
        break;
    case STEP_SWITCH:
    case STEP_BACK:
    {
        // F2 shows the order list and F1 the order page again: each takes the keyboard with it.
        const bool bToList = m_nStep == STEP_SWITCH;
        if (m_nSub++ == 0)
        {
            HWND hFocus = FocusOf(m_hSheet);
            PostKey(hFocus != nullptr ? hFocus : m_hSheet, bToList ? VK_F2 : VK_F1);
            break;
        }
        HWND hPage = FocusedShownPage();
        const bool bThere = bToList ? hPage != nullptr && hPage != m_hOrderPage && GetDlgItem(hPage, 1004) != nullptr
                                    : hPage == m_hOrderPage;
        if (bThere || Late(4000))
        {
            Check(bThere, bToList ? "F2 shows the order list with the focus in it"
                                  : "F1 shows the order page with the focus in it");
            Next(bToList ? STEP_BACK : (bThere ? STEP_SECOND_ORDER : STEP_PAGES), 300);
        }
        break;
    }
    case STEP_SECOND_ORDER:
    {
        // The second order from where the focus is, keys only: customer,
        // contract, (trade code), buy, 2 lots, price, open, speculation.
        static const struct
        {
            int nField;
            const wchar_t* pszKeys;
        } keys[] = {{IDC_ORDER_CUSTOMER, L"800001"}, {IDC_ORDER_CONTRACT, L"cu2407"}, {IDC_ORDER_BUY_SELL, L"1"},
                    {IDC_ORDER_QUANTITY, L"2"},       {IDC_ORDER_PRICE, L"68000"},     {IDC_ORDER_OPEN_CLOSE, L"1"},
                    {IDC_ORDER_HEDGE, L"1"},          {IDC_ORDER_SEND, nullptr}};
        const int nField = m_nSub;
        HWND hFocus = FocusOf(m_hSheet);
        if (keys[nField].pszKeys == nullptr)
        {
            if (hFocus == Order(IDC_ORDER_SEND))
                Next(STEP_SECOND_SEND);
        }
        else if (hFocus == Order(keys[nField].nField))
        {
            if (keys[nField].nField == IDC_ORDER_QUANTITY || keys[nField].nField == IDC_ORDER_PRICE ||
                keys[nField].nField == IDC_ORDER_CUSTOMER || keys[nField].nField == IDC_ORDER_CONTRACT)
                SendMessageW(hFocus, EM_SETSEL, 0, -1);
            PostChars(hFocus, keys[nField].pszKeys);
            PostKey(hFocus, VK_RETURN);
            m_nSub++;
            m_dwSince = GetTickCount();
            break;
        }
        else if (hFocus == Order(IDC_ORDER_TRADE_CODE) && keys[nField].nField == IDC_ORDER_BUY_SELL &&
                 !m_bTradeCodeEntered && GetTickCount() - m_dwSince > 300)
        {
            // Two trade codes or more: Enter takes the one shown. Once: a
            // busy client takes its time over the key, and a second one would
            // go on past buy/sell once both are read.
            PostKey(hFocus, VK_RETURN);
            m_bTradeCodeEntered = true;
            m_dwSince = GetTickCount();
            break;
        }
        if (Late(6000))
        {
            Check(false, "the second order is keyed field by field from where the focus stands (field " +
                             std::to_string(keys[nField].nField) + ", focus on " +
                             std::to_string(GetDlgCtrlID(hFocus)) + ")");
            Next(STEP_PAGES);
        }
        break;
    }
    case STEP_SECOND_SEND:
        if (m_nSub++ == 0)
            Check(SendFromShownPage(), "the second order is sent from the order page on screen");
        else if (CountLines("tradesim.log", "ORDER customer=800001 contract=cu2407 volume=2 ") > 0)
        {
            // Settled: each order went out once.
            if (!Late(1500))
                break;
            Check(CountLines("tradesim.log", "ORDER ") == 2 &&
                      CountLines("tradesim.log", "ORDER customer=800001 contract=IF2406 volume=1 ") == 1 &&
                      CountLines("tradesim.log", "ORDER customer=800001 contract=cu2407 volume=2 ") == 1,
                  "the two keyed orders went out once each (" + std::to_string(CountLines("tradesim.log", "ORDER ")) +
                      " orders)");
            Next(STEP_PAGES, 500);
        }
        else if (Late(5000))
        {
            Check(false, "the second keyed order went out with Enter on the send button");
            Next(STEP_PAGES);
        }
        break;
    case STEP_PAGES:
    {
        // F2 .. F6: orders, deals, positions, funds, contracts.
        static const wchar_t* const names[] = {L"orders", L"deals", L"positions", L"funds", L"contracts"};
        const int nPage = m_nSub / 2;
        if (nPage >= 5)
        {
            Next(STEP_STATEMENT);
            break;
        }
        if (m_nSub % 2 == 0)
        {
            HWND hFocus = FocusOf(m_hSheet);
            PostKey(hFocus != nullptr ? hFocus : m_hSheet, VK_F2 + nPage);
            m_nSub++;
            m_dwSince = GetTickCount();
            break;
        }
        HWND hPage = PageWith(m_hSheet, 1004);
        HWND hList = hPage != nullptr && hPage != m_hOrderPage ? GetDlgItem(hPage, 1004) : nullptr;
        const LRESULT nRows = hList != nullptr ? SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) : 0;
        if (nRows > 0 || Late(4000))
        {
            char szName[32] = {};
            WideCharToMultiByte(CP_UTF8, 0, names[nPage], -1, szName, sizeof(szName), nullptr, nullptr);
            Check(nRows > 0, std::string("the ") + szName + " page shows " + std::to_string(nRows) + " rows");
            m_nSub++;
        }
        break;
    }
    case STEP_STATEMENT:
        if (m_nSub == 0)
        {
            PostKey(m_hSheet, 'C', true);
            m_nSub++;
        }
        else if (m_nSub == 1)
        {
            HWND hPage = PageWith(m_hSheet, IDC_SETTLE_CUSTOMER);
            if (hPage != nullptr)
            {
                SendMessageW(GetDlgItem(hPage, IDC_SETTLE_CUSTOMER), WM_SETTEXT, 0, (LPARAM)L"800001");
                PostMessageW(hPage, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                m_nSub++;
                m_dwSince = GetTickCount();
            }
            else if (Late(4000))
            {
                Check(false, "Alt+C opens the statement page");
                Next(STEP_RESTART);
            }
        }
        else if (programdriver::WindowText(GetDlgItem(m_hSheet, 137)) == L"接收结帐单成功")
        {
            Check(true, "a statement was fetched and shown");
            Next(STEP_RESTART);
        }
        else if (Late(8000))
        {
            Check(false, "a statement was fetched and shown");
            Next(STEP_RESTART);
        }
        break;
    case STEP_RESTART:
        // The run script restarts the trading simulator on the same port.
        m_nLoginsBefore = 0;
        if (FILE* f = fopen("restart.request", "w"))
            fclose(f);
        Say("asked the run script to restart the trading simulator");
        Next(STEP_RELOGIN);
        break;
    case STEP_RELOGIN:
        if (m_nSub == 0)
        {
            // The new simulator logs afresh: a login there is the re-login.
            if (FileExists("restart.done") && CountLines("tradesim.log", "LOGIN ") > 0)
            {
                m_nSub = 1;
                m_dwSince = GetTickCount();
            }
            else if (Late(30000))
            {
                Check(false, "the client logged in again after the simulator's restart");
                Next(STEP_DONE);
            }
        }
        else if (Late(3000))
        {
            // Settled: no box about the lost link over the logged-in window.
            bool bStale = false;
            for (HWND hBox : programdriver::DialogWindows(m_dwProcessId))
                bStale = bStale || (programdriver::IsMessageBox(hBox) &&
                                    programdriver::MessageBoxText(hBox).find(L"网络连接中断") != std::wstring::npos);
            Check(true, "the client logged in again after the simulator's restart");
            Check(!bStale, "no box about the lost link stays after the re-login");
            Next(STEP_DONE);
        }
        break;
    default:
        break;
    }
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
    {
        fwprintf(stderr, L"usage: CantrelDemoDriver <Cantrel.exe> <seconds> <account> <password>\n");
        return 2;
    }
    const std::wstring strProgram = argv[1];
    const DWORD dwRunMs = (DWORD)_wtoi(argv[2]) * 1000;
    const std::wstring strAccount = argv[3];
    const std::wstring strPassword = argv[4];
    WCHAR szFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, szFolder);

    DWORD dwStart = GetTickCount();
    bool bClosing = false;
    CTraderWalk* pWalk = nullptr;
    int nLogins = 0;
    HWND hLastLogin = nullptr;
    DWORD dwProcessId = 0;
    auto onIdle = [&]() -> bool
    {
        if (dwProcessId == 0)
        {
            // The newest process of the program: found through its windows below.
        }
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL
            {
                DWORD* pId = reinterpret_cast<DWORD*>(lParam);
                if (*pId != 0)
                    return FALSE;
                if (GetDlgItem(hWnd, 1021) != nullptr && GetDlgItem(hWnd, 1022) != nullptr &&
                    programdriver::WindowText(hWnd) == L"登录" && IsWindowVisible(hWnd))
                    GetWindowThreadProcessId(hWnd, pId);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&dwProcessId));
        if (dwProcessId != 0 && !bClosing)
        {
            for (HWND hDialog : programdriver::DialogWindows(dwProcessId))
            {
                if (hDialog == hLastLogin || programdriver::WindowText(hDialog) != L"登录" ||
                    GetDlgItem(hDialog, 1022) == nullptr)
                    continue;
                // A new login dialog: type and confirm (the OK button takes the focus when clicked).
                hLastLogin = hDialog;
                nLogins++;
                wprintf(L"demo driver: login dialog %d: account %ls\n", nLogins, strAccount.c_str());
                fflush(stdout);
                if (nLogins > 3)
                {
                    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    continue;
                }
                SendMessageW(GetDlgItem(hDialog, 1021), WM_SETTEXT, 0, (LPARAM)strAccount.c_str());
                SendMessageW(GetDlgItem(hDialog, 1022), WM_SETTEXT, 0, (LPARAM)strPassword.c_str());
                PostMessageW(GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
            }
        }
        // The walk through the main window; the run time counts from its end.
        if (dwProcessId != 0 && !bClosing)
        {
            if (pWalk == nullptr)
                pWalk = new CTraderWalk(dwProcessId);
            if (!pWalk->Done())
            {
                pWalk->Step();
                dwStart = GetTickCount();
            }
        }
        if (!bClosing && GetTickCount() - dwStart > dwRunMs && dwProcessId != 0)
        {
            bClosing = true;
            wprintf(L"demo driver: closing the client after %u s\n", (unsigned)(dwRunMs / 1000));
            fflush(stdout);
            EnumWindows(
                [](HWND hWnd, LPARAM lParam) -> BOOL
                {
                    DWORD dwPid = 0;
                    GetWindowThreadProcessId(hWnd, &dwPid);
                    if (dwPid == (DWORD)lParam && IsWindowVisible(hWnd))
                        PostMessageW(hWnd, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                (LPARAM)dwProcessId);
        }
        return true;
    };
    const programdriver::Run run =
        programdriver::RunProgram(strProgram, L"", szFolder, dwRunMs + 120000, onIdle,
                                  [&bClosing, &pWalk](const programdriver::Box& box)
                                  {
                                      // The box about the lost link is left to the client while it
                                      // logs in again: it must go by itself.
                                      if (pWalk != nullptr && pWalk->LinkBoxExpected() &&
                                          box.strText.find(L"网络连接中断") != std::wstring::npos)
                                          return -1;
                                      // The closing's question: Yes, so the client saves and logs out.
                                      return bClosing && box.strText == L"确定要关闭吗?" ? IDYES : 0;
                                  });
    for (const programdriver::Box& box : run.boxes)
    {
        fflush(stdout);
        printf("demo driver: box \"%s\": %s\n", Utf8(box.strCaption).c_str(), Utf8(box.strText).c_str());
        fflush(stdout);
    }
    wprintf(L"demo driver: started %d, ended by itself %d, exit code %lu, login dialogs %d\n", run.bStarted ? 1 : 0,
            run.bEnded ? 1 : 0, (unsigned long)run.dwExitCode, nLogins);
    const int nFailures = pWalk != nullptr ? pWalk->Failures() : 0;
    const bool bWalked = pWalk != nullptr && pWalk->Done();
    printf("demo driver: walk %s, %d checks failed\n", bWalked ? "complete" : "not complete", nFailures);
    fflush(stdout);
    if (!run.bStarted)
        return 1;
    return nFailures > 0 || !bWalked ? 3 : 0;
}
