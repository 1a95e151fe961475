// The formula edit and parameter dialogs, opened from the formula manager as
// the user does: validation and saving, the copy, fetch, note and insert
// commands, the test result drawn on every paint, and what the store holds
// after each.
#include "FormulaEditDlg.h"

#include "FormulaDialogSupport.h"
#include "FormulaManageDlg.h"
#include "GdiTestSupport.h"
#include "FormulaSimLink.h"
#include "PasswordDlg.h"
#include "ToolsIds.h"

#include <richedit.h>

using namespace formulatest;

namespace
{
// Stands for a formula that compiles; FormulaSaveTest also compares the stored text with it, so a
// row of SAVE_CASES marked as stored has to use this text.
const char* const GOOD_TEXT = "X: C+1";

// Every dialog is driven from inside the one that opens it: the manager's work clicks a button,
// the edit dialog's DoModal comes back through Dispatch, and the work registered for its template
// runs there. Work for nested dialogs therefore has to be in m_work before RunEditor is called. An
// edit dialog that the work leaves open is ended with Cancel, so a test that wants something saved
// has to click IDOK itself.
class FormulaEditDlgTest : public FormulaDialogTest
{
protected:
    // Opens the manager on the kind; with pszName set, selects that formula
    // and presses modify, else presses new; the edit dialog (template
    // nEditTemplate) gets the work.
    void RunEditor(int nKind, const char* pszName, std::function<void(CFormulaEditDlg&)> work,
                   UINT nEditTemplate = IDD_FORMULA_EDIT)
    {
        // The cast is unchecked, so nEditTemplate has to be a template that the manager opens as a
        // CFormulaEditDlg.
        m_work[nEditTemplate] = [work](CDialog& dlg) { work(static_cast<CFormulaEditDlg&>(dlg)); };
        // pszName is captured by reference and the entry stays in m_work after the return; this
        // holds because DoModal runs below within the same call and the next RunEditor replaces
        // the entry.
        m_work[IDD_FORMULA_MANAGE] = [&](CDialog& dlg)
        {
            if (pszName != nullptr)
            {
                // The manager's modify command works on the selected row, so the selection has to
                // come first. SelectRow compares the whole first column, case included, and adds a
                // failure when no row matches.
                SelectRow(dlg, IDC_FORMULA_LIST, pszName);
                Click(dlg, IDC_FORMULA_MODIFY);
            }
            else
                Click(dlg, IDC_FORMULA_NEW);
            // Click sends its message synchronously, so the edit dialog has already ended and its
            // work is done when this line is reached.
            dlg.EndDialog(IDCANCEL);
        };
        CFormulaManageDlg manager(IDD_FORMULA_MANAGE, nKind, NULL);
        manager.DoModal();
    }
    // Leaves parameters, steps, password and note as the dialog set them; a test that needs those
    // fills them itself.
    static void Fill(CFormulaEditDlg& dlg, const char* pszName, const char* pszDescription, const char* pszText)
    {
        SetText(dlg, IDC_FORMULA_NAME, pszName);
        SetText(dlg, IDC_FORMULA_DESCRIPTION, pszDescription);
        SetText(dlg, IDC_FORMULA_TEXT, pszText);
    }
    static CHARRANGE Selection(CFormulaEditDlg& dlg)
    {
        // Starts at -1 so that a control that doesn't answer the message is not mistaken for a
        // caret at position 0.
        CHARRANGE range = {-1, -1};
        ::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_TEXT), EM_EXGETSEL, 0, LPARAM(&range));
        return range;
    }
    // A user formula of kind 0 added to the store.
    void AddUser(const char* pszName, const char* pszText, const char* pszPassword = "", bool bSystem = false)
    {
        CBaseIndexSet record = MakeFormula(pszName, 0, pszText, bSystem);
        // Copied without a length check, so the password has to fit the record's field.
        strcpy(record.m_szPassword, pszPassword);
        // The copy test looks for this description to tell a copied record from typed text.
        strcpy(record.m_szDescription, "mine");
        // A fatal assertion in a helper returns from the helper alone; the calling test runs on
        // and then fails on the formula it doesn't find.
        ASSERT_EQ(1, m_pStore->AddFormula(&record));
    }
};

