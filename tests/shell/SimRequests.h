#pragma once
// The request manager against a running information simulator: the tests of
// the administration lists and of the frame's server commands start it alike.
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

#include <string>

namespace shelltest
{
// Starts the sockets and the simulator with the options, points the request
// manager at it with the given configuration path and makes it the program's.
inline void StartSimRequests(outsidetest::InfoSimulator& sim, CNetRequestManager& requests,
                             const std::string& strOptions, const char* pszConfigPath)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    sim.Start(strOptions);
    requests.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
    requests.SetPath(pszConfigPath, "");
    GpKelvora = &requests;
}

// The program's request manager gone and the sockets stopped.
inline void StopSimRequests()
{
    GpKelvora = NULL;
    WSACleanup();
}
} // namespace shelltest
