// Dialog data exchange and validation on a real dialog made from the test
// program's UTF-8 resource script: every exchanged type both ways, the
// number parsing, the range and length checks with their prompts (GBK,
// recorded by the modal seam) and the focus going back to the bad field.
#include "DataExchange.h"
#include "Dialog.h"
#include "DialogTestIds.h"
#include "DialogTestSupport.h"
#include "ModalAnswerer.h"
#include "Time.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cstring>
#include <functional>
#include <string>

using namespace DialogTestSupport;

namespace
{

// Lets each test supply the body of its exchange. UpdateData() ends up in DoDataExchange(), which
// hands the CDataExchange to whatever lambda m_fnExchange holds at that moment. The lambdas
// capture test locals by reference, so those locals must still exist at every UpdateData() call
// made while the lambda is installed.
class CExchangeDialog : public CDialog
{
public:
    CExchangeDialog() : CDialog(IDD_DLGTEST_DATA) {}

    std::function<void(CDataExchange*)> m_fnExchange;
    // Counts the edit changes that get through to the message map, so a test can tell a suppressed
    // notification from a delivered one.
    int m_nNameChanges = 0;

    void DoDataExchange(CDataExchange* pDX) override
    {
        // Calling an empty std::function throws. No test has installed one while SetUp() creates
        // the dialog, so an exchange at that point has to do nothing.
        if (m_fnExchange)
            m_fnExchange(pDX);
    }

protected:
    afx_msg void OnNameChange() { ++m_nNameChanges; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDialog, CDialog)
    ON_EN_CHANGE(IDC_DT_NAME, OnNameChange)
END_MESSAGE_MAP()

class CCountingWnd : public CWnd
{
public:
    // Rises only when WM_GETDLGCODE sent to the native control is routed into this object's map,
    // which makes it the evidence that subclassing took effect.
    int m_nGetDlgCode = 0;

protected:
    afx_msg UINT OnGetDlgCode()
    {
        ++m_nGetDlgCode;
        // The base class still supplies the answer, so counting does not alter what the sender of
        // the message is told.
        return CWnd::OnGetDlgCode();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

struct AllValues
{
    // Every default in this struct differs from the matching value in SampleValues(). A save that
    // skipped a field would therefore leave a visible mismatch in the round-trip test.
    CString strName;
    int nInt = 0;
    UINT nUInt = 0;
    long lLong = 0;
    DWORD dwDword = 0;
    short sShort = 0;
    BYTE byByte = 0;
    float fFloat = 0;
    double dDouble = 0;
    // Room for 8 bytes of text plus the terminating zero, which is four Chinese characters at two
    // bytes each.
    char szChars[9] = {};
    int nCheck = 0;
    int nCheck3 = 0;
    // The zero-based position of the checked button within its group; -1 means that none is
    // checked.
    int nRadio = -1;
    int nListIndex = -1;
    CString strList2;
    CString strCombo;
    int nDropIndex = -1;
    CTime time;
    int nScroll = 0;
    int nSlider = 0;
};

// One routine serves both directions: pDX carries the direction, so the same calls write v into
// the controls for UpdateData(FALSE) and fill v from them for UpdateData(TRUE). A field added to
// AllValues needs a line here, a value in SampleValues() and checks in the tests below.
void ExchangeAll(CDataExchange* pDX, AllValues& v)
{
    DDX_Text(pDX, IDC_DT_NAME, v.strName);
    DDX_Text(pDX, IDC_DT_INT, v.nInt);
    DDX_Text(pDX, IDC_DT_UINT, v.nUInt);
    DDX_Text(pDX, IDC_DT_LONG, v.lLong);
    DDX_Text(pDX, IDC_DT_DWORD, v.dwDword);
    DDX_Text(pDX, IDC_DT_SHORT, v.sShort);
    DDX_Text(pDX, IDC_DT_BYTE, v.byByte);
    DDX_Text(pDX, IDC_DT_FLOAT, v.fFloat);
    DDX_Text(pDX, IDC_DT_DOUBLE, v.dDouble);
    // The size passed is that of the whole array, 9, and includes the terminating zero. sizeof
    // works because szChars is an array member; with a pointer it would give the pointer's size.
    DDX_Text(pDX, IDC_DT_CHARS, v.szChars, (int)sizeof(v.szChars));
    DDX_Check(pDX, IDC_DT_CHECK, v.nCheck);
    DDX_Check(pDX, IDC_DT_CHECK3, v.nCheck3);
    // Only the first button of the group is named; the others are found from it, and nRadio counts
    // from that button.
    DDX_Radio(pDX, IDC_DT_RADIO_BUY, v.nRadio);
    DDX_LBIndex(pDX, IDC_DT_LIST, v.nListIndex);
    DDX_LBString(pDX, IDC_DT_LIST2, v.strList2);
    DDX_CBString(pDX, IDC_DT_COMBO, v.strCombo);
    DDX_CBIndex(pDX, IDC_DT_DROPLIST, v.nDropIndex);
    DDX_DateTimeCtrl(pDX, IDC_DT_DATE, v.time);
    DDX_Scroll(pDX, IDC_DT_SCROLL, v.nScroll);
    DDX_Slider(pDX, IDC_DT_SLIDER, v.nSlider);
}

// Picks values at the edges of their types where a wrong conversion would show, such as the lowest
// int and short and the highest UINT and BYTE.
AllValues SampleValues()
{
    AllValues v;
    v.strName = "铜期货 CU";
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not be an int expression.
    v.nInt = -2147483647 - 1;
    v.nUInt = 4294967295u;
    v.lLong = -123456;
    // Lies above the largest signed 32-bit value, so formatting or parsing it as signed would give
    // a different number.
    v.dwDword = 3000000000u;
    v.sShort = -32768;
    v.byByte = 255;
    v.fFloat = 2.5f;
    v.dDouble = 1234.56789012345;
    // Four characters of two bytes each plus the zero fill all 9 bytes of szChars; a longer sample
    // would overrun it.
    strcpy(v.szChars, "苹果期权");
    v.nCheck = 1;
    // 2 is BST_INDETERMINATE, the third state, which only a three-state button can show.
    v.nCheck3 = 2;
    v.nRadio = 2;
    v.nListIndex = 1;
    v.strList2 = "郑州";
    v.strCombo = "大连商品";
    v.nDropIndex = 1;
    v.time = CTime(2024, 3, 15, 9, 30, 45);
    // This and the slider position lie inside the ranges that SetUp() gives the controls, 0 to 100
    // and 0 to 50. A position beyond the range would be clamped and would not read back.
    v.nScroll = 40;
    v.nSlider = 17;
    return v;
}

// Gives each test a fresh real dialog with filled lists, and records message boxes instead of
// showing them. A test installs an exchange lambda, calls UpdateData() and then inspects the
// native controls, its own variables and the recorded boxes.
class DataExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(IDD_DLGTEST_DATA));
        // Both list boxes get the same items. The tests identify the items of IDC_DT_LIST2 by
        // their text and not by an assumed position, so they do not depend on the order in which
        // that box keeps them.
        for (const wchar_t* psz : {L"上海", L"大连", L"郑州"})
        {
            ::SendMessageW(Item(IDC_DT_LIST), LB_ADDSTRING, 0, (LPARAM)psz);
            ::SendMessageW(Item(IDC_DT_LIST2), LB_ADDSTRING, 0, (LPARAM)psz);
        }
        // The two combo boxes share their items so that the prefix form and the exact form can be
        // compared side by side.
        for (const wchar_t* psz : {L"上海期货", L"大连商品", L"郑州商品"})
        {
            ::SendMessageW(Item(IDC_DT_COMBO), CB_ADDSTRING, 0, (LPARAM)psz);
            ::SendMessageW(Item(IDC_DT_COMBO2), CB_ADDSTRING, 0, (LPARAM)psz);
        }
        for (const wchar_t* psz : {L"买入", L"卖出"})
            ::SendMessageW(Item(IDC_DT_DROPLIST), CB_ADDSTRING, 0, (LPARAM)psz);
        ::SetScrollRange(Item(IDC_DT_SCROLL), SB_CTL, 0, 100, FALSE);
        ::SendMessageW(Item(IDC_DT_SLIDER), TBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
    }
    void TearDown() override
    {
        // The window may already be gone: one test destroys the dialog itself, and a failed
        // Create() in SetUp() leaves no window.
        if (m_dlg.m_hWnd != NULL)
            m_dlg.DestroyWindow();
    }

