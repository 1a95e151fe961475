/*
 * Lets the user change three colours in a modal dialog whose template is put together word by word
 * in memory. The constructor writes the header and the controls into m_template, passes it on for
 * DoModal and makes a brush per colour. Choose replaces a colour and its brush, and OnCtlColor
 * hands that brush to the matching swatch, so colours and brushes must change together.
 */
#include "ZorvanicColorDlg.h"

#include "ColorDialog.h"
#include "MessageMap.h"

#include <string>

namespace
{
void AddWord(std::vector<WORD>& words, WORD w)
{
    words.push_back(w);
}

// Low word first, as a DWORD lies in memory on Windows.
void AddDword(std::vector<WORD>& words, DWORD dw)
{
    words.push_back(LOWORD(dw));
    words.push_back(HIWORD(dw));
}

// Writes the closing zero too; an empty text is therefore a single zero word.
void AddText(std::vector<WORD>& words, const wchar_t* psz)
{
    for (; *psz != L'\0'; psz++)
        words.push_back(static_cast<WORD>(*psz));
    words.push_back(0);
}

// One control of the template: DWORD-aligned, a predefined class by atom.
void AddItem(std::vector<WORD>& words, DWORD dwStyle, short x, short y, short cx, short cy, WORD wId, WORD wClass,
             const wchar_t* pszText)
{
    // The vector counts 16-bit words, so an odd size means the next item would start off a DWORD
    // boundary.
    if (words.size() % 2 != 0)
        words.push_back(0);
    AddDword(words, dwStyle | WS_CHILD | WS_VISIBLE);
    AddDword(words, 0);
    AddWord(words, static_cast<WORD>(x));
    AddWord(words, static_cast<WORD>(y));
    AddWord(words, static_cast<WORD>(cx));
    AddWord(words, static_cast<WORD>(cy));
    AddWord(words, wId);
    // 0xFFFF says that the next word is a class atom and not the start of a class name.
    AddWord(words, 0xFFFF);
    AddWord(words, wClass);
    AddText(words, pszText);
    // No creation data follows the item.
    AddWord(words, 0);
}

const WORD CLASS_BUTTON = 0x0080;
const WORD CLASS_STATIC = 0x0082;
}

// clang-format off
BEGIN_MESSAGE_MAP(CZorvanicColorDlg, CDialog)
    ON_BN_CLICKED(IDC_CHOOSE_FIRST, OnChooseBack)
    ON_BN_CLICKED(IDC_CHOOSE_FIRST + 1, OnChooseText)
    ON_BN_CLICKED(IDC_CHOOSE_FIRST + 2, OnChooseLight)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

CZorvanicColorDlg::CZorvanicColorDlg(COLORREF crBack, COLORREF crText, COLORREF crLight, CWnd* pParent)
    : m_crColors{crBack, crText, crLight}, m_hBrushes{NULL, NULL, NULL}
{
    // Must match the number of AddItem calls below: OK, Cancel and three controls for each of 3
    // colours make 11.
    const int nItems = 2 + 3 * COLOR_COUNT;
    AddDword(m_template, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    AddDword(m_template, 0);
    AddWord(m_template, static_cast<WORD>(nItems));
    AddWord(m_template, 0);
    AddWord(m_template, 0);
    AddWord(m_template, 150);
    AddWord(m_template, 92);
    AddWord(m_template, 0); // no menu
    AddWord(m_template, 0); // the dialog class
    AddText(m_template, L"提示颜色设置");
    // Point size and face name must follow the title because DS_SETFONT is set.
    AddWord(m_template, 9);
    AddText(m_template, L"宋体");
    const wchar_t* const labels[COLOR_COUNT] = {L"背景颜色", L"文字颜色", L"指示灯颜色"};
    for (int i = 0; i < COLOR_COUNT; i++)
    {
        // Rows start at 10, 30 and 50, which leaves the space from 72 on for OK and Cancel.
        const short y = static_cast<short>(10 + 20 * i);
        AddItem(m_template, SS_LEFT, 8, static_cast<short>(y + 2), 44, 10, 0xFFFF, CLASS_STATIC, labels[i]);
        AddItem(m_template, SS_LEFT | WS_BORDER, 56, y, 30, 14, static_cast<WORD>(IDC_SWATCH_FIRST + i), CLASS_STATIC,
                L"");
        AddItem(m_template, BS_PUSHBUTTON | WS_TABSTOP, 92, y, 50, 14, static_cast<WORD>(IDC_CHOOSE_FIRST + i),
                CLASS_BUTTON, L"选择...");
    }
    AddItem(m_template, BS_DEFPUSHBUTTON | WS_TABSTOP, 24, 72, 46, 14, IDOK, CLASS_BUTTON, L"确定");
    AddItem(m_template, BS_PUSHBUTTON | WS_TABSTOP, 80, 72, 46, 14, IDCANCEL, CLASS_BUTTON, L"取消");
    // The template must be complete by now: adding to the vector later could move its buffer away
    // from this pointer.
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), pParent);
    for (int i = 0; i < COLOR_COUNT; i++)
        UpdateBrush(i);
}

CZorvanicColorDlg::~CZorvanicColorDlg()
{
    for (HBRUSH hBrush : m_hBrushes)
    {
        if (hBrush != NULL)
            ::DeleteObject(hBrush);
    }
}

// m_crColors must already hold the new colour. The old brush is freed first, so repeated choices
// do not pile up GDI objects.
void CZorvanicColorDlg::UpdateBrush(int nColor)
{
    if (m_hBrushes[nColor] != NULL)
        ::DeleteObject(m_hBrushes[nColor]);
    m_hBrushes[nColor] = ::CreateSolidBrush(m_crColors[nColor]);
}

void CZorvanicColorDlg::Choose(int nColor)
{
    CColorDialog dialog(m_crColors[nColor], CC_FULLOPEN | CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Keeps only the red, green and blue bytes.
    m_crColors[nColor] = dialog.GetColor() & 0xFFFFFF;
    UpdateBrush(nColor);
    CWnd* pSwatch = GetDlgItem(IDC_SWATCH_FIRST + nColor);
    // Repainting makes the swatch ask for its brush again through OnCtlColor.
    if (pSwatch != NULL)
        pSwatch->Invalidate();
}

HBRUSH CZorvanicColorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const int nId = pWnd != NULL ? ::GetDlgCtrlID(pWnd->m_hWnd) : 0;
    // The swatch ids are consecutive, so the offset from the first is the colour index. The brush
    // stays the dialog's own and is freed in the destructor.
    if (nId >= IDC_SWATCH_FIRST && nId < IDC_SWATCH_FIRST + COLOR_COUNT)
        return m_hBrushes[nId - IDC_SWATCH_FIRST];
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
