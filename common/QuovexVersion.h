#pragma once
// The terminal's version: the one place its four numbers are written (the
// program's version resource and Gf_GetQuovexVersion read them).
#define QUOVEX_VERSION_MAJOR   2
#define QUOVEX_VERSION_MINOR   19
#define QUOVEX_VERSION_RELEASE 121
#define QUOVEX_VERSION_BUILD   41216
#define QUOVEX_VERSION_TEXT    "2.19.121.41216"
