// Stock selection over 5,000 goods with one condition formula against the
// information-server simulator (QUOVEX_SIM_DIR): the whole select (request
// built, sent, answered by the simulator's evaluation, result taken), and
// beside it the terminal's own side alone: the request's build, and the
// taking of a reply that selects all 5,000 goods. Medians of several runs.
#include "BenchResult.h"
#include "BenchClock.h"
#include "NetRequestManager.h"
#include "SimLaunch.h"
#include "StockSelectRequester.h"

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
    bench::Report("selection_request_build_5000_goods", Median(builds), "ms");
    bench::Report("selection_reply_take_5000_goods", Median(takes), "ms");
    bench::Report("selection_terminal_side_5000_goods", Median(builds) + Median(takes), "ms");
    bench::Report("selection_select_5000_goods_against_simulator", Median(selects), "ms");
    printf("selection_goods_selected: %d goods\n", nSelected);
    GpKelvora = NULL;
    WSACleanup();
    return bench::ExitCode();
}
