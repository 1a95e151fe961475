// The main frame's receive dispatch: pushed packets and service messages.
#include "Coordinator.h"

LRESULT CCoordinator::OnRecvData(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CCoordinator::OnRecvSocket(WPARAM, LPARAM)
{
    return 0;
}

int CCoordinator::ReceiveRealTime(BYTE*, DWORD)
{
    return 0;
}

int CCoordinator::HandleServiceMessage(BYTE, const BYTE*, DWORD)
{
    return 1;
}

void CCoordinator::ShowServerMessage(LPCTSTR, BYTE) {}

LRESULT CCoordinator::OnFrameServerMessage(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CCoordinator::OnNewsHeadline(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CCoordinator::OnFrameNoop(WPARAM, LPARAM)
{
    return 0;
}
