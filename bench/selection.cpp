// Stock selection over 5,000 goods with one condition formula against the
// information-server simulator (QUOVEX_SIM_DIR): what the user waits for once
// the select button is pressed (the request built, sent, answered by the
// simulator's evaluation, the result taken, kept as the result group and shown
// in the result dialog's list, painted), the whole select without the showing,
// and beside them the terminal's own side alone: the request's build, and the
// taking of a reply that selects all 5,000 goods. Medians of several runs. The
// dialog's fixed pause before it sends (500 ms, so that a double click sends
// once) is not counted; it is printed beside.
#include "BenchResult.h"
#include "BenchClock.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "ResourceHandle.h"
#include "SimLaunch.h"
#include "SelectResultDlg.h"
#include "StockSelectDlg.h"
#include "StockSelectRequester.h"
#include "UserDirScope.h"
#include "Wnd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int GOODS = 5000;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The result dialog once its list is filled: shown and painted, the time
// taken, then closed as the user closes it.
struct ResultShown
{
    double fShownAt = 0;
    int nRows = -1;
};

BOOL ShowResultDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    ResultShown& shown = *static_cast<ResultShown*>(pContext);
    pDialog->ShowWindow(SW_SHOW);
    ::RedrawWindow(pDialog->GetSafeHwnd(), NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    shown.fShownAt = bench::Now();
    if (CSelectResultDlg* pResult = dynamic_cast<CSelectResultDlg*>(pDialog))
        shown.nRows = pResult->m_List.GetItemCount();
    *pnResult = IDCANCEL;
    return TRUE;
}

std::string ProgramFolder()
{
    char szPath[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    const std::string str(szPath, n);
    return str.substr(0, str.find_last_of("\\/") + 1);
}
} // namespace