// A new indicator saved through OK: what keeps the dialog open and what is stored.
struct SaveCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of ASCII letters,
    // digits or underscores.
    const char* pszCase;
    const char* pszName;
    const char* pszDescription;
    const char* pszText;
    // A refusal without a box is possible too: the syntax error row expects the dialog to stay
    // open with no box shown.
    UINT nBox; // 0: none
    // Also gives the expected state of the dialog after OK: closed when stored, still open when
    // refused.
    bool bStored;
};

// The name limit is counted in bytes, two for a Chinese character: ten letters and five Chinese
// characters both take 10 bytes and pass, while eleven letters (11 bytes) and six Chinese
// characters (12 bytes) are refused.
const SaveCase SAVE_CASES[] = {
    {"SyntaxError", "NEWF", "d", "X: C+;", 0, false},
    {"ElevenAsciiCharacters", "ABCDEFGHIJK", "d", GOOD_TEXT, IDS_FORMULA_NAME_TOO_LONG, false},
    {"SixChineseCharacters", "六个汉字名称", "d", GOOD_TEXT, IDS_FORMULA_NAME_TOO_LONG, false},
    {"EmptyName", "", "d", GOOD_TEXT, IDS_FORMULA_NEED_NAME, false},
    {"EmptyDescription", "NEWF", "", GOOD_TEXT, IDS_FORMULA_NEED_DESCRIPTION, false},
    {"TenCharacters", "ABCDEFGHIJ", "d", GOOD_TEXT, 0, true},
    {"FiveChineseCharacters", "五个汉字名", "d", GOOD_TEXT, 0, true},
};

class FormulaSaveTest : public FormulaEditDlgTest, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(FormulaSaveTest, OkStoresOnlyACompleteCorrectFormula)
{
    const SaveCase& c = GetParam();
    // Counted before the dialog opens, so the check below doesn't depend on how many indicators
    // the shipped library holds.
    const WORD wBefore = m_pStore->GetFormulaCount(0);
    bool bOpen = false;
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, c.pszName, c.pszDescription, c.pszText);
                  Click(dlg, IDOK);
                  // Has to be read inside the work: once it returns, Dispatch answers a dialog
                  // that is still open with Cancel and the difference is lost.
                  bOpen = dlg.ContinueModal() != FALSE;
              });
    EXPECT_EQ(!c.bStored, bOpen);
    EXPECT_EQ(wBefore + (c.bStored ? 1 : 0), m_pStore->GetFormulaCount(0));
    if (c.nBox != 0)
        EXPECT_EQ(std::vector<std::string>{StringOf(c.nBox)}, Boxes());
    else
        EXPECT_TRUE(Boxes().empty());
    if (c.bStored)
    {
        // Stored gives a zeroed record when the formula is missing, so the name comparison fails
        // then instead of a null pointer being read.
        const CBaseIndexSet stored = Stored(c.pszName, 0);
        EXPECT_STREQ(c.pszName, stored.m_szName);
        EXPECT_STREQ(GOOD_TEXT, stored.m_szFormula);
        EXPECT_EQ(0, stored.m_bySystem);
        EXPECT_EQ(0, stored.m_nStep[0]);
    }
}

// The last argument names each instance after its pszCase, so a failure shows the case and not an
// index.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaSaveTest, ::testing::ValuesIn(SAVE_CASES),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.pszCase; });

