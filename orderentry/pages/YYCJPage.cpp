#include "YYCJPage.h"

IMPLEMENT_DYNCREATE(CYYCJPage, CTradePage)

CYYCJPage::CYYCJPage() : CTradePage(200, "&B预约出金") {}
