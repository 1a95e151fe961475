#pragma once
// Text helpers of the quote lists and the price tables.
#include "FrameworkDefs.h"
#include "String.h"

// A copy of the text with one "0" for every factor 10 of the scale (while the
// scale is greater than 1: append, divide by 10).
CString Gf_AppendScaleZeros(const CString& strText, int nScale);
