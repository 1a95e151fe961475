#pragma once
// CLineStyleCombo: an owner-drawn combo box (fixed item height, no texts of
// its own) offering eight colours (mode 0, item data an RGB value) or the
// five pen styles (mode 1, item data the pen style).
#include "ComboBox.h"

const int LINE_STYLE_COMBO_COLORS = 0;
const int LINE_STYLE_COMBO_PENS = 1;
const int LINE_STYLE_COMBO_ITEM_HEIGHT = 20;

class CLineStyleCombo : public CComboBox
{
public:
    CLineStyleCombo();

    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
    // An item with that data; its index.
    virtual int AddItem(DWORD_PTR dwData);
    // Mode 1: pen styles 0 to 4; mode 0: black, blue, green, cyan, red,
    // magenta, yellow, white.
    virtual void FillItems();

protected:
    int m_nMode;
};
