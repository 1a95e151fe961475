#pragma once
// The chart panes' shared display switch: a byte for the whole program that
// the chart pane's command 33511 and the frame's command 33506 flip and that
// the chart panes read when they draw; the frame's menu shows it as a check.
#include "FrameworkDefs.h"

extern BYTE g_bGraphDisplaySwitch;
