/*
 * Defines the chart panes' one shared switch byte, initially 0.
 */
#include "GraphDisplaySwitch.h"

BYTE g_bGraphDisplaySwitch = 0;
