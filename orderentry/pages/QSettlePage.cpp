#include "QSettlePage.h"

IMPLEMENT_DYNCREATE(CQSettlePage, CTradePage)

CQSettlePage::CQSettlePage() : CTradePage(159, "&C查询帐单") {}
