#pragma once
// CByteArray: an array of bytes. Archived as the count, then the raw bytes.
#include "Array.h"

class FWAPI CByteArray : public CArray<BYTE, BYTE>
{
    DECLARE_SERIAL(CByteArray)
public:
    CByteArray();
    virtual ~CByteArray() override;
};
