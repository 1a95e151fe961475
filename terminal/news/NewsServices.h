#pragma once
// What the news library gives the rest of the program: the start-up's hooks
// that make and delete the news database manager (GpNewsMgr), and the frame's
// clear command's hook that empties the news table, the frame's hooks of the
// saved news queries and the frame's hooks of the information windows (company
// background, web notice, server documents). The program installs them once
// before the start; the company background window is deleted by
// Gf_DeleteStkInfoDlg (StkInfoDlg.h), which the program's deleter of the
// company dialogs calls.
void Gf_InstallNewsServices();

// The hooks themselves.
void Gf_CreateNewsManager();
void Gf_DeleteNewsManager();
void Gf_ClearNewsDatabase();