    HWND Item(int nID) const { return ::GetDlgItem(m_dlg.m_hWnd, nID); }
    // Without a selection the result is -1 for both kinds, since LB_ERR and CB_ERR have the same
    // value.
    int Selection(int nID, bool bCombo) const
    {
        return (int)::SendMessageW(Item(nID), bCombo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    }
    std::wstring SelectedText(int nID, bool bCombo) const
    {
        int nIndex = Selection(nID, bCombo);
        // A negative index means no selection and gives an empty string, so the item text is never
        // requested for an index that does not exist.
        return nIndex < 0 ? std::wstring() : ListItemTextW(Item(nID), nIndex, bCombo);
    }
    // The focus is on the control and all of its text is selected.
    void ExpectFocusAndSelection(int nID) const
    {
        EXPECT_EQ(::GetFocus(), Item(nID));
        // The selection is fetched through pointers because the return value of EM_GETSEL packs
        // both ends into 16 bits each.
        DWORD dwStart = 0, dwEnd = 0;
        ::SendMessageW(Item(nID), EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
        EXPECT_EQ(dwStart, 0u);
        // For an empty field both ends and the length are 0, so the selection part holds trivially
        // and the focus check is what counts.
        EXPECT_EQ(dwEnd, (DWORD)::GetWindowTextLengthW(Item(nID)));
    }

    // Declaration order matters. The answer scope holds a pointer to the recorder, so the recorder
    // must be constructed before it and destroyed after it; the dialog comes last and is destroyed
    // while both still exist.
    CModalRecorder m_recorder;
    CModalAnswerScope m_answerScope{&m_recorder};
    CExchangeDialog m_dlg;
};

// ---- Every type both ways -----------------------------------------------------------------

TEST_F(DataExchangeTest, LoadWritesEveryTypeIntoItsControl)
{
    AllValues v = SampleValues();
    // Captures v by reference, so the exchange reads the test's own variable and not a copy.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { ExchangeAll(pDX, v); };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));

    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_NAME), L"铜期货 CU");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_INT), L"-2147483648");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_UINT), L"4294967295");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_LONG), L"-123456");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_DWORD), L"3000000000");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_SHORT), L"-32768");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_BYTE), L"255");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_FLOAT), L"2.5");
    // All 15 significant digits of the sample appear, 4 before the point and 11 after it.
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_DOUBLE), L"1234.56789012345");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_CHARS), L"苹果期权");
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_CHECK3), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // nRadio is 2, so the third button must be checked and the two before it must not be.
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_RADIO_BUY), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_RADIO_SELL), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_RADIO_CANCEL), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Selection(IDC_DT_LIST, false), 1);
    EXPECT_EQ(SelectedText(IDC_DT_LIST2, false), L"郑州");
    EXPECT_EQ(SelectedText(IDC_DT_COMBO, true), L"大连商品");
    // Selecting an item must also show up in the edit part, so the combo box is checked both by
    // its selection and by its window text.
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_COMBO), L"大连商品");
    EXPECT_EQ(Selection(IDC_DT_DROPLIST, true), 1);
    SYSTEMTIME st = {};
    // GDT_VALID says that the control holds a date. Without that result the fields of st would
    // mean nothing, hence the ASSERT.
    ASSERT_EQ(::SendMessageW(Item(IDC_DT_DATE), DTM_GETSYSTEMTIME, 0, (LPARAM)&st), GDT_VALID);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 30);
    EXPECT_EQ(st.wSecond, 45);
    EXPECT_EQ(::GetScrollPos(Item(IDC_DT_SCROLL), SB_CTL), 40);
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_SLIDER), TBM_GETPOS, 0, 0), 17);
    // A load that succeeds must not have prompted, even if the box would have been answered
    // silently by the recorder.
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(DataExchangeTest, SaveReadsBackWhatWasLoaded)
{
    AllValues v = SampleValues();
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { ExchangeAll(pDX, v); };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));

    AllValues w;
    // Replaces the loading lambda with one bound to the fresh w, so the values can reach w only by
    // way of the controls.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { ExchangeAll(pDX, w); };
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));

    EXPECT_EQ(w.strName, v.strName);
    EXPECT_EQ(w.nInt, v.nInt);
    EXPECT_EQ(w.nUInt, v.nUInt);
    EXPECT_EQ(w.lLong, v.lLong);
    EXPECT_EQ(w.dwDword, v.dwDword);
    EXPECT_EQ(w.sShort, v.sShort);
    EXPECT_EQ(w.byByte, v.byByte);
    EXPECT_EQ(w.fFloat, v.fFloat);
    // Exact comparison is justified because the sample has 15 significant digits, which a double
    // keeps through text and back.
    EXPECT_EQ(w.dDouble, v.dDouble);
    EXPECT_STREQ(w.szChars, v.szChars);
    EXPECT_EQ(w.nCheck, v.nCheck);
    EXPECT_EQ(w.nCheck3, v.nCheck3);
    EXPECT_EQ(w.nRadio, v.nRadio);
    EXPECT_EQ(w.nListIndex, v.nListIndex);
    EXPECT_EQ(w.strList2, v.strList2);
    EXPECT_EQ(w.strCombo, v.strCombo);
    EXPECT_EQ(w.nDropIndex, v.nDropIndex);
    EXPECT_EQ(w.time, v.time);
    EXPECT_EQ(w.nScroll, v.nScroll);
    EXPECT_EQ(w.nSlider, v.nSlider);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(DataExchangeTest, SaveReadsWhatTheUserEntered)
{
    // The outer blanks stay in the string value, whereas the number fields below drop them: " -42
    // " becomes -42.
    TypeItemTextW(m_dlg, IDC_DT_NAME, L"  白糖 SR  ");
    TypeItemTextW(m_dlg, IDC_DT_INT, L" -42 ");
    TypeItemTextW(m_dlg, IDC_DT_UINT, L"+17");
    TypeItemTextW(m_dlg, IDC_DT_LONG, L"2147483647");
    TypeItemTextW(m_dlg, IDC_DT_DWORD, L"0");
    TypeItemTextW(m_dlg, IDC_DT_SHORT, L"32767");
    TypeItemTextW(m_dlg, IDC_DT_BYTE, L"7");
    // Reals may carry an exponent: -1.5e2 is read as -150.
    TypeItemTextW(m_dlg, IDC_DT_FLOAT, L"-1.5e2");
    TypeItemTextW(m_dlg, IDC_DT_DOUBLE, L"\t0.125\t");
    TypeItemTextW(m_dlg, IDC_DT_CHARS, L"abc苹果期权"); // 11 bytes into 8 + zero
    ::SendMessageW(Item(IDC_DT_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(Item(IDC_DT_CHECK3), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(Item(IDC_DT_RADIO_SELL), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(Item(IDC_DT_LIST), LB_SETCURSEL, 2, 0);
    // Searches by text from the top of the list, as -1 stands for the position before the first
    // item. The index found is then used for the selection.
    int nShanghai = (int)::SendMessageW(Item(IDC_DT_LIST2), LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"上海");
    ::SendMessageW(Item(IDC_DT_LIST2), LB_SETCURSEL, (WPARAM)nShanghai, 0);
    TypeItemTextW(m_dlg, IDC_DT_COMBO, L"苏州期货"); // not in the list
    ::SendMessageW(Item(IDC_DT_DROPLIST), CB_SETCURSEL, 0, 0);
    // Only the date and time of day are set; the day of the week stays 0.
    SYSTEMTIME st = {};
    st.wYear = 2025;
    st.wMonth = 1;
    st.wDay = 2;
    st.wHour = 21;
    st.wMinute = 5;
    st.wSecond = 9;
    ::SendMessageW(Item(IDC_DT_DATE), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
    ::SetScrollPos(Item(IDC_DT_SCROLL), SB_CTL, 77, FALSE);
    ::SendMessageW(Item(IDC_DT_SLIDER), TBM_SETPOS, TRUE, 33);

    // Starts from the defaults, so each expected value has to come from the controls. Two of them,
    // the unchecked box and the zero DWORD, happen to equal their defaults.
    AllValues w;
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { ExchangeAll(pDX, w); };
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));

    EXPECT_EQ(w.strName, CString("  白糖 SR  "));
    EXPECT_EQ(w.nInt, -42);
    EXPECT_EQ(w.nUInt, 17u);
    EXPECT_EQ(w.lLong, 2147483647L);
    EXPECT_EQ(w.dwDword, 0u);
    EXPECT_EQ(w.sShort, 32767);
    EXPECT_EQ(w.byByte, 7);
    EXPECT_EQ(w.fFloat, -150.0f);
    EXPECT_EQ(w.dDouble, 0.125);
    EXPECT_STREQ(w.szChars, "abc苹果"); // cut on a character boundary
    EXPECT_EQ(w.nCheck, 0);
    EXPECT_EQ(w.nCheck3, 1);
    EXPECT_EQ(w.nRadio, 1);
    EXPECT_EQ(w.nListIndex, 2);
    EXPECT_EQ(w.strList2, CString("上海"));
    // A combo box with an edit part saves the text itself, so a name that matches no item is
    // returned unchanged.
    EXPECT_EQ(w.strCombo, CString("苏州期货"));
    EXPECT_EQ(w.nDropIndex, 0);
    EXPECT_EQ(w.time, CTime(2025, 1, 2, 21, 5, 9));
    EXPECT_EQ(w.nScroll, 77);
    EXPECT_EQ(w.nSlider, 33);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(DataExchangeTest, CharacterBufferCutsOnCharacterBoundaries)
{
    // The limit is in bytes, but the cut falls between characters. With 8 bytes available, "abc"
    // takes 3 and two Chinese characters 4, making 7; a third would need 9, so one byte stays
    // unused.
    struct Case
    {
        const wchar_t* pszTyped;
        const char* pszExpected;
    };
    const Case cases[] = {
        {L"苹果期权", "苹果期权"},   // 8 bytes: fits exactly
        {L"苹果期权A", "苹果期权"},  // the ninth byte has no room
        {L"ab苹果期权", "ab苹果期"}, // 10 bytes -> 8
        {L"abc苹果期权", "abc苹果"}, // a Chinese character is never split
        {L"", ""},
    };
    for (const Case& c : cases)
    {
        char szBuffer[9];
        // Filled with a nonzero byte so that the terminating zero, also for the empty text, can
        // come only from the exchange.
        memset(szBuffer, 'x', sizeof(szBuffer));
        TypeItemTextW(m_dlg, IDC_DT_CHARS, c.pszTyped);
        m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_Text(pDX, IDC_DT_CHARS, szBuffer, (int)sizeof(szBuffer)); };
        ASSERT_TRUE(m_dlg.UpdateData(TRUE));
        EXPECT_STREQ(szBuffer, c.pszExpected) << "typed text index " << (&c - cases);
    }
    // Loading reads no further than the buffer's length when it lacks a zero.
    char szUnterminated[4] = {'A', 'B', 'C', 'D'};
    // All four bytes are text, so the length argument is the only thing that ends the read.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_Text(pDX, IDC_DT_CHARS, szUnterminated, 4); };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_CHARS), L"ABCD");
}

TEST_F(DataExchangeTest, CheckAndRadioEdgeValues)
{
    // Loading a value outside 0 to 2 must clear the button and also set the variable itself to 0.
    // The buttons are checked beforehand so that the cleared state is a real effect.
    int nCheck = 5; // no check state
    int nRadio = -1;
    ::SendMessageW(Item(IDC_DT_CHECK), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(Item(IDC_DT_RADIO_BUY), BM_SETCHECK, BST_CHECKED, 0);
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        DDX_Check(pDX, IDC_DT_CHECK, nCheck);
        DDX_Radio(pDX, IDC_DT_RADIO_BUY, nRadio);
    };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(nCheck, 0);
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_CHECK), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    for (int nID : {IDC_DT_RADIO_BUY, IDC_DT_RADIO_SELL, IDC_DT_RADIO_CANCEL})
        EXPECT_EQ(::SendMessageW(Item(nID), BM_GETCHECK, 0, 0), BST_UNCHECKED) << nID;

    // Any value other than -1 would do; it shows that saving overwrites the variable when no
    // button is checked.
    nRadio = 7;
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(nRadio, -1); // none checked

    // The group ends at the next WS_GROUP control: the list box is not a fourth button.
    nRadio = 3;
    // The group has three buttons with the indexes 0 to 2, so loading 3 matches none of them and
    // checks nothing. The save that follows then reports -1.
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(nRadio, -1);
}

TEST_F(DataExchangeTest, ListAndComboStringsSelectLikeTheControls)
{
    CString strList, strListExact, strCombo, strComboExact;
    // Two controls use the plain forms and two the exact ones, all in one exchange, so the same
    // partial texts show the difference between them.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        DDX_LBString(pDX, IDC_DT_LIST, strList);
        DDX_LBStringExact(pDX, IDC_DT_LIST2, strListExact);
        DDX_CBString(pDX, IDC_DT_COMBO, strCombo);
        DDX_CBStringExact(pDX, IDC_DT_COMBO2, strComboExact);
    };

    // A prefix selects with the plain forms; the exact forms want the whole text.
    ::SendMessageW(Item(IDC_DT_LIST2), LB_SETCURSEL, 0, 0);
    // Remembers the text that was selected first, since the failed exact search must leave the
    // selection as it was.
    std::wstring strListBefore = SelectedText(IDC_DT_LIST2, false);
    strList = "郑";
    strListExact = "郑";
    strCombo = "大连";
    strComboExact = "大连";
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(SelectedText(IDC_DT_LIST, false), L"郑州");
    EXPECT_EQ(SelectedText(IDC_DT_LIST2, false), strListBefore); // unchanged
    EXPECT_EQ(SelectedText(IDC_DT_COMBO, true), L"大连商品");
    // No whole item equals the text, so nothing is selected, but the text is still placed in the
    // edit part.
    EXPECT_EQ(Selection(IDC_DT_COMBO2, true), CB_ERR);
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_COMBO2), L"大连");

    strListExact = "上海";
    strCombo = "苏州"; // in no item: goes into the edit
    strComboExact = "郑州商品";
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(SelectedText(IDC_DT_LIST2, false), L"上海");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_COMBO), L"苏州");
    EXPECT_EQ(SelectedText(IDC_DT_COMBO2, true), L"郑州商品");

    // Saving reads the selected item of a list box (empty without one) and a combo box's text.
    ::SendMessageW(Item(IDC_DT_LIST), LB_SETCURSEL, (WPARAM)-1, 0);
    // Runs the same lambda in the other direction, so the variables loaded above are now
    // overwritten from the controls.
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_TRUE(strList.IsEmpty());
    EXPECT_EQ(strListExact, CString("上海"));
    EXPECT_EQ(strCombo, CString("苏州"));
    EXPECT_EQ(strComboExact, CString("郑州商品"));

    // A drop list answers with its selected item.
    CString strDrop;
    // A drop list has no edit part, so its text can be only that of the selected item.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_CBString(pDX, IDC_DT_DROPLIST, strDrop); };
    ::SendMessageW(Item(IDC_DT_DROPLIST), CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(strDrop, CString("卖出"));
}

