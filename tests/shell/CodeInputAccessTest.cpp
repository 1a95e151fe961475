// The accessor of the code-entry popup's combo box: a combo set by a test, the
// popup's own entry when it is a combo box, nothing before the popup exists.
#include "CodeInputAccess.h"
#include "ComboBox.h"
#include "PaneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A popup whose entry control is a real combo box.
class CComboCodeInput : public CCodeInputService
{
public:
    CWnd m_popup;
    CComboBox m_combo;
    CWnd* CreatePopup(CWnd* pMainWnd) override
    {
        m_popup.CreateEx(WS_EX_TOOLWINDOW, "STATIC", "code", WS_POPUP, CRect(0, 0, 160, 40), pMainWnd, 0);
        m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 120), &m_popup, 1001);
        return &m_popup;
    }
    CWnd* GetEntryControl(CWnd*) override { return &m_combo; }
};

class CodeInputAccessTest : public PaneFixture
{
protected:
    void TearDown() override
    {
        Gf_SetCodeInputCombo(NULL);
        PaneFixture::TearDown();
    }
};
} // namespace

TEST_F(CodeInputAccessTest, NoPopupGivesNoComboAndAnEmptyText)
{
    EXPECT_EQ(nullptr, Gf_GetCodeInputCombo());
    EXPECT_STREQ("", Gf_GetCodeInputText());
}

TEST_F(CodeInputAccessTest, AnEntryThatIsNoComboBoxIsNotTakenForOne)
{
    GpCodeInputDlg = m_codeInput.CreatePopup(m_pFrame); // its entry is an edit control
    EXPECT_EQ(nullptr, Gf_GetCodeInputCombo());
}

TEST_F(CodeInputAccessTest, ThePopupsComboBoxAndItsText)
{
    CComboCodeInput service;
    GpCodeInputService = &service;
    GpCodeInputDlg = service.CreatePopup(m_pFrame);
    service.m_combo.SetWindowText("600000");
    EXPECT_EQ(&service.m_combo, Gf_GetCodeInputCombo());
    EXPECT_STREQ("600000", Gf_GetCodeInputText());
    service.m_combo.DestroyWindow();
    service.m_popup.DestroyWindow();
    GpCodeInputDlg = NULL;
    GpCodeInputService = &m_codeInput;
}

TEST_F(CodeInputAccessTest, APlainComboSetByATestTakesThePopupsPlace)
{
    GpCodeInputDlg = m_codeInput.CreatePopup(m_pFrame);
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 100), m_pFrame, 1002));
    combo.SetWindowText("铜");
    Gf_SetCodeInputCombo(&combo);
    EXPECT_EQ(&combo, Gf_GetCodeInputCombo());
    EXPECT_STREQ("铜", Gf_GetCodeInputText());
    Gf_SetCodeInputCombo(NULL);
    EXPECT_EQ(nullptr, Gf_GetCodeInputCombo());
    combo.DestroyWindow();
}
