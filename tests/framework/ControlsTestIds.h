#pragma once
// Resource ids of the control tests.
#define IDB_CTL_BUTTON_UP       61501 // 24 x 16 red
#define IDB_CTL_BUTTON_DOWN     61502 // 24 x 16 green
#define IDB_CTL_BUTTON_FOCUS    61503 // 24 x 16 blue
#define IDB_CTL_BUTTON_DISABLED 61504 // 24 x 16 grey
#define IDB_CTL_IMAGES          61505 // 32 x 16: red, blue; magenta 4 x 4 top-left corners
#define IDS_CTL_TIP             61510
