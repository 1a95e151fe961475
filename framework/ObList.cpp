/*
 * Registers CObList for creation by name and archiving, with schema 0.
 */
#include "ObList.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(int nBlockSize) : CList<CObject*, CObject*>(nBlockSize) {}

CObList::~CObList() {}