// ---- Number parsing -----------------------------------------------------------------------

enum FieldKind
{
    // The order of these enumerators is the order of the table in FieldId(), which is indexed with
    // them.
    kInt,
    kUInt,
    kLong,
    kDWord,
    kShort,
    kByte,
    kFloat,
    kDouble
};

int FieldId(FieldKind kind)
{
    // Indexed directly by the enumerator, without a bounds check, so a new kind needs its id at
    // the same position here as well as a case in both switches of Fields.
    static const int ids[] = {IDC_DT_INT,   IDC_DT_UINT, IDC_DT_LONG,  IDC_DT_DWORD,
                              IDC_DT_SHORT, IDC_DT_BYTE, IDC_DT_FLOAT, IDC_DT_DOUBLE};
    return ids[kind];
}

struct Fields
{
    // The starting values are nonzero and equal to no expected result in kParseCases. A refused
    // field that was cleared, or an accepted one that was not written, is therefore noticed.
    int nInt = 1111;
    UINT nUInt = 2222;
    long lLong = 3333;
    DWORD dwDword = 4444;
    short sShort = 55;
    BYTE byByte = 66;
    float fFloat = 7.75f;
    double dDouble = 8.5;

    // Exchanges just the one field, so the prompt and the focus in a test can come only from the
    // control under test.
    void Exchange(CDataExchange* pDX, FieldKind kind)
    {
        switch (kind)
        {
        case kInt:
            DDX_Text(pDX, IDC_DT_INT, nInt);
            break;
        case kUInt:
            DDX_Text(pDX, IDC_DT_UINT, nUInt);
            break;
        case kLong:
            DDX_Text(pDX, IDC_DT_LONG, lLong);
            break;
        case kDWord:
            DDX_Text(pDX, IDC_DT_DWORD, dwDword);
            break;
        case kShort:
            DDX_Text(pDX, IDC_DT_SHORT, sShort);
            break;
        case kByte:
            DDX_Text(pDX, IDC_DT_BYTE, byByte);
            break;
        case kFloat:
            DDX_Text(pDX, IDC_DT_FLOAT, fFloat);
            break;
        case kDouble:
            DDX_Text(pDX, IDC_DT_DOUBLE, dDouble);
            break;
        }
    }
    // Brings all kinds to one type for comparison. A double holds every 32-bit integer and every
    // float exactly, so nothing is lost for them.
    double Value(FieldKind kind) const
    {
        switch (kind)
        {
        case kInt:
            return nInt;
        case kUInt:
            return nUInt;
        case kLong:
            return lLong;
        case kDWord:
            return dwDword;
        case kShort:
            return sShort;
        case kByte:
            return byByte;
        case kFloat:
            return fFloat;
        case kDouble:
            return dDouble;
        }
        // Reached only if kind is none of the enumerators.
        return 0;
    }
};

