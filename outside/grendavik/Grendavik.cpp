#include "Grendavik.h"

#include <string.h>

namespace
{
void AppendText(std::vector<WORD>& words, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p != L'\0'; p++)
        words.push_back((WORD)*p);
    words.push_back(0);
}

void AlignToDword(std::vector<WORD>& words)
{
    if (words.size() % 2 != 0)
        words.push_back(0);
}

// One control of a DLGTEMPLATE: its item header, the class atom, an empty text.
void AppendItem(std::vector<WORD>& words, DWORD dwStyle, short x, short y, short cx, short cy, WORD wId, WORD wClass,
                const wchar_t* pszText)
{
    AlignToDword(words);
    DLGITEMTEMPLATE item = {};
    item.style = dwStyle | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = wId;
    const WORD* pItem = reinterpret_cast<const WORD*>(&item);
    words.insert(words.end(), pItem, pItem + sizeof(item) / sizeof(WORD));
    words.push_back(0xFFFF);
    words.push_back(wClass);
    AppendText(words, pszText);
    words.push_back(0); // no creation data
}
} // namespace

CGrendavik::CGrendavik(CWnd* pParent) : CDialog(), m_nPort(0), m_nPort2(0)
{
    m_pParentWnd = pParent;
}

CGrendavik::~CGrendavik() {}

void CGrendavik::setDataPath(LPCTSTR lpszPath)
{
    m_strDataPath = lpszPath != NULL ? lpszPath : "";
}

void CGrendavik::setHost(LPCTSTR lpszHost)
{
    m_strHost = lpszHost != NULL ? lpszHost : "";
}

void CGrendavik::setPorts(int nPort, int nPort2)
{
    m_nPort = nPort;
    m_nPort2 = nPort2;
}

void CGrendavik::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.6");
}

void CGrendavik::BuildTemplate()
{
    m_template.clear();
    DLGTEMPLATE dlg = {};
    dlg.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dlg.cdit = 3;
    dlg.cx = 220;
    dlg.cy = 80;
    const WORD* pDlg = reinterpret_cast<const WORD*>(&dlg);
    m_template.insert(m_template.end(), pDlg, pDlg + sizeof(dlg) / sizeof(WORD));
    m_template.push_back(0); // no menu
    m_template.push_back(0); // the standard class
    AppendText(m_template, L"History data download");
    AppendItem(m_template, SS_LEFT, 8, 8, 204, 40, IDC_GRENDAVIK_TEXT, 0x0082, L"");
    AppendItem(m_template, BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 58, 50, 14, IDOK, 0x0080, L"OK");
    AppendItem(m_template, BS_PUSHBUTTON | WS_TABSTOP, 162, 58, 50, 14, IDCANCEL, 0x0080, L"Cancel");
}

INT_PTR CGrendavik::DoModal()
{
    BuildTemplate();
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CGrendavik::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strText;
    strText.Format("%s\r\n%s : %d, %d", (LPCTSTR)m_strDataPath, (LPCTSTR)m_strHost, m_nPort, m_nPort2);
    SetDlgItemText(IDC_GRENDAVIK_TEXT, strText);
    return TRUE;
}
