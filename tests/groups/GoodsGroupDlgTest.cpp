// The goods group dialog (1650) against the information simulator: its kind
// and category lists ('e'/5 and 'e'/4), the candidate filters, typed goods,
// sorting and its result; and the reading of the two list replies.
#include "GroupDialogServices.h"
#include "GroupDialogTestSupport.h"
#include "GroupKind.h"
#include "GroupServices.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

#include <algorithm>

using namespace grouptest;

namespace
{
// Takes the "OK " off a simulator answer: "OK 12" gives "12". Anything else comes back in angle
// brackets, so that a refusal stands out and cannot pass for a value.
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : std::string("<") + strAnswer + ">";
}

// The name fields of the records may be full to the last byte with no terminator, so the length is
// bounded by the size of the field.
std::string Trimmed(const char* p, size_t n)
{
    std::string str(p, strnlen(p, n));
    return str;
}

// ---- Reading the list replies ----

std::vector<char> Reply(BYTE bySub, const std::vector<BYTE>& payload, long nDeclared = -1)
{
    // A reply is a head of 10 bytes followed by the records. The head holds 101, the sub kind, and
    // at offset 4 the length of the whole reply, head included; the other bytes stay zero. Three
    // kind records of 8 bytes make 34.
    std::vector<char> reply(10 + payload.size(), 0);
    reply[0] = char(101);
    reply[1] = char(bySub);
    // With no payload there is no element 10 to take the address of.
    if (!payload.empty())
        memcpy(&reply[10], payload.data(), payload.size());
    // A negative nDeclared writes the true size; another value lets a test declare a length that
    // differs from the bytes it hands over.
    const DWORD dwLength = nDeclared >= 0 ? DWORD(nDeclared) : DWORD(reply.size());
    memcpy(&reply[4], &dwLength, sizeof(dwLength));
    return reply;
}

std::vector<BYTE> KindPayload(int nRecords)
{
    std::vector<BYTE> payload;
    for (int i = 0; i < nRecords; i++)
    {
        // Each record is 8 bytes: the kind's number, here the record's index, then the name. The
        // index lets the test tell which record it is looking at.
        payload.push_back(BYTE(i));
        // A name that fills all 7 bytes, no terminator.
        for (int k = 0; k < 7; k++)
            payload.push_back(BYTE('a' + k));
    }
    return payload;
}

struct ListReplyCase
{
    const char* pszName;
    BYTE bySub;
    int nPayload;   // whole kind records in the bytes
    long nDeclared; // the reply's own length, -1 the true one
    int nExtra;     // bytes after the records
    BOOL bAccepted;
    int nRecords;
};

class ListReplyTest : public ::testing::TestWithParam<ListReplyCase>
{
};

// Both the length declared in the head and the bytes actually received limit how many records may
// be read; the smaller one decides, and a part record at the end is not counted.
TEST_P(ListReplyTest, RecordsStayWithinTheBytes)
{
    const ListReplyCase& c = GetParam();
    std::vector<BYTE> payload = KindPayload(c.nPayload);
    payload.resize(payload.size() + c.nExtra, 0x33);
    std::vector<char> reply = Reply(c.bySub, payload, c.nDeclared);
    // Starts as NULL so that the delete at the end is valid even when the reply is refused and no
    // array comes back.
    GoodsKindRecord* pKinds = NULL;
    BYTE nKinds = 0;
    EXPECT_EQ(c.bAccepted, Gf_ReadKindReply(reply.data(), (unsigned long)reply.size(), pKinds, nKinds));
    EXPECT_EQ(c.nRecords, nKinds);
    if (nKinds > 0)
    {
        // Checks the last record accepted, since a wrong record size or offset shows there more
        // than in the first.
        EXPECT_EQ(nKinds - 1, pKinds[nKinds - 1].m_byKind);
        EXPECT_EQ("abcdefg", Trimmed(pKinds[nKinds - 1].m_szName, sizeof(pKinds[0].m_szName)));
    }
    // The reader hands over the array it allocated, so the caller frees it, and with delete[].
    delete[] pKinds;
}