// One typed text and its outcome. dExpected counts only for accepted rows; for refused ones the
// field is compared with its value before the exchange.
struct ParseCase
{
    FieldKind kind;
    const wchar_t* pszTyped;
    const char* pszPrompt; // NULL: accepted
    double dExpected;
};

const char kPromptInt[] = "请输入一个整数。";
const char kPromptUInt[] = "请输入一个正整数。";
const char kPromptByte[] = "请输入一个介于 0 和 255 之间的整数。";
const char kPromptReal[] = "请输入一个数字。";

// Text that is no number gets the prompt of its type; a well-formed integer outside the type gets
// the range prompt. BYTE uses its one prompt for both, and an unsigned "-1" counts as malformed.
// Reals have no range prompt: "1e39" is beyond a float and "1e400" beyond a double, and both get
// the plain one. The very long integers check the overflow handling itself: 18446744073709551616
// is 2 to the power 64 and would wrap to 0 in a 64-bit accumulator.
const ParseCase kParseCases[] = {
    // Accepted
    {kInt, L" 17 ", nullptr, 17},
    {kInt, L"+5", nullptr, 5},
    {kInt, L"-2147483648", nullptr, -2147483648.0},
    {kInt, L"2147483647", nullptr, 2147483647.0},
    {kInt, L"007", nullptr, 7},
    {kUInt, L"4294967295", nullptr, 4294967295.0},
    {kUInt, L"-0", nullptr, 0},
    {kLong, L"\t-99\t", nullptr, -99},
    {kDWord, L"4294967295", nullptr, 4294967295.0},
    {kShort, L"-32768", nullptr, -32768},
    {kByte, L"0", nullptr, 0},
    {kByte, L"255", nullptr, 255},
    {kFloat, L"2.5e1", nullptr, 25},
    {kFloat, L"-.5", nullptr, -0.5},
    {kDouble, L"1e-3", nullptr, 0.001},
    {kDouble, L"5.", nullptr, 5},
    {kDouble, L" -3.25E+2 ", nullptr, -325},
    // Malformed
    {kInt, L"", kPromptInt, 0},
    {kInt, L"   ", kPromptInt, 0},
    {kInt, L"12a", kPromptInt, 0},
    {kInt, L"1.5", kPromptInt, 0},
    {kInt, L"一", kPromptInt, 0},
    {kInt, L"1 2", kPromptInt, 0},
    {kInt, L"--1", kPromptInt, 0},
    {kLong, L"abc", kPromptInt, 0},
    {kShort, L"0x10", kPromptInt, 0},
    {kUInt, L"-1", kPromptUInt, 0},
    {kUInt, L"", kPromptUInt, 0},
    {kDWord, L"1e3", kPromptUInt, 0},
    {kByte, L"256", kPromptByte, 0},
    {kByte, L"-1", kPromptByte, 0},
    {kByte, L"99999999999999999999999", kPromptByte, 0},
    {kFloat, L"", kPromptReal, 0},
    {kFloat, L"1e39", kPromptReal, 0},
    {kFloat, L"1,5", kPromptReal, 0},
    {kDouble, L"1e400", kPromptReal, 0},
    {kDouble, L"inf", kPromptReal, 0},
    {kDouble, L"nan", kPromptReal, 0},
    {kDouble, L"0x10", kPromptReal, 0},
    {kDouble, L".", kPromptReal, 0},
    {kDouble, L"1e", kPromptReal, 0},
    {kDouble, L"１２", kPromptReal, 0}, // full-width digits
    // Integers beyond their type get the range prompt with the type's limits
    {kInt, L"2147483648", "请输入一个介于 -2147483648 和 2147483647 之间的整数。", 0},
    {kInt, L"-99999999999999999999999", "请输入一个介于 -2147483648 和 2147483647 之间的整数。", 0},
    {kLong, L"-2147483649", "请输入一个介于 -2147483648 和 2147483647 之间的整数。", 0},
    {kShort, L"40000", "请输入一个介于 -32768 和 32767 之间的整数。", 0},
    {kUInt, L"4294967296", "请输入一个介于 0 和 4294967295 之间的整数。", 0},
    {kDWord, L"18446744073709551616", "请输入一个介于 0 和 4294967295 之间的整数。", 0},
};

