// The quote terminal Quovex: its one application object.
#include "QuovexApp.h"

CQuovexApp theApp;