// PartRecordDropped has 24 + 5 = 29 bytes after the head, and 29 / 8 = 3. DeclaredShorter received
// three records but declares 26 bytes, so (26 - 10) / 8 = 2. DeclaredLongerThanReceived is held to
// the two records that arrived. A declared length of 4 is below the head: accepted, with no
// records. The count is a BYTE, so 300 records stop at 255.
const ListReplyCase LIST_REPLY_CASES[] = {
    {"Whole", 5, 3, -1, 0, TRUE, 3},
    {"PartRecordDropped", 5, 3, -1, 5, TRUE, 3},
    {"DeclaredShorter", 5, 3, 10 + 16, 0, TRUE, 2},
    {"DeclaredLongerThanReceived", 5, 2, 10 + 8000, 0, TRUE, 2},
    {"DeclaredBelowTheHead", 5, 2, 4, 0, TRUE, 0},
    {"AtMost255", 5, 300, -1, 0, TRUE, 255},
    {"OtherSubKind", 4, 2, -1, 0, FALSE, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListReplyTest, ::testing::ValuesIn(LIST_REPLY_CASES),
                         [](const ::testing::TestParamInfo<ListReplyCase>& info) { return info.param.pszName; });

TEST(CategoryReplyTest, NamesAndIdsWithinTheirBytes)
{
    std::vector<BYTE> payload;
    for (int i = 0; i < 2; i++)
    {
        // The id takes two bytes, low one first. 300 does not fit in one byte: it is 0x012C, so a
        // reader that took only the low byte would see 44.
        payload.push_back(BYTE(300 + i));
        payload.push_back(BYTE((300 + i) >> 8));
        for (int k = 0; k < 12; k++)
            payload.push_back(BYTE('A' + k));
    }
    payload.push_back(0x55); // a part record
    std::vector<char> reply = Reply(4, payload);
    GoodsCategoryRecord* pCategories = NULL;
    WORD nCategories = 0;
    ASSERT_TRUE(Gf_ReadCategoryReply(reply.data(), (unsigned long)reply.size(), pCategories, nCategories));
    ASSERT_EQ(2, nCategories);
    // Read from the second record, so both the id and the record size of 14 bytes have to be
    // right.
    EXPECT_EQ(301, pCategories[1].m_nCategory);
    EXPECT_EQ("ABCDEFGHIJKL", Trimmed(pCategories[1].m_szName, sizeof(pCategories[1].m_szName)));
    delete[] pCategories;
    // A reply shorter than its head is no reply.
    EXPECT_FALSE(Gf_ReadCategoryReply(reply.data(), 9, pCategories, nCategories));
    // No buffer at all is refused as well, like the 9 bytes above, one short of the head.
    EXPECT_FALSE(Gf_ReadCategoryReply(NULL, 0, pCategories, nCategories));
}

// ---- The dialog against the simulator ----

class GoodsGroupSimTest : public GroupDialogFixture
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;
    // The simulator's own tables, kept so that tests can work out the expected lists without
    // asking the dialog. The managers are loaded from the same data.
    std::vector<CGoodsMainInfo> m_goods;
    std::vector<CExchangeItem> m_exchanges;

    // The simulator has to run before its tables and ports can be asked for, and the goods, the
    // exchanges and the request manager have to be in place before a test opens a dialog.
    void SetUp() override
    {
        GroupDialogFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--rate 0");
        std::vector<BYTE> goods = outsidetest::FromHex(Answer(m_sim.Control("table goods")));
        // The decoded bytes are copied straight into the structures, so the simulator's table must
        // have exactly the memory layout of CGoodsMainInfo. Bytes that do not fill a whole record
        // are dropped by the division.
        m_goods.resize(goods.size() / sizeof(CGoodsMainInfo));
        memcpy(m_goods.data(), goods.data(), m_goods.size() * sizeof(CGoodsMainInfo));
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(m_goods.data(), WORD(m_goods.size())));
        std::vector<BYTE> exchanges = outsidetest::FromHex(Answer(m_sim.Control("table exchanges")));
        m_exchanges.resize(exchanges.size() / sizeof(CExchangeItem));
        memcpy(m_exchanges.data(), exchanges.data(), m_exchanges.size() * sizeof(CExchangeItem));
        ASSERT_TRUE(GpExchangeManager->SetExchanges(m_exchanges.data(), int(m_exchanges.size())));
        m_requests.SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        m_requests.SetPath("C:\\Quovex\\CFG\\groups\\", "");
        GpKelvora = &m_requests;
    }

    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        GpKelvora = NULL;
        WSACleanup();
        GroupDialogFixture::TearDown();
    }

    long Count(const char* pszKindSub)
    {
        // A refused command arrives as a text starting with "<", which atol turns into 0.
        return atol(Answer(m_sim.Control(std::string("count ") + pszKindSub)).c_str());
    }

    static std::string Code(const CGoodsMainInfo& g)
    {
        char sz[10] = {0};
        g.GetCode(sz);
        return sz;
    }

    // What the candidates of an exchange, kind and category must be.
    std::vector<std::string> Expected(BYTE byExchange, int nKind, int nCategory) const
    {
        // Worked out from m_goods alone, as an independent check on the dialog's own filter. A
        // kind or category of -1 means no filter on it.
        std::vector<std::string> keys;
        for (const CGoodsMainInfo& g : m_goods)
        {
            if (g.m_byExchange != byExchange || (nKind >= 0 && g.m_byKind != nKind) ||
                (nCategory >= 0 && g.m_nCategory != nCategory))
                continue;
            char sz[80];
            // The id is appended so that goods with the same code and name still sort in a fixed
            // order. It is compared as text, so #10 comes before #9.
            snprintf(sz, sizeof(sz), "%-10s%s#%d", Code(g).c_str(), g.m_szName, g.m_wGoodsId);
            keys.push_back(sz);
        }
        std::sort(keys.begin(), keys.end());
        // The id has done its work in the sort and is cut off at the last '#', so that a '#'
        // within a name survives.
        for (std::string& str : keys)
            str = str.substr(0, str.rfind('#'));
        return keys;
    }

    const CGoodsMainInfo* FindByCode(const char* pszPrefix) const
    {
        // Returns the first match in table order, so a prefix such as "cu" names one definite
        // contract. The pointer refers into m_goods and holds only while that vector is left
        // alone.
        for (const CGoodsMainInfo& g : m_goods)
            if (Code(g).compare(0, strlen(pszPrefix), pszPrefix) == 0)
                return &g;
        return nullptr;
    }

    static std::string ListText(const CGoodsMainInfo& g)
    {
        char sz[80];
        // The same form as the keys in Expected: the code padded to 10 characters, then the name,
        // so "cu" would be followed by eight spaces.
        snprintf(sz, sizeof(sz), "%-10s%s", Code(g).c_str(), g.m_szName);
        return sz;
    }

    INT_PTR Run(CGoodsGroupItem* pGroup, std::function<INT_PTR(CGoodsGroupDlg&)> work,
                const CWordArray* pPreset = nullptr)
    {
        CGoodsGroupDlg dlg(pGroup);
        dlg.SetPresetGoods(pPreset);
        // The work is queued first because DoModal does not return until the dialog has closed.
        // The queued function refers to work and the caller's variables by reference; if the
        // dialog closes without running it, the test has to clear m_workers, as the entry must not
        // outlive this call.
        m_workers.push_back([&](CDialog* pDialog, UINT) { return work(*static_cast<CGoodsGroupDlg*>(pDialog)); });
        return dlg.DoModal();
    }

    static int ComboIndex(CComboBox& combo, const char* pszText)
    {
        for (int i = 0; i < combo.GetCount(); i++)
        {
            CString str;
            combo.GetLBText(i, str);
            if (str == pszText)
                return i;
        }
        // Passed on to SetCurSel, -1 clears the selection, so a misspelt name would show up as a
        // failed list comparison.
        return -1;
    }
};

