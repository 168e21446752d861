#include "win/Layout.h"

#include <algorithm>
#include <commctrl.h>
#include <stdexcept>

namespace {
bool Contains(std::span<const int> ids, int id) { return std::ranges::find(ids, id) != ids.end(); }

int MeasuredWidth(const MeasuredWidths& measured, int id) {
    const auto found = measured.find(id);
    return found == measured.end() ? 0 : found->second;
}

// A control's place in the table at a DPI. The edges are scaled, not the
// sizes: controls that touch in the table touch at every DPI, and none covers
// the next by a pixel of rounding.
RECT TablePlace(const ControlSpec& control, UINT dpi) {
    return {ScaledToDpi(control.x, dpi), ScaledToDpi(control.y, dpi), ScaledToDpi(control.x + control.width, dpi),
            ScaledToDpi(control.y + control.height, dpi)};
}

// How much the column must grow for every text in it to fit.
int LargestShortfall(const FormSpec& form, std::span<const ControlSpec> controls, UINT dpi,
                     const MeasuredWidths& measured) {
    int shortfall = 0;
    for (const ControlSpec& control : controls) {
        if (!Contains(form.column.widening, control.id) && !Contains(form.column.atRightEdge, control.id)) continue;
        const RECT place = TablePlace(control, dpi);
        shortfall = std::max<int>(shortfall, MeasuredWidth(measured, control.id) - (place.right - place.left));
    }
    return shortfall;
}
}  // namespace

bool IsLabel(const ControlSpec& control) {
    const DWORD type = control.style & SS_TYPEMASK;
    return ::lstrcmpiW(control.className, WC_STATICW) == 0 && control.text[0] != L'\0' &&
           (type == SS_LEFT || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE);
}

FormLayout LayOutForm(const FormSpec& form, std::span<const ControlSpec> controls, UINT dpi,
                      const MeasuredWidths& measured, int workAreaWidth) {
    auto scale = [dpi](int pixels) { return ScaledToDpi(pixels, dpi); };
    FormLayout layout;
    const int tableWidth = scale(form.width);
    const int room = std::max(0, workAreaWidth - tableWidth);
    layout.growth = std::clamp(LargestShortfall(form, controls, dpi, measured), 0, room);
    layout.window = {tableWidth + layout.growth, scale(form.height)};

    // The table's place, and for a label as wide as its text where that is
    // wider.
    auto placeOf = [&](const ControlSpec& control) {
        RECT place = TablePlace(control, dpi);
        if (IsLabel(control))
            place.right = std::max<LONG>(place.right, place.left + MeasuredWidth(measured, control.id));
        return place;
    };
    for (const ControlSpec& control : controls) {
        RECT place = placeOf(control);
        if (control.besideLabel) {
            const auto label = std::ranges::find(controls, control.besideLabel, &ControlSpec::id);
            if (label == controls.end()) throw std::logic_error("A control is placed beside a label its form lacks");
            // The gap as the table's places scaled have it, so that a label
            // at its table width moves nothing.
            const int gap = scale(control.x) - scale(label->x + label->width);
            place.left = std::max<LONG>(place.left, placeOf(*label).right + gap);
        }
        if (Contains(form.column.widening, control.id)) place.right += layout.growth;
        if (Contains(form.column.atRightEdge, control.id)) ::OffsetRect(&place, layout.growth, 0);
        layout.controls.push_back(place);
    }
    return layout;
}
