/*
 * Finds the code-entry combo box, either a substitute set by the caller or the popup's own
 * control, and reads its text; a missing popup, service or window gives an empty string.
 */
#include "CodeInputAccess.h"
#include "ComboBox.h"
#include "PaneServices.h"

namespace
{
CComboBox* s_pComboOverride = NULL;
} // namespace

CComboBox* Gf_GetCodeInputCombo()
{
    if (s_pComboOverride != NULL)
        return s_pComboOverride;
    if (GpCodeInputDlg == NULL || GpCodeInputService == NULL)
        return NULL;
    return dynamic_cast<CComboBox*>(GpCodeInputService->GetEntryControl(GpCodeInputDlg));
}

void Gf_SetCodeInputCombo(CComboBox* pCombo)
{
    s_pComboOverride = pCombo;
}

CString Gf_GetCodeInputText()
{
    CString strText;
    CComboBox* pCombo = Gf_GetCodeInputCombo();
    if (pCombo != NULL && pCombo->GetSafeHwnd() != NULL)
        pCombo->GetWindowText(strText);
    return strText;
}
