#include "KJJ.h"

IMPLEMENT_DYNCREATE(CKJJ, CTradePage)

CKJJ::CKJJ() : CTradePage(196, "&E快捷键") {}