TEST_F(FormulaEditDlgTest, AFailingTextShowsTheErrorAndSelectsExactlyTheBadToken)
{
    // A Chinese comment and CR LF before the fault: the store's byte span
    // becomes character positions of the control.
    const std::string strText = "'均线的注释\r\nA: C;\r\nB: A+ZZQ";
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, "BAD", "d", strText.c_str());
                  Click(dlg, IDC_FORMULA_TEST);
                  WORD wEnd = 0, wLength = 0;
                  // The same text is examined directly by the store, which gives the span and
                  // message that the dialog's selection and result are compared with.
                  CBaseIndexSet record = MakeFormula("BAD", 0, strText.c_str());
                  // On failure wEnd is the byte offset just past the bad token, not its start: the
                  // 25 bytes before "ZZQ" plus its 3 make 28, so the token starts at wEnd -
                  // wLength = 25.
                  ASSERT_EQ(0, m_pStore->IsPassExamine(&record, wEnd, wLength));
                  // The span in bytes: "ZZQ" after 11 + 2 + 5 + 2 + 5 bytes.
                  EXPECT_EQ(28, wEnd);
                  EXPECT_EQ(3, wLength);
                  EXPECT_EQ(std::string(m_pStore->GetLastError()), std::string(dlg.GetTestResult()));
                  const CHARRANGE range = Selection(dlg);
                  // "'均线的注释" is 6 characters, each line break 1.
                  const long nZzq = 6 + 1 + 5 + 1 + 5;
                  // The bytes 25 to 28 become the characters 18 to 21: five Chinese characters and
                  // two line breaks before the token each count one position less than their two
                  // bytes.
                  EXPECT_EQ(nZzq, range.cpMin);
                  EXPECT_EQ(nZzq + 3, range.cpMax);

                  // The result is drawn on every paint of its field: grey with blue text.
                  HWND hResult = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_RESULT);
                  ::InvalidateRect(hResult, NULL, TRUE);
                  ::UpdateWindow(hResult);
                  RECT rc;
                  ::GetClientRect(hResult, &rc);
                  // The canvas starts in a colour that is neither the grey nor the blue counted
                  // below, so pixels of those colours can only come from the control's own
                  // drawing.
                  CDibCanvas canvas(rc.right, rc.bottom, RGB(1, 1, 1));
                  ::SendMessageW(hResult, WM_PRINTCLIENT, WPARAM(canvas.m_dc.GetSafeHdc()),
                                 PRF_CLIENT | PRF_ERASEBKGND);
                  int nGrey = 0, nBlue = 0;
                  for (int y = 0; y < rc.bottom; y++)
                      for (int x = 0; x < rc.right; x++)
                      {
                          const COLORREF cr = canvas.Pixel(x, y);
                          nGrey += cr == RGB(192, 192, 192);
                          nBlue += cr == RGB(0, 0, 255);
                      }
                  // The thresholds are loose on purpose of the check: grey has to fill more than
                  // half the field, and more than 10 pure blue pixels show that text was drawn,
                  // whatever the font or the exact layout.
                  EXPECT_GT(nGrey, rc.right * rc.bottom / 2);
                  EXPECT_GT(nBlue, 10);
                  Click(dlg, IDCANCEL);
              });
    EXPECT_EQ(nullptr, m_pStore->FindFormula("BAD", 0));
}

TEST_F(FormulaEditDlgTest, APassingTestSaysSoAndSelectsNothingNew)
{
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, "GOOD", "d", GOOD_TEXT);
                  Click(dlg, IDC_FORMULA_TEST);
                  EXPECT_EQ("测试成功！", std::string(dlg.GetTestResult()));
              });
    // Test alone stores nothing.
    EXPECT_EQ(nullptr, m_pStore->FindFormula("GOOD", 0));
}

TEST_F(FormulaEditDlgTest, ANewFormulaCopiedFromASystemOneIsNoSystemFormula)
{
    // Registered before the editor opens because the copy command brings up this selection dialog
    // while the editor's work is still running.
    m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
    {
        SelectRow(dlg, IDC_FORMULA_LIST, "MACD");
        Click(dlg, IDOK);
    };
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  EXPECT_TRUE(Visible(dlg, IDC_FORMULA_COPY));
                  Click(dlg, IDC_FORMULA_COPY);
                  EXPECT_EQ("MACD", Text(dlg, IDC_FORMULA_NAME));
                  // The fields of a parameter follow one another as name, value, lower and upper
                  // limit, so FIRST + 1 is the value of the first parameter.
                  EXPECT_EQ("12", Text(dlg, IDC_FORMULA_PARAM_FIRST + 1));
                  // The new name keeps the copy and its source apart in the store, so that both
                  // can be read back and compared below.
                  SetText(dlg, IDC_FORMULA_NAME, "MYMACD");
                  Click(dlg, IDOK);
              });
    const CBaseIndexSet stored = Stored("MYMACD", 0);
    const CBaseIndexSet macd = Stored("MACD", 0);
    EXPECT_STREQ(macd.m_szFormula, stored.m_szFormula);
    EXPECT_EQ(0, stored.m_bySystem);
    EXPECT_EQ(1, macd.m_bySystem);
}

