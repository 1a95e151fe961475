#pragma once
// Resource ids of the quote pane's font and size dialogs (quotefont.rc of each
// language). The two font dialog templates carry the system font dialog's own
// controls (face, style and size lists, effects, sample) beside ours.

// The system font dialog's controls.
#define IDC_FONTDLG_FACE_LABEL   1088
#define IDC_FONTDLG_STYLE_LABEL  1089
#define IDC_FONTDLG_SIZE_LABEL   1090
#define IDC_FONTDLG_COLOR_LABEL  1091
#define IDC_FONTDLG_SAMPLE       1092
#define IDC_FONTDLG_SAMPLE_TEXT  1093
#define IDC_FONTDLG_SCRIPT_LABEL 1094
#define IDC_FONTDLG_FACE         1136
#define IDC_FONTDLG_STYLE        1137
#define IDC_FONTDLG_SIZE         1138
#define IDC_FONTDLG_COLOR        1139
#define IDC_FONTDLG_SCRIPT       1140
#define IDC_FONTDLG_STRIKEOUT    1040
#define IDC_FONTDLG_UNDERLINE    1041
#define IDC_FONTDLG_EFFECTS      1072
#define IDC_FONTDLG_SAMPLE_GROUP 1073
#define IDC_FONTDLG_APPLY        1026
#define IDC_FONTDLG_HELP         1038

// Cell font: alignment lists of the text and number columns, defaults.
#define IDD_CELL_FONT          1644
#define IDC_CELLFONT_TEXTALIGN 1455
#define IDC_CELLFONT_NUMALIGN  1459
#define IDC_FONT_DEFAULTS      1385

// Header font: the header alignment list (and the defaults button above).
#define IDD_HEADER_FONT       1657
#define IDC_HEADERFONT_ALIGN  1431

// Row and column sizes: heights, column width with their spin buttons, the
// column number and title, previous and next column (and the defaults).
#define IDD_ROWCOL_SIZE        172
#define IDC_SIZE_HEADER        1346
#define IDC_SIZE_ROW           1352
#define IDC_SIZE_WIDTH         1399
#define IDC_SIZE_HEADER_SPIN   1359
#define IDC_SIZE_ROW_SPIN      1365
#define IDC_SIZE_WIDTH_SPIN    1406
#define IDC_SIZE_COLUMN        1391
#define IDC_SIZE_TITLE         1423
#define IDC_SIZE_PREVIOUS      1371
#define IDC_SIZE_NEXT          1415

// Row height.
#define IDD_ROW_HEIGHT     354
#define IDC_ROW_HEIGHT     1855
