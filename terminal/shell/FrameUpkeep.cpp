// The main frame's connection upkeep, connect command and close sequence.
#include "Coordinator.h"

LRESULT CCoordinator::OnFrameNetBreak(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CCoordinator::OnFrameHeartbeat(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CCoordinator::OnFrameReconnect(WPARAM, LPARAM)
{
    return 0;
}

void CCoordinator::LoginAgain() {}

void CCoordinator::OnConnect() {}

void CCoordinator::OnClose()
{
    m_bClosing = 1;
    CFrameWnd::OnClose();
}

void CCoordinator::OnCloseCommand()
{
    OnClose();
}
