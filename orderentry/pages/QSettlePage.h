#pragma once
// CQSettlePage: page "&C查询帐单" (dialog 159) of the main sheet; the sheet
// constructs, places and destroys it.
#include "TradePage.h"

class CQSettlePage : public CTradePage
{
    DECLARE_DYNCREATE(CQSettlePage)
public:
    CQSettlePage();
};
