// The parameter fields of the formula edit dialog: a name field (letters and
// digits, letter first, 10 characters) and number fields (integers -999 to
// 999, 4 characters), each fed typed characters.
#include "NameEdit.h"

#include "FormulaDialogSupport.h"
#include "FormulaEditDlg.h"
#include "FormulaManageDlg.h"

using namespace formulatest;

namespace
{
// Types single characters into the parameter fields of a live formula edit dialog and compares the
// text left and the number of beeps with a table. Each KeyCase row becomes a test of its own name,
// which opens the manage dialog, lets one handler click New there and does the typing in the
// handler of the edit dialog. The text is copied out to a captured string, because the checks come
// after DoModal has returned. A last test asks the field's rule function directly, with no window
// at all.
struct KeyCase
{
    const char* pszCase;
    int nColumn; // 0 the name field, 1 the value field
    const char* pszText;
    // Two equal positions are a caret; 8 and 10 in a ten-character name select its last two
    // characters.
    int nSelStart, nSelEnd; // -1: the caret at the end
    UINT nChar;
    const char* pszAfter;
    // A refused character must beep exactly once, a taken one not at all.
    bool bRefused;
};

// A '0' typed after "100" would give 1000, which still fits in four characters, so that row shows
// the range rule and not the length rule.
const KeyCase KEY_CASES[] = {
    {"NameDigitFirst", 0, "", -1, -1, '5', "", true},
    {"NameLetterFirst", 0, "", -1, -1, 'a', "a", false},
    {"NameDigitAfterLetter", 0, "A", -1, -1, '1', "A1", false},
    {"NameEleventhCharacter", 0, "ABCDEFGHIJ", -1, -1, 'K', "ABCDEFGHIJ", true},
    {"NameFullBackspace", 0, "ABCDEFGHIJ", -1, -1, VK_BACK, "ABCDEFGHIJ", true},
    {"NameFullBackspaceWithSelection", 0, "ABCDEFGHIJ", 8, 10, VK_BACK, "ABCDEFGH", false},
    {"NameFullTypedOverSelection", 0, "ABCDEFGHIJ", 9, 10, 'Z', "ABCDEFGHIZ", false},
    {"NameMinusAfterText", 0, "AB", -1, -1, '-', "AB", true},
    {"NamePoint", 0, "AB", -1, -1, '.', "AB", true},
    {"NameChineseOrSymbol", 0, "AB", -1, -1, '#', "AB", true},
    {"NumberDigit", 1, "99", -1, -1, '9', "999", false},
    {"NumberFifthDigit", 1, "-999", -1, -1, '5', "-999", true},
    {"NumberFifthDigitAtStart", 1, "-999", 0, 0, '5', "-999", true},
    {"NumberAboveTheMaximum", 1, "100", -1, -1, '0', "100", true},
    {"NumberMinusFirst", 1, "", -1, -1, '-', "-", false},
    {"NumberMinusAtStart", 1, "12", 0, 0, '-', "-12", false},
    {"NumberMinusAfterText", 1, "12", -1, -1, '-', "12", true},
    {"NumberPoint", 1, "1", -1, -1, '.', "1", true},
    {"NumberLetter", 1, "1", -1, -1, 'x', "1", true},
    {"NumberBackspace", 1, "12", -1, -1, VK_BACK, "1", false},
};

class NameEditTest : public FormulaDialogTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(NameEditTest, TypedCharacterIsTakenOrRefused)
{
    const KeyCase& c = GetParam();
    for (int nRow : {0, 3})
    {
        SCOPED_TRACE(nRow);
        s_nBeeps = 0;
        std::string strAfter;
        // Both handlers have to be in place before DoModal, which runs them and returns only when
        // the dialog has ended.
        m_work[IDD_FORMULA_EDIT] = [&](CDialog& dlg)
        {
            // The control ids run four to a row, so the value field of row 3 is the first id plus
            // 13.
            HWND hField = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_PARAM_FIRST + 4 * nRow + c.nColumn);
            ::SetWindowTextA(hField, c.pszText);
            // The end is worked out here because EM_SETSEL takes a start of -1 as "remove the
            // selection", not as the end of the text.
            const int nLength = int(strlen(c.pszText));
            ::SendMessageW(hField, EM_SETSEL, c.nSelStart < 0 ? nLength : c.nSelStart,
                           c.nSelEnd < 0 ? nLength : c.nSelEnd);
            ::SendMessageW(hField, WM_CHAR, c.nChar, 1);
            strAfter = Text(dlg, IDC_FORMULA_PARAM_FIRST + 4 * nRow + c.nColumn);
        };
        m_work[IDD_FORMULA_MANAGE] = [&](CDialog& dlg) { Click(dlg, IDC_FORMULA_NEW); };
        CFormulaManageDlg manager(IDD_FORMULA_MANAGE, 0, NULL);
        manager.DoModal();
        EXPECT_EQ(c.pszAfter, strAfter);
        EXPECT_EQ(c.bRefused ? 1 : 0, s_nBeeps);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, NameEditTest, ::testing::ValuesIn(KEY_CASES),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.pszCase; });

TEST(NameEditRulesTest, FieldRulesWithoutAWindow)
{
    CNameEdit edit;
    EXPECT_EQ(-1, edit.GetMaxLength());
    EXPECT_EQ(0, edit.GetLetterFirst());
    // Without a maximum nothing is too long; '.' is refused anywhere but at the start.
    EXPECT_TRUE(edit.IsAllowed('1', CString(std::string(40, '1').c_str()), 40, 40));
    EXPECT_FALSE(edit.IsAllowed('.', "1", 1, 1));
    EXPECT_TRUE(edit.IsAllowed('.', "1", 0, 0));
    edit.SetLetterFirst(1);
    // With letter first set, the same '.' at the start that was allowed above is refused.
    EXPECT_FALSE(edit.IsAllowed('.', "A", 0, 0));
    EXPECT_FALSE(edit.IsAllowed('_', "", 0, 0));
    EXPECT_TRUE(edit.IsAllowed('z', "", 0, 0));
}
} // namespace
