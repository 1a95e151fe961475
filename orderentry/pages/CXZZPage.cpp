#include "CXZZPage.h"

IMPLEMENT_DYNCREATE(CCXZZPage, CTradePage)

CCXZZPage::CCXZZPage() : CTradePage(190, "&A查询转帐") {}

BOOL CCXZZPage::OnSetActive()
{
    SetUp();
    return CTradePage::OnSetActive();
}

void CCXZZPage::SetUp()
{
    RecordCall("SetUp");
}
