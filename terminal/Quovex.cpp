// The quote terminal Quovex: its one application object.
#include "CodeInput.h"
#include "GroupDialogServices.h"
#include "QuotePane.h"
#include "QuovexApp.h"

CQuovexApp theApp;

namespace
{
// The pane kinds a page file names are made by class name: the program keeps
// their classes linked in.
CRuntimeClass* const s_paneClasses[] = {RUNTIME_CLASS(CQuotePane)};

// The main frame takes the code-entry popup from the quote library.
struct ProgramServices
{
    ProgramServices()
    {
        (void)s_paneClasses;
        Gf_CodeInputServiceSource = Gf_GetCodeInputService;
        // The quote panes' group choices and the frame's answers about groups.
        Gf_QuoteSelectGroupsByDialog = Gf_SelectGroupsByListDialog;
        Gf_SelectTitleGroupByDialog = Gf_SelectTitleGroupByListDialog;
        Gf_QuoteHasGroupRight = Gf_IsGroupExchangeValid;
        Gf_QuoteIsMarketRequest = Gf_IsMarketGroupRequest;
    }
} s_programServices;
} // namespace
