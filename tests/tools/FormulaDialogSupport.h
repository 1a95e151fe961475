#pragma once
// What the formula editor's dialog tests share: the store loaded from the
// shipped files in a temporary user directory (GpSelfFormulaMgr), and the
// modal seam dispatching each dialog by its template to the work the test
// gave for it: nested dialogs (password, selection, picker, note) are worked
// in turn; a dialog without work, or one its work left open, ends with
// Cancel. File dialogs are answered by m_fileAnswer.
#include "FormulaStoreSupport.h"

#include "FileDialog.h"
#include "NumEdit.h"
#include "SelfFormulaMgr.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace formulatest
{
class FormulaDialogTest : public FormulaStoreTest
{
protected:
    CSelfFormulaMgr* m_pStore = nullptr;
    CSelfFormulaMgr* m_pOldStore = nullptr;
    // Work per template id.
    std::map<UINT, std::function<void(CDialog&)>> m_work;
    // Templates of the dialogs opened, in order (0: a common dialog).
    std::vector<UINT> m_opened;
    // A dialog whose work leaves it open runs its real loop when this is its template.
    UINT m_nLoopTemplate = 0;
    // File dialogs: IDOK with the path set, or IDCANCEL.
    std::function<INT_PTR(CFileDialog&)> m_fileAnswer;
    PFN_NUMEDIT_BEEP m_pfnOldBeep = nullptr;
    static inline int s_nBeeps = 0;

    void SetUp() override
    {
        FormulaStoreTest::SetUp();
        CopyShippedLibrary(true);
        m_pStore = new CSelfFormulaMgr;
        ASSERT_EQ(1, m_pStore->Load());
        m_pOldStore = GpSelfFormulaMgr;
        GpSelfFormulaMgr = m_pStore;
        s_nBeeps = 0;
        m_pfnOldBeep = Gf_SetNumEditBeep([] { s_nBeeps++; });
        m_recorder.m_pDialogContext = this;
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
        { return static_cast<FormulaDialogTest*>(pContext)->Dispatch(pDialog, lpszTemplate, pnResult); };
    }
    void TearDown() override
    {
        Gf_SetNumEditBeep(m_pfnOldBeep);
        GpSelfFormulaMgr = m_pOldStore;
        delete m_pStore;
        FormulaStoreTest::TearDown();
    }

    BOOL Dispatch(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult)
    {
        if (lpszTemplate == NULL)
        {
            m_opened.push_back(0);
            CFileDialog* pFile = dynamic_cast<CFileDialog*>(pDialog);
            *pnResult = (pFile != nullptr && m_fileAnswer) ? m_fileAnswer(*pFile) : IDCANCEL;
            return TRUE;
        }
        const UINT nTemplate = UINT(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        m_opened.push_back(nTemplate);
        CDialog* pDlg = static_cast<CDialog*>(pDialog);
        auto it = m_work.find(nTemplate);
        if (it != m_work.end() && it->second)
        {
            // The work may open further dialogs; it is kept apart for them.
            std::function<void(CDialog&)> work = it->second;
            work(*pDlg);
        }
        if (pDlg->ContinueModal() && nTemplate != m_nLoopTemplate)
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        return FALSE; // ended by the work, or its real loop runs
    }

    // ---- Working a dialog as its user does --------------------------------
    static void Click(CWnd& dlg, int nId)
    {
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), LPARAM(::GetDlgItem(dlg.m_hWnd, nId)));
    }
    static std::string Text(CWnd& dlg, int nId)
    {
        CString str;
        dlg.GetDlgItemText(nId, str);
        return std::string(str);
    }
    static void SetText(CWnd& dlg, int nId, const std::string& strText) { dlg.SetDlgItemText(nId, strText.c_str()); }
    static bool Visible(CWnd& dlg, int nId)
    {
        HWND hItem = ::GetDlgItem(dlg.m_hWnd, nId);
        return hItem != NULL && (::GetWindowLongW(hItem, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // Rows of a report list: the texts of the columns, joined by '|'.
    static std::vector<std::string> Rows(CWnd& dlg, int nId, int nColumns = 1)
    {
        HWND hList = ::GetDlgItem(dlg.m_hWnd, nId);
        std::vector<std::string> rows;
        const int nCount = int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < nCount; i++)
        {
            std::string strRow;
            for (int c = 0; c < nColumns; c++)
            {
                wchar_t szText[300] = L"";
                LVITEMW item = {};
                item.iSubItem = c;
                item.pszText = szText;
                item.cchTextMax = 300;
                ::SendMessageW(hList, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
                strRow += (c > 0 ? "|" : "") + std::string(AfxWideToGbk(szText));
            }
            rows.push_back(strRow);
        }
        return rows;
    }
    static int SelectedRow(CWnd& dlg, int nId)
    {
        return int(::SendMessageW(::GetDlgItem(dlg.m_hWnd, nId), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    }
    // Selects the row whose first column is the text, as a click does.
    static void SelectRow(CWnd& dlg, int nId, const std::string& strName)
    {
        std::vector<std::string> rows = Rows(dlg, nId);
        for (size_t i = 0; i < rows.size(); i++)
        {
            if (rows[i] == strName)
            {
                LVITEMW item = {};
                item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                item.state = LVIS_SELECTED | LVIS_FOCUSED;
                ::SendMessageW(::GetDlgItem(dlg.m_hWnd, nId), LVM_SETITEMSTATE, WPARAM(i), LPARAM(&item));
                return;
            }
        }
        ADD_FAILURE() << "no row " << strName;
    }
    // The record as the store holds it now (a copy), zero when none.
    CBaseIndexSet Stored(const char* pszName, int nKind)
    {
        CBaseIndexSet record;
        memset(&record, 0, sizeof(record));
        if (const CBaseIndexSet* p = m_pStore->FindFormula(pszName, BYTE(nKind)))
            record = *p;
        return record;
    }
};
}