TEST_F(GoodsGroupSimTest, OpensWithTheServersKindsAndCategories)
{
    Run(nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            EXPECT_EQ("新设商品组合", Caption(&dlg));
            EXPECT_FALSE(IsShown(&dlg, IDC_GRP_KEY));
            EXPECT_FALSE(IsShown(&dlg, IDC_GRP_FILTER));
            EXPECT_FALSE(IsShown(&dlg, IDC_GRP_BOARD));
            EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_GRP_BY_CODE));
            // "<全部>" first, then the server's names in its order.
            EXPECT_EQ(9, dlg.m_cbKind.GetCount());
            CString str;
            dlg.m_cbKind.GetLBText(0, str);
            EXPECT_STREQ("<全部>", str);
            dlg.m_cbKind.GetLBText(2, str);
            EXPECT_STREQ("金属", str);
            // "<全部>" and 24 categories, as the kinds above are "<全部>" and 8.
            EXPECT_EQ(25, dlg.m_cbCategory.GetCount());
            dlg.m_cbCategory.GetLBText(1, str);
            EXPECT_STREQ("沪铜", str);
            // Exchanges sorted by name, the first chosen; its goods sorted.
            std::vector<std::string> names;
            for (const CExchangeItem& e : m_exchanges)
                names.push_back(e.m_szName);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(int(names.size()), dlg.m_cbExchange.GetCount());
            dlg.m_cbExchange.GetLBText(dlg.m_cbExchange.GetCurSel(), str);
            EXPECT_EQ(names[0], (LPCTSTR)str);
            // m_aExchangeCodes runs parallel to the sorted combo box, so code 0 belongs to the
            // exchange whose name sorts first.
            EXPECT_EQ(Expected(dlg.m_aExchangeCodes[0], -1, -1), Entries(dlg.m_lbSource));
            return IDCANCEL;
        });
    EXPECT_EQ(1, Count("e 5"));
    EXPECT_EQ(1, Count("e 4"));
    const std::string strLog = m_sim.Log();
    // find gives npos for a missing text, which would make this pass without a category request;
    // the counts above rule that out.
    EXPECT_LT(strLog.find("KINDS"), strLog.find("CATEGORIES")) << "'e'/5 goes out before 'e'/4";
}

