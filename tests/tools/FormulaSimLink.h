#pragma once
// The information-server simulator answering the formula store's requests
// (GpKelvora) for the life of a test: the store's fetch (107/1) reaches it.
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

namespace formulatest
{
class FormulaSimLink
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;
    CNetRequestManager* m_pOldRequests = nullptr;

    // pszConfigFolder: the request library's own folder of the test.
    void StartSimLink(const char* pszConfigFolder)
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--rate 0");
        m_requests.SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        m_requests.SetPath(pszConfigFolder, "");
        m_pOldRequests = GpKelvora;
        GpKelvora = &m_requests;
    }
    void StopSimLink()
    {
        GpKelvora = m_pOldRequests;
        WSACleanup();
    }
};
}
