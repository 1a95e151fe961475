/*
 * Registers CObArray for creation by name and archiving, with schema 0.
 */
#include "ObArray.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)

CObArray::CObArray() {}

CObArray::~CObArray() {}
