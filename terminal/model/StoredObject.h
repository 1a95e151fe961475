#pragma once
// An object's whole file written safely: serialized into a work file beside the
// target and moved over it, so a failed save leaves the old file as it was.
#include "FrameworkDefs.h"
#include "String.h"

class CObject;

enum StoreResult
{
    STORE_DONE,
    STORE_NOT_OPENED,  // the work file could not be made
    STORE_NOT_WRITTEN, // the object's serialization failed (the work file is removed)
    STORE_NOT_MOVED    // the work file could not replace the target
};

StoreResult Gf_StoreObject(CObject& object, LPCTSTR lpszTarget);
