#include "ZZ.h"

IMPLEMENT_DYNCREATE(CZZ, CTradePage)

CZZ::CZZ() : CTradePage(193, "&9转帐") {}

BOOL CZZ::OnSetActive()
{
    SetUp();
    return CTradePage::OnSetActive();
}

void CZZ::SetUp()
{
    RecordCall("SetUp");
}
