/*
 * Finds the text for a framework string id in two stages: the resource chain is asked first, then
 * a table compiled into the program. Prompts with a placeholder take the same path and then have
 * their argument filled in. No state is kept between calls, so a string is looked up afresh each
 * time.
 */
#include "FrameworkStrings.h"
#include "FrameworkIds.h"
#include "ResourceChain.h"
#include <vector>

namespace
{
struct BuiltinString
{
    // Compared one by one in a linear search, so the table needs no particular order.
    UINT nID;
    LPCTSTR lpszText;
};

// Written in UTF-8, compiled to GBK.
const BuiltinString kBuiltinStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "就绪"},
    {AFX_IDS_HELPMODEMESSAGE, "选择一个对象获得帮助"},
    {AFX_IDS_UNTITLED, "无标题"},
    {AFX_IDS_SAVEFILE, "另存为"},
    {AFX_IDS_SAVEFILECOPY, "副本另存为"},
    {AFX_IDS_ALLFILTER, "所有文件 (*.*)"},
    {AFX_IDS_OPENFILE, "打开"},
    {AFX_IDP_INVALID_FILENAME, "无效的文件名。"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "打开文档失败。"},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "保存文档失败。"},
    {AFX_IDP_ASK_TO_SAVE, "是否保存对 %1 的更改?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "创建空文档失败。"},
    {AFX_IDP_FILE_TOO_LARGE, "文件太大，无法打开。"},
    {AFX_IDP_FAILED_TO_START_PRINT, "无法启动打印作业。"},
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "启动帮助失败。"},
    {AFX_IDP_INTERNAL_FAILURE, "发生内部错误，操作未能完成。"},
    {AFX_IDP_COMMAND_FAILURE, "命令失败。"},
    {AFX_IDP_FAILED_MEMORY_ALLOC, "内存不足，无法完成操作。"},
    {AFX_IDP_UNREG_DONE, "系统注册表项已删除。"},
    {AFX_IDP_UNREG_FAILURE, "未能删除系统注册表项。"},
    {AFX_IDP_FAILED_MAPI_LOAD, "无法加载邮件系统支持。"},
    {AFX_IDP_FAILED_MAPI_SEND, "邮件系统未能发送邮件。"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_INDICATOR_KANA, "KANA"},
};
} // namespace

BOOL AFXAPI AfxLoadChainString(UINT nID, CString& rString)
{
    // Grows by four from 512 bytes. A result of 510 bytes or more in the first buffer counts as
    // possibly cut and is read again into 2048. Growth ends once the buffer has reached 65536 or
    // more.
    std::vector<char> buffer(512);
    for (;;)
    {
        int nLen = AfxLoadStringFromChain(nID, buffer.data(), (int)buffer.size());
        // An empty resource string looks the same as a missing one, so AfxLoadFrameworkString
        // falls back to the built-in text for both.
        if (nLen == 0)
        {
            rString.Empty();
            return FALSE;
        }
        // A string that filled the buffer may have been cut: try a bigger one.
        if (nLen < (int)buffer.size() - 2 || buffer.size() >= 65536)
        {
            rString = CString(buffer.data(), nLen);
            return TRUE;
        }
        buffer.resize(buffer.size() * 4);
    }
}

LPCTSTR AFXAPI AfxGetBuiltinString(UINT nID)
{
    for (const BuiltinString& entry : kBuiltinStrings)
    {
        if (entry.nID == nID)
            return entry.lpszText;
    }
    // An unknown id gives an empty string, not NULL, so callers can use the result directly.
    return "";
}

CString AFXAPI AfxLoadFrameworkString(UINT nID)
{
    CString strText;
    if (AfxLoadChainString(nID, strText))
        return strText;
    return CString(AfxGetBuiltinString(nID));
}

CString AFXAPI AfxFormatFrameworkString1(UINT nIDPrompt, LPCTSTR lpsz1)
{
    CString strFormat = AfxLoadFrameworkString(nIDPrompt);
    CString strResult;
    // A NULL argument is formatted as empty text.
    LPCTSTR rglpsz[1] = {lpsz1 != NULL ? lpsz1 : ""};
    AfxFormatStrings(strResult, strFormat, rglpsz, 1);
    return strResult;
}