TEST_F(FormulaEditDlgTest, ModifyingASystemFormulaKeepsItsFlag)
{
    // Answers the warning that comes up when a system formula is to be modified; its text is
    // checked after the run.
    m_recorder.m_boxAnswers = {IDOK};
    RunEditor(0, "KDJ",
              [&](CFormulaEditDlg& dlg)
              {
                  SetText(dlg, IDC_FORMULA_DESCRIPTION, "改过的");
                  Click(dlg, IDOK);
              });
    EXPECT_EQ(std::vector<std::string>{"系统指标，建议不要随意改动算法!\n\n是否继续?"}, Boxes());
    const CBaseIndexSet stored = Stored("KDJ", 0);
    EXPECT_STREQ("改过的", stored.m_szDescription);
    EXPECT_EQ(1, stored.m_bySystem);
}

TEST_F(FormulaEditDlgTest, CopyingAProtectedFormulaNeedsItsExactPassword)
{
    AddUser("SECRET", "S: C*2", "Abc");
    // The wrong password differs in case alone, which shows that the comparison is case sensitive.
    // Neither round clicks OK in the editor, so both start from the same store.
    for (const char* pszTyped : {"abc", "Abc"})
    {
        SCOPED_TRACE(pszTyped);
        m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
        {
            SelectRow(dlg, IDC_FORMULA_LIST, "SECRET");
            Click(dlg, IDOK);
        };
        m_work[IDD_PASSWORD_DLG] = [&](CDialog& dlg)
        {
            SetText(dlg, IDC_PASSWORD_EDIT, pszTyped);
            Click(dlg, IDOK);
        };
        const bool bRight = strcmp(pszTyped, "Abc") == 0;
        RunEditor(0, nullptr,
                  [&](CFormulaEditDlg& dlg)
                  {
                      // A marker in a field that a copy overwrites: it has to survive the refused
                      // copy and give way to "mine" after the accepted one.
                      SetText(dlg, IDC_FORMULA_DESCRIPTION, "typed");
                      const CBaseIndexSet before = dlg.GetWorkingRecord();
                      Click(dlg, IDC_FORMULA_COPY);
                      if (bRight)
                      {
                          EXPECT_EQ("SECRET", Text(dlg, IDC_FORMULA_NAME));
                          EXPECT_EQ("S: C*2", Text(dlg, IDC_FORMULA_TEXT));
                          EXPECT_EQ("mine", Text(dlg, IDC_FORMULA_DESCRIPTION));
                      }
                      else
                      {
                          // Compares the whole working record byte by byte, so a refused copy that
                          // had filled in even one field, shown or not, would be noticed.
                          EXPECT_EQ(0, memcmp(&before, &dlg.GetWorkingRecord(), sizeof(before)));
                          EXPECT_EQ("", Text(dlg, IDC_FORMULA_NAME));
                          EXPECT_EQ("typed", Text(dlg, IDC_FORMULA_DESCRIPTION));
                      }
                  });
        // Holds for the wrong password as well: the refusal brings up no message box.
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(FormulaEditDlgTest, OnlyTheParameterDialogStoresSteps)
{
    const char* pszTrade = "K: SMA(C,N,1);\r\nBUY: CROSS(C,K);\r\nSELL: CROSS(K,C)";
    RunEditor(
        FORMULA_KIND_TRADE, nullptr,
        [&](CFormulaEditDlg& dlg)
        {
            Fill(dlg, "TRADE1", "d", pszTrade);
            // One parameter takes four consecutive fields: name "N", value 9, lower limit 2 and
            // upper limit 30, read back below from index 0 of the record's arrays. The steps have
            // a field range of their own with one field per parameter.
            SetText(dlg, IDC_FORMULA_PARAM_FIRST, "N");
            SetText(dlg, IDC_FORMULA_PARAM_FIRST + 1, "9");
            SetText(dlg, IDC_FORMULA_PARAM_FIRST + 2, "2");
            SetText(dlg, IDC_FORMULA_PARAM_FIRST + 3, "30");
            SetText(dlg, IDC_FORMULA_STEP_FIRST, "3");
            SetText(dlg, IDC_FORMULA_STEP_FIRST + 3, "-2");
            Click(dlg, IDOK);
            // When the dialog refuses to close, the test result is printed, as it carries the
            // reason a text was rejected.
            EXPECT_FALSE(dlg.ContinueModal()) << std::string(dlg.GetTestResult());
        },
        IDD_FORMULA_PARAM);
    CBaseIndexSet stored = Stored("TRADE1", FORMULA_KIND_TRADE);
    EXPECT_EQ(FORMULA_KIND_TRADE, stored.m_byKind);
    EXPECT_EQ(9, stored.m_nValue[0]);
    EXPECT_EQ(2, stored.m_nLower[0]);
    EXPECT_EQ(30, stored.m_nUpper[0]);
    // The second and third step fields were left empty and are stored as 0; the fourth keeps its
    // negative sign although its parameter has no name.
    const INT16 steps[4] = {3, 0, 0, -2};
    EXPECT_EQ(0, memcmp(steps, stored.m_nStep, sizeof(steps)));
    // Opened again, the steps are shown.
    RunEditor(
        FORMULA_KIND_TRADE, "TRADE1",
        [&](CFormulaEditDlg& dlg)
        {
            EXPECT_EQ("3", Text(dlg, IDC_FORMULA_STEP_FIRST));
            // A step of 0 is shown as an empty field, the reverse of how an empty field is stored.
            EXPECT_EQ("", Text(dlg, IDC_FORMULA_STEP_FIRST + 1));
            EXPECT_EQ("-2", Text(dlg, IDC_FORMULA_STEP_FIRST + 3));
        },
        IDD_FORMULA_PARAM);
    // The edit dialog has no steps: a stored indicator keeps 0.
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  EXPECT_EQ(nullptr, dlg.GetDlgItem(IDC_FORMULA_STEP_FIRST));
                  Fill(dlg, "IND1", "d", GOOD_TEXT);
                  Click(dlg, IDOK);
              });
    stored = Stored("IND1", 0);
    // The OR of the four steps is 0 only if every one of them is 0.
    EXPECT_EQ(0, stored.m_nStep[0] | stored.m_nStep[1] | stored.m_nStep[2] | stored.m_nStep[3]);
}

