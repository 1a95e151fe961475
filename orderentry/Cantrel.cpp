// The order-entry client Cantrel: its one application object.
#include "CantrelApp.h"

CCantrelApp theApp;
