/*
 * Routes message ids of the data managers to an installed handler or, without one, to the
 * application's message box.
 */
#include "ModelMessage.h"

#include "ModalAnswerer.h"
#include "String.h"

namespace
{
PFN_MODEL_MESSAGE s_pfnHandler = NULL;

int ShowModelMessageBox(UINT nIDPrompt, UINT nType)
{
    CString strText;
    // A string that cannot be loaded is shown as its number, so 61220 appears as "61220".
    if (!strText.LoadString(nIDPrompt))
        strText.Format("%u", nIDPrompt);
    // The application's box: its caption and owner, and the modal seam.
    return AfxMessageBox(strText, nType);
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
