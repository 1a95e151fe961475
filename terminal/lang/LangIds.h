#pragma once
// Resource ids of the terminal's language libraries (QuovexChinese.dll,
// QuovexTaiWan.dll, QuovexEnglish.dll). Each subsystem keeps its ids in its
// own header, included here; the three libraries carry every id.
// Only #defines: the resource scripts include this file too.
#include "ShellIds.h"
#include "LoginIds.h"
#include "PagesIds.h"
#include "FrameIds.h"
#include "MenusIds.h"
#include "AboutIds.h"
#include "QuoteDlgIds.h"
#include "DocPageIds.h"
#include "ChartIds.h"

// Labels that no code addresses.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#include "ChartDlgIds.h"
