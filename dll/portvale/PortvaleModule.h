#pragma once
// The library's module record: set up when the library attaches to the
// process, so that its string table is found through the host's resource
// chain after the host's language library.
#include "PortvaleDefs.h"

// Initialises the module record with the library's instance, the rich edit
// controls and the library's place in the resource chain. FALSE, and nothing
// registered, when hInstance is not a module that holds the library's string
// table: the load is then refused.
PORTVALE_API BOOL Gf_AttachPortvaleModule(HINSTANCE hInstance);
// Takes the library out of the resource chain.
PORTVALE_API void Gf_DetachPortvaleModule();
// The library's instance; NULL before the attach.
PORTVALE_API HINSTANCE Gf_GetPortvaleInstance();
