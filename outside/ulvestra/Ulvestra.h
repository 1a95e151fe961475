#pragma once
// CUlvestra: the news query expressions. The terminal asks it for its version
// (the About box's version list); the news queries come with the news views.
#include "UlvestraDefs.h"

class ULVESTRA_API CUlvestra
{
public:
    CUlvestra();
    virtual ~CUlvestra();
    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;
};
