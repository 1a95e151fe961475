#pragma once
// The one place the main frame reads the code-entry popup (GpCodeInputDlg)
// from: its combo box and the text typed into it. Tests point the accessor at
// a plain combo box of their own.
#include "FrameworkDefs.h"
#include "String.h"

class CComboBox;

// The popup's combo box: the one set by Gf_SetCodeInputCombo when there is
// one, else the entry control of the program's popup when it is a combo box;
// NULL when the popup was not made yet.
CComboBox* Gf_GetCodeInputCombo();
// Replaces the popup's combo box for the accessor (NULL: the popup's again).
void Gf_SetCodeInputCombo(CComboBox* pCombo);
// The combo box's window text; empty without a combo box.
CString Gf_GetCodeInputText();
