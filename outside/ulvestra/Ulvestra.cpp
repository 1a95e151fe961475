#include "Ulvestra.h"

#include <string.h>

CUlvestra::CUlvestra() {}

CUlvestra::~CUlvestra() {}

void CUlvestra::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.3");
}