TEST_F(DataExchangeTest, NumberFieldsParseOrRefuseWithThePrompt)
{
    for (const ParseCase& c : kParseCases)
    {
        // Names the row in each failure message; the distance from the start of the table is its
        // index.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - kParseCases));
        // The recorder lives as long as the fixture, so boxes from earlier rows would spoil the
        // count.
        m_recorder.m_boxes.clear();
        Fields fields;
        // Never exchanged; it keeps the starting values to compare with after a refusal.
        Fields before;
        m_dlg.m_fnExchange = [&](CDataExchange* pDX) { fields.Exchange(pDX, c.kind); };
        // After the typing the focus is moved to the OK button, so a refused field can have the
        // focus only because the exchange put it there.
        TypeItemTextW(m_dlg, FieldId(c.kind), c.pszTyped);
        ::SetFocus(Item(IDOK));

        BOOL bOK = m_dlg.UpdateData(TRUE);
        if (c.pszPrompt == nullptr)
        {
            EXPECT_TRUE(bOK);
            EXPECT_EQ(fields.Value(c.kind), c.dExpected);
            EXPECT_TRUE(m_recorder.m_boxes.empty());
        }
        else
        {
            EXPECT_FALSE(bOK);
            EXPECT_EQ(fields.Value(c.kind), before.Value(c.kind)); // untouched
            // An ASSERT, because the lines after it index the first box.
            ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
            EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString(c.pszPrompt));
            EXPECT_TRUE(m_recorder.m_boxes[0].m_nType & MB_ICONEXCLAMATION);
            ExpectFocusAndSelection(FieldId(c.kind));
        }
    }
}

