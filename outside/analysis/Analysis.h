#pragma once
// CAnalysis: indicator calculation. The terminal asks the formula store's
// indicator object for its version (the About box's version list); the
// calculation comes with the analysis tools.
#include "AnalysisDefs.h"

class ANALYSIS_API CAnalysis
{
public:
    CAnalysis();
    virtual ~CAnalysis();
    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;
};
