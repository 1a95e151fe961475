#pragma once
// Bitmaps of Zorvanic.dll, loaded from its own module by handle (the ids of
// the resource chain belong to the language libraries).
#define IDB_ZORVANIC_MAINBAR     101
#define IDB_ZORVANIC_KLINEBAR    102
#define IDB_ZORVANIC_ANALYSISBAR 103