TEST_F(GoodsGroupSimTest, FiltersByExchangeKindAndCategory)
{
    Run(nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            // A futures exchange: the category filter applies.
            dlg.m_cbExchange.SetCurSel(ComboIndex(dlg.m_cbExchange, "大连商品"));
            Notify(&dlg, IDC_GRP_EXCHANGE, CBN_SELCHANGE);
            EXPECT_TRUE(dlg.m_bCategoryOn);
            EXPECT_TRUE(IsEnabled(&dlg, IDC_GRP_CATEGORY));
            EXPECT_EQ(Expected(2, -1, -1), Entries(dlg.m_lbSource));
            dlg.m_cbKind.SetCurSel(ComboIndex(dlg.m_cbKind, "农产品"));
            Notify(&dlg, IDC_GRP_KIND, CBN_SELCHANGE);
            // The filters add up: the exchange stays chosen while the kind narrows its list, and
            // the category then narrows that result.
            EXPECT_EQ(Expected(2, 2, -1), Entries(dlg.m_lbSource));
            dlg.m_cbCategory.SetCurSel(ComboIndex(dlg.m_cbCategory, "豆粕"));
            Notify(&dlg, IDC_GRP_CATEGORY, CBN_SELCHANGE);
            std::vector<std::string> expected = Expected(2, 2, 9);
            // A fixed number guards the comparison that follows, which two empty lists would pass
            // as well.
            EXPECT_EQ(6u, expected.size());
            EXPECT_EQ(expected, Entries(dlg.m_lbSource));
            // The ids follow the sorted texts.
            for (int i = 0; i < dlg.m_aSourceIds.GetSize(); i++)
                EXPECT_EQ(expected[i], ListText(*GpGoodsManager->GetGoodsMainInfo(dlg.m_aSourceIds[i])));
            // A stock exchange: no category filter, the category choice is left alone.
            dlg.m_cbExchange.SetCurSel(ComboIndex(dlg.m_cbExchange, "上海证券"));
            Notify(&dlg, IDC_GRP_EXCHANGE, CBN_SELCHANGE);
            EXPECT_FALSE(dlg.m_bCategoryOn);
            EXPECT_FALSE(IsEnabled(&dlg, IDC_GRP_CATEGORY));
            EXPECT_FALSE(IsEnabled(&dlg, IDC_GRP_CATEGORY_LABEL));
            // The kind is still 农产品 from above and would go on filtering, so it is set back to
            // entry 0, "<全部>". The category is left on 豆粕 and must no longer count, hence the -1
            // in the expected list.
            dlg.m_cbKind.SetCurSel(0);
            Notify(&dlg, IDC_GRP_KIND, CBN_SELCHANGE);
            EXPECT_EQ(Expected(12, -1, -1), Entries(dlg.m_lbSource));
            return IDCANCEL;
        });
}

