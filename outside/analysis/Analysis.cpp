#include "Analysis.h"

#include <string.h>

CAnalysis::CAnalysis() {}

CAnalysis::~CAnalysis() {}

void CAnalysis::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "3.0");
}
