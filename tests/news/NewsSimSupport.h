#pragma once
// The news tests against the information simulator: a user directory with an
// empty news database, the request library pointed at a simulator started
// with a fixed --now (2026-03-10, 12:00 in the terminal's zone), a session with
// the news right, a window for the requests, and little helpers that read the
// simulator's counters and build reply bytes.
#include "NewsTestSupport.h"

#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "QuietFrameService.h"
#include "Portvale.h"
#include "SimRequests.h"

#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace newstest
{
const INT32 D1 = 20260308;
const INT32 D2 = 20260309;
const INT32 D3 = 20260310;
// 2026-03-10 04:00 UTC.
const long long SIM_NOW = 1773115200LL;

// The busy blocks of the request library's heap.
inline int LiveRequestBlocks()
{
    int nBusy = 0;
    PROCESS_HEAP_ENTRY entry;
    entry.lpData = NULL;
    ::HeapLock(hKelvoraMemory);
    while (::HeapWalk(hKelvoraMemory, &entry))
    {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            nBusy++;
    }
    ::HeapUnlock(hKelvoraMemory);
    return nBusy;
}

inline std::string HexOf(const std::vector<BYTE>& bytes)
{
    return outsidetest::Hex(bytes.data(), bytes.size());
}

inline std::string HexOf(const void* p, size_t n)
{
    return outsidetest::Hex(p, n);
}

inline std::string LittleHex(INT32 n)
{
    return HexOf(&n, 4);
}

// A whole reply of the news kind as the server sends it: head, payload and the
// two bytes the total counts after it.
inline std::vector<BYTE> NewsReply(BYTE bySub, const std::string& strPayload)
{
    std::vector<BYTE> reply = {'f', bySub, 0, 0};
    const DWORD dwTotal = (DWORD)strPayload.size() + 12;
    std::copy(reinterpret_cast<const BYTE*>(&dwTotal), reinterpret_cast<const BYTE*>(&dwTotal) + 4,
              std::back_inserter(reply));
    reply.push_back(0);
    reply.push_back(0);
    reply.insert(reply.end(), strPayload.begin(), strPayload.end());
    reply.push_back(0);
    reply.push_back(0);
    return reply;
}

// A frame service whose news menu has one entry: all news.
class CAllNewsFrameService : public testsupport::CQuietFrameService
{
public:
    BOOL GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression) override
    {
        if (nIndex != 0)
            return FALSE;
        strCaption = "全部新闻";
        strExpression = "ALL";
        return TRUE;
    }
};

class NewsSimFixture : public NewsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(L"newssim", true));
        ASSERT_NO_FATAL_FAILURE(shelltest::StartSimRequests(m_sim, m_requests, "--now " + std::to_string(SIM_NOW),
                                                            m_user->PathOf("").c_str()));
        m_session.m_nNewsRight = 1;
        GpPortvale = &m_session;
        ASSERT_EQ("OK 3", m_sim.Control("news-days " + std::to_string(D1) + "," + std::to_string(D2) + "," +
                                        std::to_string(D3)));
        g_bNewsDaysLoaded = FALSE;
        // The manager sets the process's news directory to this user's.
        Manager();
    }
    void TearDown() override
    {
        m_pManager.reset();
        g_bNewsDaysLoaded = FALSE;
        GpPortvale = NULL;
        shelltest::StopSimRequests();
        NewsFixture::TearDown();
    }

    long SimCount(const char* pszKindSub)
    {
        const std::string strAnswer = m_sim.Control(std::string("count ") + pszKindSub);
        return strAnswer.compare(0, 3, "OK ") == 0 ? atol(strAnswer.c_str() + 3) : -1;
    }
    std::string SimLast(const char* pszKindSub) { return m_sim.Control(std::string("last ") + pszKindSub); }

    // The number of titles the simulator keeps for a day.
    int SimTitles(INT32 nDay)
    {
        const std::string strAnswer = m_sim.Control("news-titles " + std::to_string(nDay));
        return strAnswer.compare(0, 3, "OK ") == 0 ? atoi(strAnswer.c_str() + 3) : -1;
    }

    // Every local row of the three days.
    std::vector<ReadTitle> AllRows() { return Get(Query("ALL", "", "", 0, 99999999)); }

    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;
    CPortvale m_session;
    outsidetest::TestWindow m_window;
};
} // namespace newstest