TEST_F(DataExchangeTest, RealsAreWrittenWithTheirSignificantDigits)
{
    struct Case
    {
        FieldKind kind;
        double dValue;
        const wchar_t* pszShown;
    };
    // A float is written with 6 significant digits and a double with 15. So 1234567 as a float
    // becomes 1.23457e+06, while 123456789012345 as a double still fits without an exponent, and a
    // third shows fifteen threes.
    const Case cases[] = {
        {kFloat, 0.1, L"0.1"},
        {kFloat, 1234567.0, L"1.23457e+06"},
        {kFloat, -0.000125, L"-0.000125"},
        {kDouble, 0.1, L"0.1"},
        {kDouble, 123456789012345.0, L"123456789012345"},
        {kDouble, 1.0 / 3.0, L"0.333333333333333"},
        {kDouble, -2.5e-10, L"-2.5e-10"},
    };
    for (const Case& c : cases)
    {
        Fields fields;
        // Both members are set for simplicity; only the one that belongs to c.kind is exchanged.
        fields.fFloat = (float)c.dValue;
        fields.dDouble = c.dValue;
        m_dlg.m_fnExchange = [&](CDataExchange* pDX) { fields.Exchange(pDX, c.kind); };
        ASSERT_TRUE(m_dlg.UpdateData(FALSE));
        std::wstring strShown = ItemTextW(m_dlg, FieldId(c.kind));
        // msvcrt writes three exponent digits where others write two.
        size_t nPos = strShown.find(L"e+0");
        if (nPos == std::wstring::npos)
            nPos = strShown.find(L"e-0");
        // Five characters from the "e" on mean a three-digit exponent: "e+006" loses the zero
        // after the sign and becomes "e+06". A two-digit "e+06" is only four characters long and
        // stays as it is.
        if (nPos != std::wstring::npos && strShown.size() - nPos == 5)
            strShown.erase(nPos + 2, 1);
        EXPECT_EQ(strShown, c.pszShown) << "case " << (&c - cases);
    }
}

// ---- Validation ---------------------------------------------------------------------------

enum RangeKind
{
    // The order must match the ids table in the test that uses kRangeCases.
    rInt,
    rUInt,
    rLong,
    rDWord,
    rShort,
    rByte,
    rFloat,
    rDouble,
    rChars
};

struct RangeCase
{
    RangeKind kind;
    const wchar_t* pszTyped;
    const char* pszPrompt; // NULL: accepted
};

// Both limits are inclusive: for 1 to 100, the texts "1" and "100" pass while "0" and "101" are
// refused. The upper DWORD limit, 4000000000, is too large for a signed 32-bit number, so it
// checks unsigned comparison and printing. The real limit 1e6 must appear in the prompt as
// 1000000, without an exponent. Text length counts bytes, so 6 allows three Chinese characters.
const RangeCase kRangeCases[] = {
    {rInt, L"1", nullptr},
    {rInt, L"100", nullptr},
    {rInt, L"0", "请输入一个介于 1 和 100 之间的整数。"},
    {rInt, L"101", "请输入一个介于 1 和 100 之间的整数。"},
    {rUInt, L"9", "请输入一个介于 10 和 20 之间的整数。"},
    {rUInt, L"20", nullptr},
    {rLong, L"-6", "请输入一个介于 -5 和 5 之间的整数。"},
    {rLong, L"-5", nullptr},
    {rDWord, L"4000000001", "请输入一个介于 1000 和 4000000000 之间的整数。"},
    {rDWord, L"4000000000", nullptr},
    {rShort, L"11", "请输入一个介于 -10 和 10 之间的整数。"},
    {rByte, L"0", "请输入一个介于 1 和 9 之间的整数。"},
    {rByte, L"9", nullptr},
    {rFloat, L"2.6", "请输入一个介于 0.5 和 2.5 之间的数字。"},
    {rFloat, L"0.5", nullptr},
    {rDouble, L"1000000.5", "请输入一个介于 -1.25 和 1000000 之间的数字。"},
    {rDouble, L"-1.25", nullptr},
    {rChars, L"中文字", nullptr},                     // 6 bytes
    {rChars, L"中文字符", "请输入不超过 6 个字符。"}, // 8 bytes
    {rChars, L"abcdefg", "请输入不超过 6 个字符。"},
    {rChars, L"", nullptr},
};