TEST_F(GoodsGroupSimTest, FailedSendClosesWithoutAMessage)
{
    // The kind request is still answered; only the category request finds its connection closed,
    // so the opening fails halfway.
    m_sim.Control("on e 4 close");
    bool bWorked = false;
    INT_PTR nResult = Run(nullptr,
                          [&](CGoodsGroupDlg&)
                          {
                              bWorked = true;
                              return IDOK;
                          });
    EXPECT_EQ(IDCANCEL, nResult);
    // The work never ran, which shows that the dialog gave up while opening and was not closed by
    // the IDCANCEL of a worker.
    EXPECT_FALSE(bWorked);
    // The entry queued by Run was not used and refers to variables of a call that is over, so it
    // must not stay for a later dialog.
    m_workers.clear();
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GoodsGroupSimTest, WrongReplyIsNetworkBusy)
{
    // An 'e'/4 request answered as 'e'/5.
    m_sim.Control("on e 4 reply 65050000"
                  "0C000000"
                  "0000"
                  "0000");
    // Unlike the closed connection in the test before, a reply that arrives but is of the wrong
    // sub kind brings a message.
    INT_PTR nResult = Run(nullptr, [&](CGoodsGroupDlg&) { return IDOK; });
    m_workers.clear();
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_EQ(std::vector<std::string>({"网络忙，请稍后再试!"}), TakeBoxes());
}

// Typed goods: what a text with a lookup way adds, or the message it gives.
struct TypedCase
{
    const char* pszName;
    UINT nRadio;
    const char* pszText;  // "$cu" is replaced by the code of the first cu contract
    const char* pszAdded; // the code prefix of the goods added ("=HT": the first goods of those initials), NULL none
    const char* pszMessage;
    int nBeeps;
};

class TypedGoodsTest : public GoodsGroupSimTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedGoodsTest, AddsOrRefuses)
{
    const TypedCase& c = GetParam();
    const CGoodsMainInfo* pCopper = FindByCode("cu");
    ASSERT_NE(nullptr, pCopper);
    // Gives the copper contract a user code in capitals; the case types it as "tong", so that
    // lookup must not depend on case.
    ASSERT_TRUE(GpGoodsManager->SetUserCode("", "TONG", pCopper->m_wGoodsId));
    std::string strText = c.pszText;
    if (strText == "$cu")
        strText = Code(*pCopper);
    // Copied out of the dialog while it is open, because its controls are gone once Run returns.
    std::vector<std::string> chosen;
    std::string strLeft;
    Run(nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            dlg.CheckRadioButton(IDC_GRP_BY_CODE, IDC_GRP_BY_USER_CODE, c.nRadio);
            dlg.SetDlgItemText(IDC_GRP_CODE, strText.c_str());
            Click(&dlg, IDC_GRP_ADD_CODE);
            chosen = Entries(dlg.m_lbChosen);
            strLeft = Text(&dlg, IDC_GRP_CODE);
            return IDCANCEL;
        });
    std::vector<std::string> boxes = TakeBoxes();
    if (c.pszAdded != nullptr)
    {
        const CGoodsMainInfo* pGoods = FindByCode(c.pszAdded);
        // "=HT" matches no code, so FindByCode gave null. The spelling search supplies the
        // expected goods instead: its first hit, as several goods may share the initials.
        if (c.pszAdded[0] == '=')
        {
            WORD wCount = 0;
            CGoodsMainInfo** ppFound = GpGoodsManager->FindGoodsBySpell(c.pszAdded + 1, &wCount);
            ASSERT_TRUE(ppFound != NULL && wCount > 0);
            pGoods = ppFound[0];
        }
        ASSERT_NE(nullptr, pGoods);
        EXPECT_EQ(std::vector<std::string>({ListText(*pGoods)}), chosen);
        EXPECT_TRUE(boxes.empty());
    }
    else
    {
        EXPECT_TRUE(chosen.empty());
        // A case with neither goods nor a message, the lone digit, expects an empty list of boxes:
        // nothing added and nothing said.
        EXPECT_EQ(c.pszMessage != nullptr ? std::vector<std::string>({c.pszMessage}) : std::vector<std::string>(),
                  boxes);
    }
    // The entry is cleared, except for a lone digit, which is ignored.
    EXPECT_EQ(std::string(c.pszText) == "7" ? "7" : "", strLeft);
    EXPECT_EQ(c.nBeeps, s_nBeeps);
}

