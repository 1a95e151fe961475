#pragma once
// CKJJ: page "&E快捷键" (dialog 196) of the main sheet; the sheet
// constructs, places and destroys it.
#include "TradePage.h"

class CKJJ : public CTradePage
{
    DECLARE_DYNCREATE(CKJJ)
public:
    CKJJ();
};
