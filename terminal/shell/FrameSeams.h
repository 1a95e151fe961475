#pragma once
// What the market data model asks of the main frame while it exists: the
// page's goods, the index ticker, the quote panes (the price shell service),
// the alarm check (while an alarm manager exists) and the group services'
// exchange right and pane refresh. The frame installs them when its window is
// made and takes them back when it goes.
#include "FrameworkDefs.h"

class CCoordinator;

void Gf_InstallFrameSeams(CCoordinator* pFrame);
void Gf_RemoveFrameSeams(CCoordinator* pFrame);