int main()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    std::string strError;
    const int nPort = simlaunch::StartSimulator("InfoSim", std::wstring(szTemp) + L"selection-bench-port.txt",
                                                "--quiet --rate 0 --idle-timeout 20 --log /dev/null", false, strError);
    if (nPort == 0)
    {
        bench::Error("the simulator did not start (%s)\n", strError.c_str());
        return 1;
    }
    CNetRequestManager manager;
    manager.SetServerPara("127.0.0.1", nPort, nPort + 1);
    manager.SetPath("C:\\Quovex\\CFG\\bench\\", "");
    GpKelvora = &manager;

    CWordArray goods;
    for (int i = 0; i < GOODS; i++)
        goods.Add(WORD(i + 1));
    CBaseIndexSet formula;
    memset(&formula, 0, sizeof(formula));
    formula.m_byKind = FORMULA_KIND_SELECTION;
    strcpy(formula.m_szFormula, "(C-MA(C,N))/MA(C,N)*100<-M");
    strcpy(formula.m_szParamNames[0], "N");
    strcpy(formula.m_szParamNames[1], "M");
    formula.m_nValue[0] = 6;
    formula.m_nValue[1] = 3;
    CPtrArray formulas;
    formulas.Add(&formula);

    // The build alone.
    std::vector<double> builds;
    for (int k = 0; k < 200; k++)
    {
        unsigned long nLength = 0, nBound = 0;
        int nResult = 0;
        const double t = bench::Now();
        char* p = CStockSelectRequester::BuildSelectRequest(&goods, NULL, NULL, &formulas, NULL, NULL, 0, NULL, NULL,
                                                            nLength, nBound, nResult);
        builds.push_back(bench::MillisecondsSince(t));
        NetMemFree(p);
    }
    // Taking a reply of all 5,000 goods.
    std::vector<char> reply(12 + 2 * GOODS, 0);
    reply[0] = 106;
    reply[1] = 1;
    reply[10] = char(GOODS & 0xFF);
    reply[11] = char(GOODS >> 8);
    memcpy(&reply[12], goods.GetData(), 2 * GOODS);
    CStockSelectRequester requester;
    std::vector<double> takes;
    for (int k = 0; k < 200; k++)
    {
        const double t = bench::Now();
        requester.TakeSelectReply(reply.data(), (unsigned long)reply.size());
        takes.push_back(bench::MillisecondsSince(t));
    }
    // The whole select against the simulator.
    std::vector<double> selects;
    int nSelected = -1;
    for (int k = 0; k < 7; k++)
    {
        const double t = bench::Now();
        requester.SendSelectRequest(&goods, NULL, NULL, &formulas, NULL, NULL, 0, NULL, NULL, NULL);
        selects.push_back(bench::MillisecondsSince(t));
        CWordArray* pResult = requester.GetSelectResult();
        if (pResult == NULL)
        {
            bench::Error("the select failed\n");
            return 1;
        }
        nSelected = pResult->GetSize();
    }
    // What the user waits for: the select, the result kept as the result group
    // and the result dialog's list shown. The goods have codes and names; the
    // dialog comes from the language library.
    testsupport::UserDirScope user(L"SelectionBench", {L"Data\\System"});
    HMODULE hLanguage = ::LoadLibraryA((ProgramFolder() + "QuovexChinese.dll").c_str());
    if (hLanguage == NULL || !user.IsValid())
    {
        bench::Error("no language library or user folder\n");
        return bench::ExitCode();
    }
    AfxSetResourceHandle(hLanguage);
    CGoodsManager goodsManager;
    {
        std::vector<CGoodsMainInfo> infos(GOODS);
        for (int i = 0; i < GOODS; i++)
        {
            infos[size_t(i)].m_wGoodsId = WORD(i + 1);
            snprintf(infos[size_t(i)].m_szCode, sizeof(infos[size_t(i)].m_szCode), "%06d", 600000 + i);
            snprintf(infos[size_t(i)].m_szName, sizeof(infos[size_t(i)].m_szName), "股票%d", i + 1);
            infos[size_t(i)].m_byStockFlag = 1;
        }
        goodsManager.SetAllGoods(infos.data(), WORD(GOODS));
    }
    GpGoodsManager = &goodsManager;
    GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
    g_pStockSelectRequester = &requester;
    CWnd host;
    if (!host.CreateEx(0, NULL, "selection bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, NULL, NULL))
    {
        bench::Error("no window\n");
        return bench::ExitCode();
    }
    ResultShown shown;
    CModalRecorder recorder;
    recorder.m_pfnDialog = ShowResultDialog;
    recorder.m_pDialogContext = &shown;
    std::vector<double> waits, showings;
    {
        CModalAnswerScope answers(&recorder);
        for (int k = 0; k < 7; k++)
        {
            shown = ResultShown();
            const double t = bench::Now();
            requester.SendSelectRequest(&goods, NULL, NULL, &formulas, NULL, NULL, 0, NULL, NULL, &host);
            const double tTaken = bench::Now();
            Gf_ShowSelectResult(&host);
            if (shown.fShownAt == 0 || shown.nRows != nSelected || nSelected <= 0)
            {
                bench::Error("the result list was not shown with the %d goods selected (%d rows)\n", nSelected,
                             shown.nRows);
                break;
            }
            waits.push_back((shown.fShownAt - t) * 1000.0);
            showings.push_back((shown.fShownAt - tTaken) * 1000.0);
        }
    }
    // Of the showing, the result group kept (its file written) alone.
    std::vector<double> keeps;
    for (int k = 0; k < 7 && requester.GetSelectResult() != NULL; k++)
    {
        const double t = bench::Now();
        GpUserGoodsGroups->DeleteGroupByKey(GROUP_KEY_SELECT_RESULT);
        GpUserGoodsGroups->SaveSelectResult(requester.GetSelectResult(), GROUP_KEY_SELECT_RESULT);
        keeps.push_back(bench::MillisecondsSince(t));
    }
    host.DestroyWindow();
    g_pStockSelectRequester = NULL;
    delete GpUserGoodsGroups;
    GpUserGoodsGroups = NULL;
    GpGoodsManager = NULL;
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);

    if (!waits.empty())
    {
        bench::Report("selection_button_to_result_list_5000_goods", Median(waits), "ms");
        bench::Report("selection_result_kept_and_shown", Median(showings), "ms");
        if (!keeps.empty())
            bench::Report("selection_result_group_kept", Median(keeps), "ms");
    }
    printf("selection_fixed_pause_before_sending: 500 ms (not counted above)\n");
    bench::Report("selection_request_build_5000_goods", Median(builds), "ms");
    bench::Report("selection_reply_take_5000_goods", Median(takes), "ms");
    bench::Report("selection_terminal_side_5000_goods", Median(builds) + Median(takes), "ms");
    bench::Report("selection_select_5000_goods_against_simulator", Median(selects), "ms");
    printf("selection_goods_selected: %d goods\n", nSelected);
    GpKelvora = NULL;
    WSACleanup();
    return bench::ExitCode();
}