// "HT" is no code, so the lookup goes on to the spelling; in "9HT" the leading digit is passed
// over and HT is searched. Three cases give the same message, but only the texts that cannot be
// searched, "H-T" and the empty one, beep. "QQQQ" is searched, finds nothing and stays silent.
const TypedCase TYPED_CASES[] = {
    {"ByCode", IDC_GRP_BY_CODE, "$cu", "cu", nullptr, 0},
    {"ByUserCode", IDC_GRP_BY_USER_CODE, "tong", "cu", nullptr, 0},
    {"SpellAfterANotFoundCode", IDC_GRP_BY_CODE, "HT", "=HT", nullptr, 0},
    {"DigitThenLettersBySpell", IDC_GRP_BY_SPELL, "9HT", "=HT", nullptr, 0},
    {"LoneDigitIgnored", IDC_GRP_BY_SPELL, "7", nullptr, nullptr, 0},
    {"NotLetters", IDC_GRP_BY_SPELL, "H-T", nullptr, "无法找到指定商品!", 1},
    {"Empty", IDC_GRP_BY_CODE, "", nullptr, "无法找到指定商品!", 1},
    {"NoSpellMatch", IDC_GRP_BY_SPELL, "QQQQ", nullptr, "无法找到指定商品!", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TypedGoodsTest, ::testing::ValuesIn(TYPED_CASES),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.pszName; });

TEST_F(GoodsGroupSimTest, TypedGoodsAlreadyChosenAndEnterKey)
{
    const CGoodsMainInfo* pCopper = FindByCode("cu");
    const CGoodsMainInfo* pGold = FindByCode("au");
    ASSERT_TRUE(pCopper != nullptr && pGold != nullptr);
    CWordArray aPreset;
    aPreset.Add(pCopper->m_wGoodsId);
    Run(
        nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            // The preset goods are in the chosen list from the start, though the dialog was opened
            // without a group.
            EXPECT_EQ(std::vector<std::string>({ListText(*pCopper)}), Entries(dlg.m_lbChosen));
            dlg.SetDlgItemText(IDC_GRP_CODE, Code(*pCopper).c_str());
            Click(&dlg, IDC_GRP_ADD_CODE);
            EXPECT_EQ(std::vector<std::string>({"您已经选则了该商品!"}), TakeBoxes());
            EXPECT_EQ("", Text(&dlg, IDC_GRP_CODE));
            // Enter in the code box adds the goods at the insertion point, not OK.
            dlg.SetDlgItemText(IDC_GRP_CODE, Code(*pGold).c_str());
            // The selected entry marks the insertion point: with entry 0 selected, gold goes in
            // front of copper and not to the end.
            SelectItems(dlg.m_lbChosen, {0});
            MSG msg = {};
            msg.hwnd = dlg.GetDlgItem(IDC_GRP_CODE)->m_hWnd;
            msg.message = WM_KEYDOWN;
            msg.wParam = VK_RETURN;
            // The message is handed over directly, without a message loop. TRUE means it was used
            // up here, so the key does not go on to press the default button.
            EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
            EXPECT_EQ(std::vector<std::string>({ListText(*pGold), ListText(*pCopper)}), Entries(dlg.m_lbChosen));
            // The ids are kept apart from the list box, so an insertion in the middle has to shift
            // both alike.
            EXPECT_EQ(std::vector<int>({pGold->m_wGoodsId, pCopper->m_wGoodsId}), Words(dlg.m_aChosenIds));
            return IDCANCEL;
        },
        &aPreset);
}

