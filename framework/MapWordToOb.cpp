/*
 * Registers the object map for archiving with schema 0, using CMap's Serialize.
 */
#include "MapWordToOb.h"

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

CMapWordToOb::CMapWordToOb(int nBlockSize) : CMap<WORD, WORD, CObject*, CObject*>(nBlockSize) {}

CMapWordToOb::~CMapWordToOb() {}
