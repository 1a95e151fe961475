#pragma once
// Creation and deletion hooks of the global objects that neighbouring parts of
// the terminal own (the formula store, the news database manager and the
// stock-selection requester). The start-up calls them in its order; a hook that
// is not filled makes and deletes nothing.
#include "FrameworkDefs.h"

struct GLOBAL_OBJECT_HOOKS
{
    // clang-format off
    BOOL (*pfnHasFormulaStore)();               // the formula store exists already
    BOOL (*pfnCreateFormulaStore)();            // makes and loads it; FALSE when the load fails
    void (*pfnDeleteFormulaStore)();            // deletes it and clears its pointer
    void (*pfnCreateNewsManager)();             // makes the news database manager (opens the database)
    void (*pfnDeleteNewsManager)();
    void (*pfnCreateStockSelectRequester)();
    void (*pfnDeleteStockSelectRequester)();
    // clang-format on
};

// All NULL until filled.
extern GLOBAL_OBJECT_HOOKS g_GlobalObjectHooks;
