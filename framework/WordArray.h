#pragma once
// CWordArray: an array of 16-bit values. Archived as the count, then each value as a
// little-endian u16.
#include "Array.h"

class FWAPI CWordArray : public CArray<WORD, WORD>
{
    DECLARE_SERIAL(CWordArray)
public:
    CWordArray();
    virtual ~CWordArray() override;
};