TEST_F(FormulaEditDlgTest, FetchShowsOnlyForAnExistingSystemFormula)
{
    AddUser("MINE", GOOD_TEXT);
    struct Case
    {
        const char* pszName; // nullptr: new
        // Expected visibility of the two buttons: copy goes with a new formula, fetch with an
        // existing system formula, and an existing user formula has neither.
        bool bFetch, bCopy;
    } cases[] = {{nullptr, false, true}, {"MINE", false, false}, {"MA", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName != nullptr ? c.pszName : "new");
        // Needed for MA, the system formula among the cases, whose modification first asks for
        // confirmation.
        m_recorder.m_boxAnswers = {IDOK};
        RunEditor(0, c.pszName,
                  [&](CFormulaEditDlg& dlg)
                  {
                      EXPECT_EQ(c.bFetch, Visible(dlg, IDC_FORMULA_FETCH));
                      EXPECT_EQ(c.bCopy, Visible(dlg, IDC_FORMULA_COPY));
                  });
    }
}

TEST_F(FormulaEditDlgTest, AnInsertedFunctionReplacesTheSelectionAndIsColoured)
{
    m_work[IDD_FUNCTION_SELECT] = [&](CDialog& dlg)
    {
        SetText(dlg, IDC_FUNCTION_TEXT, "SMA");
        Click(dlg, IDOK);
    };
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  // In "X:=ABC;" the characters 3 to 6 are "ABC", so the insertion has to replace
                  // that word and keep the semicolon behind it.
                  SetText(dlg, IDC_FORMULA_TEXT, "X:=ABC;");
                  HWND hText = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_TEXT);
                  ::SendMessageW(hText, EM_SETSEL, 3, 6);
                  Click(dlg, IDC_FORMULA_INSERT_FUNCTION);
                  // The function arrives with brackets and commas for its arguments; its name now
                  // takes the positions 3 to 6, which are selected again below to read the colour.
                  EXPECT_EQ("X:=SMA( , ,);", Text(dlg, IDC_FORMULA_TEXT));
                  CHARFORMATW cf = {};
                  // The control tells the version of the structure by its size, so this has to be
                  // set before the message is sent.
                  cf.cbSize = sizeof(cf);
                  ::SendMessageW(hText, EM_SETSEL, 3, 6);
                  ::SendMessageW(hText, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
                  // The mask reports CFM_COLOR only when the whole selection has one colour, so
                  // this check shows that all three letters are coloured alike and makes
                  // crTextColor meaningful.
                  EXPECT_TRUE(cf.dwMask & CFM_COLOR);
                  EXPECT_EQ(RGB(0, 0, 255), cf.crTextColor);
              });
}

