/*
 * Builds and runs a modal dialog that downloads history bars. BuildTemplate lays the dialog out as
 * words in memory, DoModal starts it from them, and OnInitDialog fills the choices from the
 * source. OnOK turns the choice into a list of jobs and posts the first step message;
 * OnDownloadStep does one job per message and posts the next, so the job counters and m_nState
 * carry the run between messages. A run ends through FinishDownload, whether it completes, is
 * cancelled or loses its link. The source has to be set before DoModal for the lists to be filled.
 */
#include "Grendavik.h"

#include "ControlHelpers.h"
#include "ModalAnswerer.h"

#include <commctrl.h>
#include <string.h>

namespace
{
// Texts in a dialog template are UTF-16 and end with a zero word, so an empty text still takes one
// word.
void AppendText(std::vector<WORD>& words, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p != L'\0'; p++)
        words.push_back((WORD)*p);
    words.push_back(0);
}

// Item headers must start on a DWORD boundary. The header, title and font fill 22 words, so the
// first item needs no padding; that item takes 13, which makes 35, and one zero word moves the
// second to 36.
void AlignToDword(std::vector<WORD>& words)
{
    if (words.size() % 2 != 0)
        words.push_back(0);
}

void AppendItemHeader(std::vector<WORD>& words, DWORD dwStyle, short x, short y, short cx, short cy, WORD wId)
{
    AlignToDword(words);
    DLGITEMTEMPLATE item = {};
    item.style = dwStyle | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = wId;
    // The structure is packed to 18 bytes, so it is copied as exactly 9 words with no gap before
    // the class that follows.
    const WORD* pItem = reinterpret_cast<const WORD*>(&item);
    words.insert(words.end(), pItem, pItem + sizeof(item) / sizeof(WORD));
}

// One control of a DLGTEMPLATE of a predefined class (its atom).
void AppendItem(std::vector<WORD>& words, DWORD dwStyle, short x, short y, short cx, short cy, WORD wId, WORD wClass,
                const wchar_t* pszText)
{
    AppendItemHeader(words, dwStyle, x, y, cx, cy, wId);
    // 0xFFFF says that the next word is a class atom; without it the words would be read as a
    // class name.
    words.push_back(0xFFFF);
    words.push_back(wClass);
    AppendText(words, pszText);
    words.push_back(0); // no creation data
}

// One control of a class given by name.
void AppendNamedItem(std::vector<WORD>& words, DWORD dwStyle, short x, short y, short cx, short cy, WORD wId,
                     const wchar_t* pszClass, const wchar_t* pszText)
{
    AppendItemHeader(words, dwStyle, x, y, cx, cy, wId);
    AppendText(words, pszClass);
    AppendText(words, pszText);
    words.push_back(0);
}

const WORD ATOM_BUTTON = 0x0080;
const WORD ATOM_STATIC = 0x0082;
const WORD ATOM_COMBOBOX = 0x0085;
const int PROGRESS_RANGE = 1000;
} // namespace

BEGIN_MESSAGE_MAP(CGrendavik, CDialog)
    ON_MESSAGE(CGrendavik::WM_GRENDAVIK_STEP, OnDownloadStep)
END_MESSAGE_MAP()

