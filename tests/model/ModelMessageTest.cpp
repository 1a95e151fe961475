// The data managers' messages: shown as the application's message box (so
// the modal seam answers and records them), or given to an installed handler.
#include "ModelMessage.h"
#include "ModalAnswerer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int RecordId(UINT, UINT)
{
    return IDRETRY;
}
} // namespace

TEST(ModelMessageTest, MessageGoesThroughTheApplicationsMessageBox)
{
    CModalRecorder recorder;
    recorder.m_boxAnswers = {IDYES, IDNO};
    CModalAnswerScope answerScope(&recorder);

    struct Case
    {
        UINT nIDPrompt;
        UINT nType;
        int nAnswer;
    };
    // Ids no resource module of the test holds: the box shows the number.
    const Case cases[] = {
        {64901, MB_YESNO | MB_ICONWARNING, IDYES},
        {64902, MB_OK | MB_ICONERROR, IDNO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gf_ModelMessageBox(c.nIDPrompt, c.nType), c.nAnswer) << c.nIDPrompt;

    ASSERT_EQ(recorder.m_boxes.size(), 2u);
    for (size_t i = 0; i < 2; i++)
    {
        EXPECT_EQ(std::string((LPCTSTR)recorder.m_boxes[i].m_strText), std::to_string(cases[i].nIDPrompt));
        EXPECT_EQ(recorder.m_boxes[i].m_nType & (MB_TYPEMASK | MB_ICONMASK), cases[i].nType);
    }
}

TEST(ModelMessageTest, InstalledHandlerTakesTheMessageInstead)
{
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    PFN_MODEL_MESSAGE pfnOld = Gf_SetModelMessageHandler(&RecordId);
    EXPECT_EQ(Gf_ModelMessageBox(64903, MB_OK), IDRETRY);
    EXPECT_EQ(Gf_SetModelMessageHandler(pfnOld), &RecordId);
    EXPECT_TRUE(recorder.m_boxes.empty());
}
