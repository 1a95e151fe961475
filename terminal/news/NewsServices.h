#pragma once
// What the news library gives the rest of the program: the start-up's hooks
// that make and delete the news database manager (GpNewsMgr), and the frame's
// clear command's hook that empties the news table, and the frame's hooks of
// the saved news queries. The program installs them
// once before the start.
void Gf_InstallNewsServices();

// The hooks themselves.
void Gf_CreateNewsManager();
void Gf_DeleteNewsManager();
void Gf_ClearNewsDatabase();
