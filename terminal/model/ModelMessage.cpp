#include "ModelMessage.h"

#include "String.h"
#include "TextConvert.h"

namespace
{
PFN_MODEL_MESSAGE s_pfnHandler = NULL;

int ShowModelMessageBox(UINT nIDPrompt, UINT nType)
{
    CString strText;
    if (!strText.LoadString(nIDPrompt))
        strText.Format("%u", nIDPrompt);
    std::wstring strWide = AfxGbkToWide(strText);
    return ::MessageBoxW(::GetActiveWindow(), strWide.c_str(), L"Quovex", nType | MB_TASKMODAL);
}
}

int Gf_ModelMessageBox(UINT nIDPrompt, UINT nType)
{
    if (s_pfnHandler != NULL)
        return s_pfnHandler(nIDPrompt, nType);
    return ShowModelMessageBox(nIDPrompt, nType);
}

PFN_MODEL_MESSAGE Gf_SetModelMessageHandler(PFN_MODEL_MESSAGE pfnHandler)
{
    PFN_MODEL_MESSAGE pfnOld = s_pfnHandler;
    s_pfnHandler = pfnHandler;
    return pfnOld;
}
