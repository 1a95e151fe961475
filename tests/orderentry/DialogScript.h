#pragma once
// Driving the client's modal dialogs in a test: each template gets a script
// that runs inside the dialog's own modal loop (from a timer of that loop),
// so nested dialogs run their real loops too. Message boxes are answered
// from a queue and recorded. A dialog the script leaves open is cancelled
// and counted, so a run never hangs.
#include "../framework/DialogTestSupport.h"
#include "Dialog.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dialogscript
{
// A modal dialog whose loop still runs (EndDialog not called yet). Its
// window may not be shown yet when the first timer comes.
struct CModalState : public CWnd
{
    static bool Continues(CWnd* pDialog)
    {
        return (static_cast<CModalState*>(pDialog)->m_nFlags & WF_CONTINUEMODAL) != 0;
    }
};
inline bool IsOpen(CWnd* pDialog)
{
    return pDialog->m_hWnd != nullptr && ::IsWindow(pDialog->m_hWnd) && CModalState::Continues(pDialog);
}

class CDialogScript : public IModalAnswerer
{
public:
    typedef std::function<void(CDialog*)> Script;
    struct Box
    {
        std::string strText;
        std::string strCaption;
        UINT nType;
    };

    // Scripts by template id; a dialog without one is answered IDCANCEL unshown.
    std::map<UINT, Script> m_scripts;
    std::vector<Box> m_boxes;
    std::vector<int> m_boxAnswers; // front first; empty: IDOK (IDYES for a question)
    std::vector<UINT> m_opened;    // templates, in order
    int m_nLeftOpen = 0;

    CDialogScript()
        : m_pPrevious(AfxSetModalAnswerer(this))
    {
    }
    ~CDialogScript() override { AfxSetModalAnswerer(m_pPrevious); }

    int OnMessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override
    {
        m_boxes.push_back(
            Box{lpszText != nullptr ? lpszText : "", lpszCaption != nullptr ? lpszCaption : "", nType});
        if (!m_boxAnswers.empty())
        {
            const int nAnswer = m_boxAnswers.front();
            m_boxAnswers.erase(m_boxAnswers.begin());
            return nAnswer;
        }
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }

    BOOL OnDoModal(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult) override
    {
        const UINT nID = IS_INTRESOURCE(lpszTemplateName) ? (UINT)(ULONG_PTR)lpszTemplateName : 0;
        m_opened.push_back(nID);
        auto it = m_scripts.find(nID);
        if (it == m_scripts.end() || pDialog == nullptr || pDialog->m_hWnd == nullptr)
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        Pending().push_back(Entry{pDialog->m_hWnd, static_cast<CDialog*>(pDialog), it->second, this});
        ::SetTimer(pDialog->m_hWnd, 0x5C21, 10, &CDialogScript::OnTimer);
        return FALSE;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes)
            texts.push_back(box.strText);
        return texts;
    }

private:
    struct Entry
    {
        HWND hWnd;
        CDialog* pDialog;
        Script script;
        CDialogScript* pOwner;
    };
    static std::vector<Entry>& Pending()
    {
        static std::vector<Entry> s_pending;
        return s_pending;
    }
    static void CALLBACK OnTimer(HWND hWnd, UINT, UINT_PTR nID, DWORD)
    {
        ::KillTimer(hWnd, nID);
        for (size_t i = 0; i < Pending().size(); i++)
        {
            if (Pending()[i].hWnd != hWnd)
                continue;
            Entry entry = Pending()[i];
            Pending().erase(Pending().begin() + (long)i);
            entry.script(entry.pDialog);
            if (IsOpen(entry.pDialog))
            {
                entry.pOwner->m_nLeftOpen++;
                entry.pDialog->EndDialog(IDCANCEL);
            }
            return;
        }
    }

    IModalAnswerer* m_pPrevious;
};

// What a user does.
inline HWND Item(CWnd* pDialog, int nID)
{
    return ::GetDlgItem(pDialog->m_hWnd, nID);
}
// Types characters into a control (it takes the focus first).
inline void Type(CWnd* pDialog, int nID, const char* pszText)
{
    HWND hItem = Item(pDialog, nID);
    ::SetFocus(hItem);
    for (wchar_t ch : AfxGbkToWide(pszText))
        ::SendMessageW(hItem, WM_CHAR, ch, 1);
}
inline void Click(CWnd* pDialog, int nID)
{
    ::SendMessageW(Item(pDialog, nID), BM_CLICK, 0, 0);
}
// A key pressed in the focused control, through the dialog's own loop.
inline void Key(UINT nVirtKey)
{
    HWND hFocus = ::GetFocus();
    ::PostMessageW(hFocus, WM_KEYDOWN, nVirtKey, 1);
    ::PostMessageW(hFocus, WM_KEYUP, nVirtKey, 0xC0000001);
    DialogTestSupport::PumpMessages();
}
// Chooses a list entry as a user does: the selection and its notification.
inline void Choose(CWnd* pDialog, int nID, int nIndex)
{
    HWND hList = Item(pDialog, nID);
    ::SendMessageW(hList, CB_SETCURSEL, (WPARAM)nIndex, 0);
    ::SendMessageW(pDialog->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)hList);
}
inline std::string Text(CWnd* pDialog, int nID)
{
    return AfxWideToGbk(DialogTestSupport::WindowTextW(Item(pDialog, nID)).c_str()).c_str();
}
inline int FocusId(CWnd* pDialog)
{
    HWND hFocus = ::GetFocus();
    return hFocus != nullptr && ::GetParent(hFocus) == pDialog->m_hWnd ? ::GetDlgCtrlID(hFocus) : 0;
}
inline bool Enabled(CWnd* pDialog, int nID)
{
    return ::IsWindowEnabled(Item(pDialog, nID)) != FALSE;
}
inline bool Checked(CWnd* pDialog, int nID)
{
    return ::SendMessageW(Item(pDialog, nID), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
inline int Selected(CWnd* pDialog, int nID)
{
    return (int)::SendMessageW(Item(pDialog, nID), CB_GETCURSEL, 0, 0);
}
inline int Count(CWnd* pDialog, int nID)
{
    return (int)::SendMessageW(Item(pDialog, nID), CB_GETCOUNT, 0, 0);
}
inline std::string ListText(CWnd* pDialog, int nID, int nIndex)
{
    return AfxWideToGbk(DialogTestSupport::ListItemTextW(Item(pDialog, nID), nIndex, true).c_str()).c_str();
}
}