CGrendavik::CGrendavik(CWnd* pParent)
    : CDialog(), m_nPort(0), m_nPort2(0), m_pSource(nullptr), m_nNextJob(0), m_nJobsDone(0), m_nRecordsStored(0),
      m_nGoodsWithoutData(0), m_nState(DOWNLOAD_IDLE), m_bCancelAsked(FALSE)
{
    // The base is constructed without a template, so the parent is kept here until DoModal passes
    // it on with the finished one.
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

// Starts from an empty vector, so a second DoModal does not append to the old template. The order
// of the items is also the tab order.
void CGrendavik::BuildTemplate()
{
    m_template.clear();
    DLGTEMPLATE dlg = {};
    dlg.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Must equal the number of AppendItem and AppendNamedItem calls below; change both together.
    dlg.cdit = 11;
    dlg.cx = 240;
    dlg.cy = 150;
    const WORD* pDlg = reinterpret_cast<const WORD*>(&dlg);
    m_template.insert(m_template.end(), pDlg, pDlg + sizeof(dlg) / sizeof(WORD));
    m_template.push_back(0); // no menu
    m_template.push_back(0); // the standard class
    AppendText(m_template, L"下载历史数据");
    // DS_SETFONT makes the point size and the typeface part of the header, directly after the
    // title.
    m_template.push_back(9);
    AppendText(m_template, L"宋体");
    AppendItem(m_template, SS_LEFT, 8, 6, 224, 20, IDC_GRENDAVIK_TEXT, ATOM_STATIC, L"");
    AppendItem(m_template, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 32, 84, 12, IDC_GRENDAVIK_EXCHANGE,
               ATOM_BUTTON, L"交易所全部商品");
    // The height of 120 includes the dropped-down list, not just the closed box.
    AppendItem(m_template, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 96, 31, 136, 120, IDC_GRENDAVIK_EXCHANGE_LIST,
               ATOM_COMBOBOX, L"");
    // Has no WS_GROUP, so it stays in the group begun by the exchange button and checking one
    // clears the other. The day box starts the next group.
    AppendItem(m_template, BS_AUTORADIOBUTTON, 8, 50, 84, 12, IDC_GRENDAVIK_GROUP, ATOM_BUTTON, L"当前分组");
    AppendItem(m_template, SS_LEFT | SS_NOPREFIX, 96, 52, 136, 10, IDC_GRENDAVIK_GROUP_NAME, ATOM_STATIC, L"");
    AppendItem(m_template, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 8, 70, 60, 12, IDC_GRENDAVIK_DAY, ATOM_BUTTON,
               L"日线");
    AppendItem(m_template, BS_AUTOCHECKBOX | WS_TABSTOP, 76, 70, 60, 12, IDC_GRENDAVIK_MINUTE, ATOM_BUTTON, L"1分钟线");
    // The progress bar has no predefined atom, so its class goes in by name.
    AppendNamedItem(m_template, PBS_SMOOTH | WS_BORDER, 8, 88, 224, 10, IDC_GRENDAVIK_PROGRESS, PROGRESS_CLASSW, L"");
    AppendItem(m_template, SS_LEFT | SS_NOPREFIX, 8, 102, 224, 20, IDC_GRENDAVIK_STATUS, ATOM_STATIC, L"");
    AppendItem(m_template, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 110, 128, 58, 14, IDOK, ATOM_BUTTON, L"开始下载");
    AppendItem(m_template, BS_PUSHBUTTON | WS_TABSTOP, 174, 128, 58, 14, IDCANCEL, ATOM_BUTTON, L"关闭");
}

INT_PTR CGrendavik::DoModal()
{
    // The progress class must be registered before the dialog is created, or creating that control
    // fails and the dialog with it.
    AfxInitCommonControls(ICC_PROGRESS_CLASS);
    BuildTemplate();
    // The template stays in a member, so the pointer given here remains valid while the dialog is
    // created and runs.
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CGrendavik::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strText;
    strText.Format("%s\r\n%s : %d, %d", (LPCTSTR)m_strDataPath, (LPCTSTR)m_strHost, m_nPort, m_nPort2);
    SetDlgItemText(IDC_GRENDAVIK_TEXT, strText);

    m_arExchanges.clear();
    std::vector<CString> arNames;
    if (m_pSource != nullptr)
        m_pSource->GetExchanges(m_arExchanges, arNames);
    // Rows are added in the order of m_arExchanges, and OnOK uses the selected row as an index
    // into it. Sorting the list box would break that match.
    HWND hList = ::GetDlgItem(m_hWnd, IDC_GRENDAVIK_EXCHANGE_LIST);
    for (size_t i = 0; i < arNames.size() && i < m_arExchanges.size(); i++)
    {
        // Names are GBK; the list holds wide texts.
        const CString& strName = arNames[i];
        // A GBK text never has more characters than bytes, so this size is enough: 4 bytes holding
        // two Chinese characters fill 2 of 5 elements, and the rest stay zero to end the text.
        std::vector<wchar_t> wide(size_t(strName.GetLength()) + 1, L'\0');
        ::MultiByteToWideChar(936, 0, strName, strName.GetLength(), wide.data(), int(wide.size()));
        ::SendMessageW(hList, CB_ADDSTRING, 0, (LPARAM)wide.data());
    }
    if (!m_arExchanges.empty())
        ::SendMessageW(hList, CB_SETCURSEL, 0, 0);

    const CString strGroup = m_pSource != nullptr ? m_pSource->GetGroupName() : CString();
    SetDlgItemText(IDC_GRENDAVIK_GROUP_NAME, strGroup.IsEmpty() ? CString("(无)") : strGroup);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GRENDAVIK_GROUP), !strGroup.IsEmpty());
    // The current group when there is one, else the first exchange.
    CheckRadioButton(IDC_GRENDAVIK_EXCHANGE, IDC_GRENDAVIK_GROUP,
                     strGroup.IsEmpty() ? IDC_GRENDAVIK_EXCHANGE : IDC_GRENDAVIK_GROUP);
    CheckDlgButton(IDC_GRENDAVIK_DAY, BST_CHECKED);
    CheckDlgButton(IDC_GRENDAVIK_MINUTE, BST_CHECKED);
    SendDlgItemMessage(IDC_GRENDAVIK_PROGRESS, PBM_SETRANGE32, 0, PROGRESS_RANGE);
    SendDlgItemMessage(IDC_GRENDAVIK_PROGRESS, PBM_SETPOS, 0, 0);
    SetStatus("选择商品和周期后开始下载");
    // Enter starts at once.
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

