#pragma once
// The information simulator of a selection test suite: its folder, the
// simulator on a loopback port and the request library pointed at it, started
// once per suite and stopped after it.
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "SimRequests.h"

#include <string>
#include <windows.h>

namespace selecttest
{
struct SimSuite
{
    outsidetest::InfoSimulator* pSim = nullptr;
    CNetRequestManager* pRequests = nullptr;
    outsidetest::TempFolder* pFolder = nullptr;

    // pszFolder: the simulator's folder under the suite's temporary folder.
    void Start(const char* pszFolder, const char* pszOptions)
    {
        pFolder = new outsidetest::TempFolder;
        CreateDirectoryA((pFolder->Path() + pszFolder).c_str(), NULL);
        pSim = new outsidetest::InfoSimulator;
        pRequests = new CNetRequestManager;
        shelltest::StartSimRequests(*pSim, *pRequests, pszOptions, (pFolder->Path() + pszFolder).c_str());
    }
    void Stop()
    {
        shelltest::StopSimRequests();
        delete pRequests;
        delete pSim;
        delete pFolder;
        pRequests = nullptr;
        pSim = nullptr;
        pFolder = nullptr;
    }
};
} // namespace selecttest
