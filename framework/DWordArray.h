#pragma once
// CDWordArray: an array of 32-bit values. Archived as the count, then each value as a
// little-endian u32.
#include "Array.h"

class FWAPI CDWordArray : public CArray<DWORD, DWORD>
{
    DECLARE_SERIAL(CDWordArray)
public:
    CDWordArray();
    virtual ~CDWordArray() override;
};