void CGrendavik::SetStatus(LPCTSTR lpszText)
{
    SetDlgItemText(IDC_GRENDAVIK_STATUS, lpszText);
}

// The group button is handled apart from the array because it also needs a named group; enabling
// it with the others would offer an empty choice.
void CGrendavik::EnableChoice(BOOL bEnable)
{
    static const UINT s_aIds[] = {IDC_GRENDAVIK_EXCHANGE, IDC_GRENDAVIK_EXCHANGE_LIST, IDC_GRENDAVIK_DAY,
                                  IDC_GRENDAVIK_MINUTE, IDOK};
    for (UINT nId : s_aIds)
        ::EnableWindow(::GetDlgItem(m_hWnd, nId), bEnable);
    const BOOL bGroup = m_pSource != nullptr && !m_pSource->GetGroupName().IsEmpty();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GRENDAVIK_GROUP), bEnable && bGroup);
    SetDlgItemText(IDCANCEL, bEnable ? "关闭" : "取消");
}

void CGrendavik::OnOK()
{
    if (m_nState == DOWNLOAD_RUNNING)
        return;
    const BOOL bDay = IsDlgButtonChecked(IDC_GRENDAVIK_DAY) == BST_CHECKED;
    const BOOL bMinute = IsDlgButtonChecked(IDC_GRENDAVIK_MINUTE) == BST_CHECKED;
    if (!bDay && !bMinute)
    {
        AfxMessageBox("请选择要下载的日线或分钟线", MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<WORD> arGoods;
    if (m_pSource != nullptr)
    {
        if (IsDlgButtonChecked(IDC_GRENDAVIK_GROUP) == BST_CHECKED)
            m_pSource->GetGroupGoods(arGoods);
        else
        {
            const int nSel = (int)SendDlgItemMessage(IDC_GRENDAVIK_EXCHANGE_LIST, CB_GETCURSEL, 0, 0);
            // With no selection CB_GETCURSEL gives -1, which leaves arGoods empty and ends in the
            // message below.
            if (nSel >= 0 && size_t(nSel) < m_arExchanges.size())
                m_pSource->GetExchangeGoods(m_arExchanges[size_t(nSel)], arGoods);
        }
    }
    if (arGoods.empty())
    {
        AfxMessageBox("没有可下载的商品", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Each goods gets its day job before its minute job. Two goods with both periods ticked give 4
    // jobs: first day, first minute, second day, second minute.
    m_arJobs.clear();
    for (WORD wGoodsId : arGoods)
    {
        if (bDay)
            m_arJobs.push_back(Job{wGoodsId, 1440});
        if (bMinute)
            m_arJobs.push_back(Job{wGoodsId, 1});
    }
    m_nNextJob = 0;
    m_nJobsDone = 0;
    m_nRecordsStored = 0;
    m_nGoodsWithoutData = 0;
    m_bCancelAsked = FALSE;
    m_nState = DOWNLOAD_RUNNING;
    SendDlgItemMessage(IDC_GRENDAVIK_PROGRESS, PBM_SETPOS, 0, 0);
    EnableChoice(FALSE);
    ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
    // The start button is disabled during the run, so Enter now cancels.
    SetDefID(IDCANCEL);
    SetStatus("开始下载...");
    // Posted rather than called, so that OnOK returns to the message loop before the first
    // download begins.
    PostMessage(WM_GRENDAVIK_STEP, 0, 0);
}

// During a run this ends the download and leaves the dialog open; closing takes a second Cancel
// once the state is no longer running.
void CGrendavik::OnCancel()
{
    if (m_nState == DOWNLOAD_RUNNING)
    {
        // The goods at hand is whole in its file; the others are left.
        m_bCancelAsked = TRUE;
        FinishDownload(DOWNLOAD_CANCELLED);
        return;
    }
    CDialog::OnCancel();
}

LRESULT CGrendavik::OnDownloadStep(WPARAM, LPARAM)
{
    // A step already queued when the run was cancelled arrives here afterwards and must not start
    // another job.
    if (m_nState != DOWNLOAD_RUNNING || m_bCancelAsked)
        return 0;
    // Also keeps the division for the progress bar below from meeting an empty job list.
    if (m_nNextJob >= m_arJobs.size())
    {
        FinishDownload(DOWNLOAD_DONE);
        return 0;
    }
    const Job job = m_arJobs[m_nNextJob];
    CString strStatus;
    // The source is not null here, since OnOK starts a run only with goods that came from it.
    strStatus.Format("正在下载 %s %s (%d/%d)", (LPCTSTR)m_pSource->GetGoodsCode(job.wGoodsId),
                     job.nPeriod == 1440 ? "日线" : "1分钟线", int(m_nNextJob) + 1, int(m_arJobs.size()));
    SetStatus(strStatus);
    UpdateWindow();
    const int nResult = m_pSource->DownloadHistory(this, job.wGoodsId, job.nPeriod);
    // Leaves before the counters move, so the interrupted job is not counted as done.
    if (nResult == GRENDAVIK_LINK_LOST)
    {
        FinishDownload(DOWNLOAD_LINK_LOST);
        return 0;
    }
    // Zero records and GRENDAVIK_REFUSED both land in the else branch: the job counts as done
    // without data and the run goes on.
    if (nResult > 0)
        m_nRecordsStored += nResult;
    else
        m_nGoodsWithoutData++;
    m_nNextJob++;
    m_nJobsDone++;
    // The product is taken in 64 bits so that many jobs cannot overflow it. With 3 of 8 jobs done
    // the position is 3 * 1000 / 8 = 375.
    SendDlgItemMessage(IDC_GRENDAVIK_PROGRESS, PBM_SETPOS,
                       WPARAM(LONGLONG(m_nJobsDone) * PROGRESS_RANGE / LONGLONG(m_arJobs.size())), 0);
    // Cancel, Escape and painting are handled before the next goods.
    PostMessage(WM_GRENDAVIK_STEP, 0, 0);
    return 0;
}

// Sets the state first, so that messages handled from here on see the run as over. The job list
// and counters are kept for the status text and the getters until the next start.
void CGrendavik::FinishDownload(DownloadState nState)
{
    m_nState = nState;
    // Must come before the focus call, because a disabled button cannot take the focus.
    EnableChoice(TRUE);
    SetDefID(IDOK);
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    CString strStatus;
    const int nJobs = int(m_arJobs.size());
    switch (nState)
    {
    case DOWNLOAD_DONE:
        strStatus.Format("下载完成: %d 项, 共 %ld 条记录", nJobs, m_nRecordsStored);
        if (m_nGoodsWithoutData > 0)
        {
            CString strEmpty;
            strEmpty.Format(", %d 项没有数据", m_nGoodsWithoutData);
            strStatus += strEmpty;
        }
        SetStatus(strStatus);
        break;
    case DOWNLOAD_CANCELLED:
        strStatus.Format("下载已取消: 完成 %d/%d 项", m_nJobsDone, nJobs);
        SetStatus(strStatus);
        break;
    case DOWNLOAD_LINK_LOST:
        strStatus.Format("与服务器的连接中断, 下载停止: 完成 %d/%d 项", m_nJobsDone, nJobs);
        SetStatus(strStatus);
        // Shown last, since the box handles messages while it is open; by then the controls, state
        // and status text are already settled.
        AfxMessageBox("与服务器的连接中断, 数据没有下载完。请重新连接后再下载。", MB_OK | MB_ICONWARNING);
        break;
    default:
        break;
    }
}