// ---- The faults the dialogs must not have --------------------------------

TEST_F(FormulaEditDlgTest, ARenamedFormulaReplacesItsOriginalAndNeverAnother)
{
    AddUser("FIRST", "F: C");
    AddUser("SECOND", "S: C");
    // The name of another formula: refused with the store's message, open.
    RunEditor(0, "FIRST",
              [&](CFormulaEditDlg& dlg)
              {
                  // Differs from the stored "SECOND" in case alone, which shows that names are
                  // compared without regard to case when duplicates are looked for.
                  SetText(dlg, IDC_FORMULA_NAME, "second");
                  SetText(dlg, IDC_FORMULA_TEXT, "F: O");
                  Click(dlg, IDOK);
                  EXPECT_TRUE(dlg.ContinueModal());
              });
    EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_DUPLICATE)}, Boxes());
    // The changed text "F: O" must have reached neither formula: the refusal comes before the
    // original is touched.
    EXPECT_STREQ("F: C", Stored("FIRST", 0).m_szFormula);
    EXPECT_STREQ("S: C", Stored("SECOND", 0).m_szFormula);
    // A free new name: the original goes, the other stays.
    const WORD wCount = m_pStore->GetFormulaCount(0);
    RunEditor(0, "FIRST",
              [&](CFormulaEditDlg& dlg)
              {
                  SetText(dlg, IDC_FORMULA_NAME, "THIRD");
                  SetText(dlg, IDC_FORMULA_TEXT, "T: O");
                  Click(dlg, IDOK);
                  EXPECT_FALSE(dlg.ContinueModal());
              });
    // An unchanged count means that one record went and one came; a rename that merely added
    // "THIRD" would leave one more.
    EXPECT_EQ(wCount, m_pStore->GetFormulaCount(0));
    EXPECT_EQ(nullptr, m_pStore->FindFormula("FIRST", 0));
    EXPECT_STREQ("T: O", Stored("THIRD", 0).m_szFormula);
    EXPECT_STREQ("S: C", Stored("SECOND", 0).m_szFormula);
}

