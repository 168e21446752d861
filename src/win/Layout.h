#pragma once
// A form as a table of its controls, and the rule that places them at a DPI.
// The table's places were made for one face's metrics at 96 DPI; the face a
// machine really has, or the same face at another DPI (hinting rounds every
// glyph, so text does not scale in proportion), can need more room. The rule
// takes the widths the texts were measured at and gives every control its
// place: the table's, scaled, wherever the text fits, and grown only where
// it does not.
#include <windows.h>

#include <map>
#include <span>
#include <vector>

// A font by its character height in 96-DPI pixels; height 0 is the form's font.
struct FontSpec {
    int height = 0;
    bool bold = false;
    auto operator<=>(const FontSpec&) const = default;
};

struct ControlSpec {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    int x, y, width, height;  // client coordinates, 96-DPI pixels
    DWORD style;              // WS_CHILD | WS_VISIBLE are added
    DWORD exStyle = 0;
    FontSpec font = {};
    // A label on this control's left: should the label grow into the gap the
    // table leaves between them, this control starts that gap after it and
    // keeps its right edge.
    int besideLabel = 0;
    // Made with the window, for a window that is used before it is shown
    // (the main window's status pane, which the automatic run writes to).
    // Every other control is made at the window's first showing.
    bool madeWithWindow = false;
};

// The one column of a form that grows when a text in it needs more room than
// the table gives it: the controls that widen with it (their right edges
// move), and those that keep their place at its right edge (they move
// along). Controls outside it keep their places, and the window grows by
// what the column grows.
struct GrowingColumn {
    std::span<const int> widening;
    std::span<const int> atRightEdge;
};

struct FormSpec {
    const wchar_t* windowClass;
    const wchar_t* caption;
    int width, height;        // outer size, 96-DPI pixels
    FontSpec font;            // the form's font (Tahoma)
    GrowingColumn column = {};
};

// A length of the table (96-DPI pixels) at a DPI.
inline int ScaledToDpi(int pixels, UINT dpi) noexcept { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// A static control that shows its text from its left edge. It is as wide as
// its text, and never narrower than the table makes it; owner-drawn statics
// draw what they like and keep their size.
bool IsLabel(const ControlSpec& control);

// The width each control's text needs at the window's DPI, in pixels, with
// what the control itself takes around it, by control id. A control missing
// here needs no more than the table gives it.
using MeasuredWidths = std::map<int, int>;

struct FormLayout {
    SIZE window{};               // outer size
    std::vector<RECT> controls;  // client coordinates, in the table's order
    int growth = 0;              // how much the column and the window grew
};

// Places a form's controls at a DPI: each edge of the table scaled. Labels grow to their text; the growing
// column grows by the largest shortfall among its controls (what a control's
// measured width lacks of its scaled width), but never so far that the window
// would be wider than the work area (workAreaWidth). A text that fits moves
// nothing: the places are then exactly the table's, scaled.
FormLayout LayOutForm(const FormSpec& form, std::span<const ControlSpec> controls, UINT dpi,
                      const MeasuredWidths& measured, int workAreaWidth);