TEST_F(DataExchangeTest, RangeAndLengthChecksRefuseWithThePromptAndFocus)
{
    for (const RangeCase& c : kRangeCases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - kRangeCases));
        m_recorder.m_boxes.clear();
        // The starting values do not matter here, because the DDX call overwrites the field before
        // its check looks at it.
        Fields fields;
        CString strName;
        int nIDC = 0;
        // Each check directly follows the transfer of its own field. The DDV functions get a value
        // but no control id, so the control to focus is the one that the preceding DDX call worked
        // on.
        m_dlg.m_fnExchange = [&](CDataExchange* pDX)
        {
            switch (c.kind)
            {
            case rInt:
                DDX_Text(pDX, IDC_DT_INT, fields.nInt);
                DDV_MinMaxInt(pDX, fields.nInt, 1, 100);
                break;
            case rUInt:
                DDX_Text(pDX, IDC_DT_UINT, fields.nUInt);
                DDV_MinMaxUInt(pDX, fields.nUInt, 10, 20);
                break;
            case rLong:
                DDX_Text(pDX, IDC_DT_LONG, fields.lLong);
                DDV_MinMaxLong(pDX, fields.lLong, -5, 5);
                break;
            case rDWord:
                DDX_Text(pDX, IDC_DT_DWORD, fields.dwDword);
                DDV_MinMaxDWord(pDX, fields.dwDword, 1000, 4000000000u);
                break;
            case rShort:
                DDX_Text(pDX, IDC_DT_SHORT, fields.sShort);
                DDV_MinMaxShort(pDX, fields.sShort, -10, 10);
                break;
            case rByte:
                DDX_Text(pDX, IDC_DT_BYTE, fields.byByte);
                DDV_MinMaxByte(pDX, fields.byByte, 1, 9);
                break;
            case rFloat:
                DDX_Text(pDX, IDC_DT_FLOAT, fields.fFloat);
                DDV_MinMaxFloat(pDX, fields.fFloat, 0.5f, 2.5f);
                break;
            case rDouble:
                DDX_Text(pDX, IDC_DT_DOUBLE, fields.dDouble);
                DDV_MinMaxDouble(pDX, fields.dDouble, -1.25, 1e6);
                break;
            case rChars:
                DDX_Text(pDX, IDC_DT_NAME, strName);
                DDV_MaxChars(pDX, strName, 6);
                break;
            }
        };
        // Indexed by RangeKind. The length check shares the name field, which is why the last
        // entry is IDC_DT_NAME.
        static const int ids[] = {IDC_DT_INT,  IDC_DT_UINT,  IDC_DT_LONG,   IDC_DT_DWORD, IDC_DT_SHORT,
                                  IDC_DT_BYTE, IDC_DT_FLOAT, IDC_DT_DOUBLE, IDC_DT_NAME};
        nIDC = ids[c.kind];
        TypeItemTextW(m_dlg, nIDC, c.pszTyped);
        ::SetFocus(Item(IDOK));

        BOOL bOK = m_dlg.UpdateData(TRUE);
        if (c.pszPrompt == nullptr)
        {
            EXPECT_TRUE(bOK);
            EXPECT_TRUE(m_recorder.m_boxes.empty());
            // An accepted field must leave the focus where it was, on the OK button.
            EXPECT_EQ(::GetFocus(), Item(IDOK));
        }
        else
        {
            EXPECT_FALSE(bOK);
            ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
            EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString(c.pszPrompt));
            ExpectFocusAndSelection(nIDC);
        }
    }
}

// The other tests compare prompts with literals compiled in the same way, so both sides could
// agree in a wrong encoding. Here the bytes are spelled out as numbers.
TEST_F(DataExchangeTest, PromptsAreGbkBytes)
{
    int nValue = 0;
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        DDX_Text(pDX, IDC_DT_INT, nValue);
        DDV_MinMaxInt(pDX, nValue, 1, 100);
    };
    TypeItemTextW(m_dlg, IDC_DT_INT, L"500");
    ASSERT_FALSE(m_dlg.UpdateData(TRUE));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    // "请输入一个介于 1 和 100 之间的整数。" in code page 936.
    const unsigned char expected[] = {0xC7, 0xEB, 0xCA, 0xE4, 0xC8, 0xEB, 0xD2, 0xBB, 0xB8, 0xF6, 0xBD, 0xE9,
                                      0xD3, 0xDA, ' ',  '1',  ' ',  0xBA, 0xCD, ' ',  '1',  '0',  '0',  ' ',
                                      0xD6, 0xAE, 0xBC, 0xE4, 0xB5, 0xC4, 0xD5, 0xFB, 0xCA, 0xFD, 0xA1, 0xA3};
    const CString& strText = m_recorder.m_boxes[0].m_strText;
    // GetLength() counts bytes, 36 here: 28 for the fourteen two-byte characters and 8 for digits
    // and blanks. Checking it first keeps memcmp inside the string.
    ASSERT_EQ(strText.GetLength(), (int)sizeof(expected));
    EXPECT_EQ(memcmp((LPCTSTR)strText, expected, sizeof(expected)), 0);
}

TEST_F(DataExchangeTest, FirstFailingFieldStopsTheExchange)
{
    CString strName = "old";
    int nInt = 1111;
    // The exchange runs top to bottom and ends at the first refusal. The tests rely on this order,
    // with the name and its limit of 4 bytes ahead of the number.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        DDX_Text(pDX, IDC_DT_NAME, strName);
        DDV_MaxChars(pDX, strName, 4);
        DDX_Text(pDX, IDC_DT_INT, nInt);
        DDV_MinMaxInt(pDX, nInt, 0, 10);
    };
    // The first field fails: the second is not read.
    TypeItemTextW(m_dlg, IDC_DT_NAME, L"太长的名字");
    // 5 would be accepted, so nInt keeping 1111 shows that its field was not reached.
    TypeItemTextW(m_dlg, IDC_DT_INT, L"5");
    EXPECT_FALSE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(nInt, 1111);
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString("请输入不超过 4 个字符。"));
    ExpectFocusAndSelection(IDC_DT_NAME);

    // The second field fails: the focus goes to it, not to the first.
    m_recorder.m_boxes.clear();
    TypeItemTextW(m_dlg, IDC_DT_NAME, L"短");
    TypeItemTextW(m_dlg, IDC_DT_INT, L"11");
    EXPECT_FALSE(m_dlg.UpdateData(TRUE));
    // Fields that passed before the failure keep their new values; a failed UpdateData(TRUE) does
    // not restore them.
    EXPECT_EQ(strName, CString("短"));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString("请输入一个介于 0 和 10 之间的整数。"));
    ExpectFocusAndSelection(IDC_DT_INT);
}