TEST_F(FormulaEditDlgTest, TheNoteOfAFormulaBeingModifiedIsStoredAloneAndAtOnce)
{
    AddUser("MINE", GOOD_TEXT);
    // Serves both editor runs below, the modified formula and the new one.
    m_work[IDD_FORMULA_NOTE] = [&](CDialog& dlg)
    {
        SetText(dlg, IDC_FORMULA_NOTE_TEXT, "新的注释");
        Click(dlg, IDOK);
    };
    RunEditor(0, "MINE",
              [&](CFormulaEditDlg& dlg)
              {
                  // An untested text and a new name copied into the working record by Test.
                  SetText(dlg, IDC_FORMULA_NAME, "OTHER");
                  SetText(dlg, IDC_FORMULA_TEXT, "X: C+;");
                  Click(dlg, IDC_FORMULA_TEST);
                  Click(dlg, IDC_FORMULA_NOTE);
                  // The editor is cancelled, so a note found in the store afterwards must have
                  // been written when the note dialog was confirmed.
                  Click(dlg, IDCANCEL);
              });
    const CBaseIndexSet stored = Stored("MINE", 0);
    EXPECT_STREQ("新的注释", stored.m_szNote);
    // The working record held the broken text at that moment; finding the old text shows that the
    // note was stored without the rest of that record.
    EXPECT_STREQ(GOOD_TEXT, stored.m_szFormula);
    EXPECT_EQ(nullptr, m_pStore->FindFormula("OTHER", 0));
    // A new formula's note waits for the save.
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, "NOTED", "d", GOOD_TEXT);
                  Click(dlg, IDC_FORMULA_NOTE);
                  // There is no stored record to attach the note to yet, so it stays with the
                  // dialog until OK saves it with the formula.
                  EXPECT_EQ(nullptr, m_pStore->FindFormula("NOTED", 0));
                  Click(dlg, IDOK);
              });
    EXPECT_STREQ("新的注释", Stored("NOTED", 0).m_szNote);
}

TEST_F(FormulaEditDlgTest, ATextOverTheLimitIsRefusedWithThePartPastItSelected)
{
    // A comment of Chinese characters puts byte 1023 inside a character.
    std::string strText = "X: C;\r\n'";
    // Starts from 8 bytes and adds 2 at a time, so the text ends at exactly 1040 bytes, 17 over
    // the limit.
    while (strText.size() < 1040)
        strText += "注";
    // The first 7 characters take 8 bytes, as the line break counts once; the integer division
    // absorbs that extra byte: 7 + 1033 / 2 = 523 characters.
    const long nChars = 7 + long(strText.size() - 7) / 2;
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, "LONG", "d", strText.c_str());
                  Click(dlg, IDC_FORMULA_TEST);
                  EXPECT_EQ("公式定义超过1023个字节", std::string(dlg.GetTestResult()));
                  CHARRANGE range = Selection(dlg);
                  // Byte 1023 lies in the character that starts at byte 1022.
                  EXPECT_EQ(7 + (1022 - 7) / 2, range.cpMin);
                  // The selection runs from character 514 (7 + 1015 / 2) to the end at 523, so the
                  // character cut by the limit is selected as a whole.
                  EXPECT_EQ(nChars, range.cpMax);
                  // OK has to run the same length check as Test, keep the dialog open and show the
                  // same message.
                  Click(dlg, IDOK);
                  EXPECT_TRUE(dlg.ContinueModal());
                  EXPECT_EQ("公式定义超过1023个字节", std::string(dlg.GetTestResult()));
              });
    EXPECT_EQ(nullptr, m_pStore->FindFormula("LONG", 0));
    // A description is cut at a character boundary.
    std::string strDescription;
    for (int i = 0; i < 200; i++)
        strDescription += "述";
    RunEditor(0, nullptr,
              [&](CFormulaEditDlg& dlg)
              {
                  Fill(dlg, "DESC", "x", GOOD_TEXT);
                  SetText(dlg, IDC_FORMULA_DESCRIPTION, strDescription);
                  Click(dlg, IDOK);
              });
    // The 200 characters take 400 bytes. 254 bytes hold 127 whole characters; a 255th byte would
    // be the first half of the next one.
    EXPECT_EQ(strDescription.substr(0, 254), std::string(Stored("DESC", 0).m_szDescription));
}

TEST_F(FormulaEditDlgTest, ThePasswordIsShownMasked)
{
    AddUser("LOCKED", GOOD_TEXT, "pw1");
    // The password is asked for before the editor opens, so without this work the dialog would be
    // cancelled and the editor's checks would not run.
    m_work[IDD_PASSWORD_DLG] = [&](CDialog& dlg)
    {
        SetText(dlg, IDC_PASSWORD_EDIT, "pw1");
        Click(dlg, IDOK);
    };
    RunEditor(0, "LOCKED",
              [&](CFormulaEditDlg& dlg)
              {
                  HWND hPassword = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_PASSWORD);
                  EXPECT_TRUE(::GetWindowLongW(hPassword, GWL_STYLE) & ES_PASSWORD);
                  // The style and the mask character are checked separately; masking affects the
                  // drawing alone, so the text can still be read back below.
                  EXPECT_NE(0, ::SendMessageW(hPassword, EM_GETPASSWORDCHAR, 0, 0));
                  EXPECT_EQ("pw1", Text(dlg, IDC_FORMULA_PASSWORD));
              });
}

