#pragma once
// Resource ids of the formula editor's controls and dialogs (formula.rc of
// each language). Only #defines: the resource scripts include this file too.

// The formula text control's popup menu (its first popup).
#define IDR_FORMULA_EDIT_MENU       306
#define ID_FORMULA_EDIT_COPY        32903
#define ID_FORMULA_EDIT_PASTE       32904

// The function picker.
#define IDD_FUNCTION_SELECT         266
#define IDI_FUNCTION_ITEM           270 // a function
#define IDI_FUNCTION_CLASS          272 // a function class
#define IDC_FUNCTION_TEXT           1212
#define IDC_FUNCTION_LIST           1271
#define IDC_FUNCTION_CLASS_LIST     1274