TEST_F(DataExchangeTest, LoadingNeverRefusesAndLimitsTheFieldLength)
{
    // Outside the range of 1 to 100 below, yet it must be shown without a prompt, since the checks
    // refuse only when saving.
    int nInt = 500;
    CString strName = "中文字符很长"; // longer than the limit: shown anyway
    CString strCombo = "上海期货";
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        DDX_Text(pDX, IDC_DT_INT, nInt);
        DDV_MinMaxInt(pDX, nInt, 1, 100);
        DDX_Text(pDX, IDC_DT_NAME, strName);
        DDV_MaxChars(pDX, strName, 6);
        DDX_CBString(pDX, IDC_DT_COMBO, strCombo);
        DDV_MaxChars(pDX, strCombo, 5);
    };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_INT), L"500");
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_NAME), L"中文字符很长");
    // When loading, DDV_MaxChars passes its limit on to the edit control. The limit restrains
    // later typing and does not shorten the text already shown.
    EXPECT_EQ(::SendMessageW(Item(IDC_DT_NAME), EM_GETLIMITTEXT, 0, 0), 6);
    // The edit limit of a combo box belongs to its child edit window, so that window is asked and
    // not the combo box.
    HWND hWndComboEdit = ::GetWindow(Item(IDC_DT_COMBO), GW_CHILD);
    ASSERT_NE(hWndComboEdit, (HWND)NULL);
    EXPECT_EQ(::SendMessageW(hWndComboEdit, EM_GETLIMITTEXT, 0, 0), 5);
}

// ---- Notifications, subclassing, failures -------------------------------------------------

TEST_F(DataExchangeTest, FillingTheControlsSendsTheHandlersNoNotifications)
{
    CString strName = "螺纹钢";
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_Text(pDX, IDC_DT_NAME, strName); };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(ItemTextW(m_dlg, IDC_DT_NAME), L"螺纹钢");
    // Setting the text makes the edit control report a change, but the exchange keeps it from the
    // handler. Otherwise handlers would mistake a program's own filling for user input.
    EXPECT_EQ(m_dlg.m_nNameChanges, 0);
    // The lockout must end with the exchange; if it stayed set, the user's change below would be
    // lost.
    EXPECT_EQ(AfxGetLockoutNotifyWindow(), (HWND)NULL);

    // The user's own change reaches the handler.
    TypeItemTextW(m_dlg, IDC_DT_NAME, L"热轧卷板");
    EXPECT_EQ(m_dlg.m_nNameChanges, 1);

    // The same text again changes nothing and reports nothing either.
    strName = "热轧卷板";
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    EXPECT_EQ(m_dlg.m_nNameChanges, 1);
}

TEST_F(DataExchangeTest, ControlIsSubclassedOnceIntoItsObject)
{
    CCountingWnd wndName;
    int nExchanges = 0;
    m_dlg.m_fnExchange = [&](CDataExchange* pDX)
    {
        // Runs on each exchange in either direction, but only the first one attaches the control;
        // later ones must find it attached and leave it alone.
        DDX_Control(pDX, IDC_DT_NAME, wndName);
        ++nExchanges;
    };
    ASSERT_TRUE(m_dlg.UpdateData(FALSE));
    ASSERT_EQ(wndName.m_hWnd, Item(IDC_DT_NAME));
    // The permanent map must lead from the handle back to this very object, since that is how
    // messages find it.
    EXPECT_EQ(CWnd::FromHandlePermanent(Item(IDC_DT_NAME)), &wndName);
    ASSERT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(wndName.m_hWnd, Item(IDC_DT_NAME));
    EXPECT_EQ(nExchanges, 2);

    // The control's messages reach the object's map.
    ::SendMessageW(Item(IDC_DT_NAME), WM_GETDLGCODE, 0, 0);
    // Not an exact count, because the dialog's own keyboard and focus handling may send the same
    // message.
    EXPECT_GE(wndName.m_nGetDlgCode, 1);

    // A second object for the same control is a program error: the exchange fails with a box.
    CWnd wndOther;
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_Control(pDX, IDC_DT_NAME, wndOther); };
    EXPECT_FALSE(m_dlg.UpdateData(FALSE));
    // The refused object stays unattached, and the first one keeps the control.
    EXPECT_EQ(wndOther.m_hWnd, (HWND)NULL);
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    // Destroyed here, while wndName still exists, to show that the end of the window clears the
    // handle in the attached object. TearDown() then finds no window.
    m_dlg.DestroyWindow();
    EXPECT_EQ(wndName.m_hWnd, (HWND)NULL);
}

TEST_F(DataExchangeTest, MissingControlFailsTheExchangeWithABox)
{
    int nValue = 3;
    // The dialog is expected to have no control with the id 4321, so the transfer has nothing to
    // work on.
    m_dlg.m_fnExchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 4321, nValue); };
    EXPECT_FALSE(m_dlg.UpdateData(FALSE));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    // Only the presence of a text is required; its wording is left open.
    EXPECT_FALSE(m_recorder.m_boxes[0].m_strText.IsEmpty());
    // The lockout has to be lifted on the failure path too, or the dialog would stay deaf to its
    // controls.
    EXPECT_EQ(AfxGetLockoutNotifyWindow(), (HWND)NULL);
}

// Asks for the texts directly and needs no dialog, so it does not use the fixture.
TEST(DataExchangePromptTest, BuiltInTextsForEveryStandardPrompt)
{
    struct Case
    {
        UINT nID;
        const char* pszText;
    };
    // These are the raw templates. %1 and %2 mark where the limits go, as in "1" and "100" for the
    // range prompt seen in the tests above.
    const Case cases[] = {
        {AFX_IDP_PARSE_INT, "请输入一个整数。"},
        {AFX_IDP_PARSE_REAL, "请输入一个数字。"},
        {AFX_IDP_PARSE_INT_RANGE, "请输入一个介于 %1 和 %2 之间的整数。"},
        {AFX_IDP_PARSE_REAL_RANGE, "请输入一个介于 %1 和 %2 之间的数字。"},
        {AFX_IDP_PARSE_STRING_SIZE, "请输入不超过 %1 个字符。"},
        {AFX_IDP_PARSE_RADIO_BUTTON, "请选择一个按钮。"},
        {AFX_IDP_PARSE_BYTE, "请输入一个介于 0 和 255 之间的整数。"},
        {AFX_IDP_PARSE_UINT, "请输入一个正整数。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxGetDataExchangePrompt(c.nID), CString(c.pszText)) << c.nID;
    // An id without a built-in prompt gives an empty string.
    EXPECT_TRUE(AfxGetDataExchangePrompt(0xF1FF).IsEmpty());
}

} // namespace
