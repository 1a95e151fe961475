/*
 * Registers the text map for archiving with schema 0; CMap's Serialize does the work.
 */
#include "MapStringToString.h"

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

CMapStringToString::CMapStringToString(int nBlockSize) : CMap<CString, LPCTSTR, CString, LPCTSTR>(nBlockSize) {}

CMapStringToString::~CMapStringToString() {}