// ---- The server's version --------------------------------------------------

class FormulaEditFetchTest : public FormulaEditDlgTest, protected FormulaSimLink
{
protected:
    void SetUp() override
    {
        FormulaEditDlgTest::SetUp();
        // Started after the base set-up, so the store from the shipped files is already in place
        // when the link comes up.
        StartSimLink("C:\\Quovex\\CFG\\formedit\\");
    }
    void TearDown() override
    {
        // Taken down in reverse order: the link stops while the store still exists, as the base
        // TearDown deletes it.
        StopSimLink();
        FormulaEditDlgTest::TearDown();
    }
};

TEST_F(FormulaEditFetchTest, AFetchRefillsTheFieldsAndKeepsTheSystemFlag)
{
    m_recorder.m_boxAnswers = {IDOK};
    RunEditor(0, "MACD",
              [&](CFormulaEditDlg& dlg)
              {
                  // Overwritten first so that the fetched text can be told from what the editor
                  // showed on opening.
                  SetText(dlg, IDC_FORMULA_TEXT, "changed");
                  Click(dlg, IDC_FORMULA_FETCH);
                  // The server's description differs from the shipped one, which proves that the
                  // fields were filled from the server and not from the store again.
                  EXPECT_EQ("服务器版：平滑异同平均", Text(dlg, IDC_FORMULA_DESCRIPTION));
                  EXPECT_EQ("DIF: EMA(C,SHORT)-EMA(C,LONG);\r\nDEA: EMA(DIF,MID);\r\nMACD: 2*(DIF-DEA) [SIGNSTICK]",
                            Text(dlg, IDC_FORMULA_TEXT));
                  EXPECT_EQ("SHORT", Text(dlg, IDC_FORMULA_PARAM_FIRST));
                  EXPECT_EQ("12", Text(dlg, IDC_FORMULA_PARAM_FIRST + 1));
                  EXPECT_STREQ("取自信息服务器的系统公式。", dlg.GetWorkingRecord().m_szNote);
                  // The flag is checked in the working record before OK and in the store
                  // afterwards, so a loss on either step would show.
                  EXPECT_EQ(1, dlg.GetWorkingRecord().m_bySystem);
                  Click(dlg, IDOK);
              });
    const CBaseIndexSet stored = Stored("MACD", 0);
    EXPECT_STREQ("服务器版：平滑异同平均", stored.m_szDescription);
    EXPECT_EQ(1, stored.m_bySystem);
}

TEST_F(FormulaEditFetchTest, AFailedFetchChangesNothing)
{
    // The simulator has to accept the command before the test goes on; otherwise the fetch could
    // succeed and the checks below would fail for the wrong reason.
    ASSERT_EQ("OK", m_sim.Control("on 107 1 lost").substr(0, 2));
    m_recorder.m_boxAnswers = {IDOK};
    RunEditor(0, "MACD",
              [&](CFormulaEditDlg& dlg)
              {
                  SetText(dlg, IDC_FORMULA_TEXT, "changed");
                  // Taken after typing and just before the fetch, so a difference found afterwards
                  // can only come from the fetch.
                  const CBaseIndexSet before = dlg.GetWorkingRecord();
                  Click(dlg, IDC_FORMULA_FETCH);
                  EXPECT_EQ(0, memcmp(&before, &dlg.GetWorkingRecord(), sizeof(before)));
                  // The typed text has to stay in the field: a failed fetch must not refill it
                  // from the record or from the store.
                  EXPECT_EQ("changed", Text(dlg, IDC_FORMULA_TEXT));
                  EXPECT_EQ("平滑异同平均", Text(dlg, IDC_FORMULA_DESCRIPTION));
              });
}
} // namespace