TEST_F(GoodsGroupSimTest, SortsByCodeWithoutRegardToCase)
{
    const CGoodsMainInfo* pCopper = FindByCode("cu");
    const CGoodsMainInfo* pSugar = FindByCode("SR");
    const CGoodsMainInfo* pGold = FindByCode("au");
    const CGoodsMainInfo* pStock = FindByCode("600000");
    ASSERT_TRUE(pCopper && pSugar && pGold && pStock);
    // Six ids, of which 0xFFFF is dropped on loading. The other five stay in this order until the
    // sort button is pressed.
    CGoodsGroupItem* pGroup = AddGoodsGroup(
        "我的", {pSugar->m_wGoodsId, 0xFFFF, pCopper->m_wGoodsId, 60000, pStock->m_wGoodsId, pGold->m_wGoodsId});
    CWordArray aIds;
    int bAllStocks = -1;
    Run(pGroup,
        [&](CGoodsGroupDlg& dlg)
        {
            EXPECT_EQ("修改商品组合", Caption(&dlg));
            // 0xFFFF skipped; an id without a record shows an empty name.
            EXPECT_EQ(5, dlg.m_lbChosen.GetCount());
            EXPECT_EQ(std::string(12, ' '), Entries(dlg.m_lbChosen)[2]);
            Click(&dlg, IDC_GRP_SORT);
            // The id without a record has an empty code and comes first, then 600000, au, cu and
            // SR. A plain byte comparison would put SR ahead of au, since capitals have lower
            // codes than small letters.
            EXPECT_EQ(std::vector<int>(
                          {60000, pStock->m_wGoodsId, pGold->m_wGoodsId, pCopper->m_wGoodsId, pSugar->m_wGoodsId}),
                      Words(dlg.m_aChosenIds));
            bAllStocks = dlg.IsAllStocks();
            Click(&dlg, IDOK);
            CString strName;
            // bFilter and nFilter start with values other than the expected 0 and -1, so a result
            // that was not filled in would show.
            int bFilter = -1;
            CByteArray aExchanges, aKinds;
            short nFilter = 0;
            dlg.GetResult(strName, bFilter, aExchanges, aKinds, nFilter, aIds);
            EXPECT_STREQ("我的", strName);
            EXPECT_EQ(0, bFilter);
            EXPECT_EQ(-1, nFilter);
            return IDOK;
        });
    // Copper, sugar and gold are not stocks. The variable began as -1, so a worker that did not
    // run would fail here too.
    EXPECT_EQ(0, bAllStocks);
    // The id without a record is kept in the result; only 0xFFFF was lost.
    EXPECT_EQ(5, aIds.GetSize());
}

TEST_F(GoodsGroupSimTest, AllStocksWhenEveryKnownGoodsIsAStock)
{
    const CGoodsMainInfo* pStock = FindByCode("600000");
    const CGoodsMainInfo* pIndex = FindByCode("999999");
    CWordArray aPreset;
    aPreset.Add(pStock->m_wGoodsId);
    aPreset.Add(pIndex->m_wGoodsId);
    aPreset.Add(60000); // no record: not counted
    Run(
        nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            // 999999 counts along with the stocks, and the id without a record neither helps nor
            // spoils the answer.
            EXPECT_EQ(1, dlg.IsAllStocks());
            return IDCANCEL;
        },
        &aPreset);
}

TEST_F(GoodsGroupSimTest, NewGroupNameChecksUseTheGoodsWord)
{
    AddGoodsGroup("自选商品1", {1});
    Run(nullptr,
        [&](CGoodsGroupDlg& dlg)
        {
            // OnOK is called directly, and a refused name leaves the dialog open, so the same
            // worker can go on to the second attempt: first no name at all, then one that another
            // group has.
            dlg.OnOK();
            EXPECT_EQ(std::vector<std::string>({"请输入商品组合的名称!"}), TakeBoxes());
            dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, "自选商品1");
            dlg.OnOK();
            EXPECT_EQ(std::vector<std::string>({"该商品组合已经存在, 请换一个名称!"}), TakeBoxes());
            return IDCANCEL;
        });
}

