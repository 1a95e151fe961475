#pragma once
// What the index ticker needs of the main frame: whether the frame has its
// window, and the frame's toolbar manager, whose stock bar draws the ticker's
// fields and which knows the user's exchange rights. The frame installs itself
// as the host; the frame's wider services extend this interface.
#include "FrameworkDefs.h"

class CZorvanicMgr;

class IStockBarHost
{
public:
    virtual ~IStockBarHost() {}
    // TRUE while the main frame's window exists.
    virtual BOOL HasMainWindow() = 0;
    // The toolbar manager; NULL before the frame has made it.
    virtual CZorvanicMgr* GetToolbarManager() = 0;
};

// Installs the host (NULL: none, nothing is shown); the previous one comes back.
IStockBarHost* Gf_SetStockBarHost(IStockBarHost* pHost);
IStockBarHost* Gf_GetStockBarHost();