TEST_F(GoodsGroupSimTest, EditingABoardGroupKeepsItOnTheBoard)
{
    // Passes the two group dialogs on to the real functions, so that a real dialog opens, and
    // records what would have changed the board menu. The calls this test does not need do nothing
    // or answer a constant.
    struct MenuRecorder : public IGroupServices
    {
        std::vector<std::string> calls;
        BOOL RunTitleGroupDialog(CGroupManager* p, CTitleGroupItem* g, LPCTSTR n, CGroupDialogResult& r) override
        {
            return Gf_RunTitleGroupDialog(p, g, n, r);
        }
        BOOL RunGoodsGroupDialog(CGroupManager* p, CGoodsGroupItem* g, LPCTSTR n, const CWordArray* pre,
                                 CGroupDialogResult& r) override
        {
            return Gf_RunGoodsGroupDialog(p, g, n, pre, r);
        }
        BOOL RunUserGroupsDialog(UINT, CString&) override { return FALSE; }
        BOOL RunGroupTransferDialog(CGroupManager*, CWnd*, CString&) override { return FALSE; }
        void AddBoardMenuEntry(LPCTSTR n) override { calls.push_back(std::string("add ") + n); }
        void RemoveBoardMenuEntry(LPCTSTR n) override { calls.push_back(std::string("remove ") + n); }
        void RenameBoardMenuEntry(LPCTSTR, LPCTSTR) override { calls.push_back("rename"); }
        void RefreshPanesOfGroup(LPCTSTR) override {}
        BOOL IsValidExchange(BYTE) override { return TRUE; }
    } services;
    // The former services are put back below while this local object still exists; left installed,
    // the global pointer would refer to a dead object.
    IGroupServices* pOld = Gf_SetGroupServices(&services);
    const CGoodsMainInfo* pStock = FindByCode("600000");
    CGoodsGroupItem* pBoard = AddGoodsGroup("银行板块", {pStock->m_wGoodsId}, GROUP_KEY_BOARD);
    // Made a filter group on purpose, though it also has an id list, to see that editing turns it
    // into a fixed list.
    pBoard->m_bFilter = 1;
    pBoard->m_aExchanges.Add(12);
    const CGoodsMainInfo* pCopper = FindByCode("cu");
    // Queued by hand and not through Run, because here EditGroup creates the dialog itself.
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_GOODS), nTemplate);
            CGoodsGroupDlg& dlg = *static_cast<CGoodsGroupDlg*>(pDialog);
            // Opened on a filter board group, it still makes a fixed list.
            EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_GRP_FILTER));
            EXPECT_FALSE(IsShown(&dlg, IDC_GRP_BOARD));
            dlg.SetDlgItemText(IDC_GRP_CODE, Code(*pCopper).c_str());
            Click(&dlg, IDC_GRP_ADD_CODE);
            Click(&dlg, IDOK);
            return IDOK;
        });
    CGroupKind kind(2);
    // The full path is taken: the kind asks the installed services for the dialog, the worker adds
    // copper and presses OK, and the result is written back into pBoard.
    EXPECT_TRUE(kind.EditGroup("银行板块"));
    Gf_SetGroupServices(pOld);
    EXPECT_EQ(GROUP_KEY_BOARD, pBoard->m_byKey);
    EXPECT_EQ(0, pBoard->m_bFilter);
    // Copper is among the goods now, so the group is no longer one of stocks only.
    EXPECT_EQ(0, pBoard->m_bAllStocks);
    EXPECT_EQ(std::vector<int>({pStock->m_wGoodsId, pCopper->m_wGoodsId}), Words(pBoard->m_aIds));
    // The group kept its name and its place on the board, so no menu entry may be added, removed
    // or renamed. The text after << is evaluated only on failure, when calls has a first element.
    EXPECT_TRUE(services.calls.empty()) << services.calls.front();
}
} // namespace
