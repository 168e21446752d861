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

// How much the column must grow for every text in it to fit.
int LargestShortfall(const FormSpec& form, std::span<const ControlSpec> controls, UINT dpi,
                     const MeasuredWidths& measured) {
    int shortfall = 0;
    for (const ControlSpec& control : controls) {
        if (!Contains(form.column.widening, control.id) && !Contains(form.column.atRightEdge, control.id)) continue;
        shortfall = std::max(shortfall, MeasuredWidth(measured, control.id) - ScaledToDpi(control.width, dpi));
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

    // Labels first: a control beside a label starts after the label's place.
    auto labelPlace = [&](const ControlSpec& label) {
        const int left = scale(label.x), top = scale(label.y);
        RECT place{left, top, left + scale(label.width), top + scale(label.height)};
        if (IsLabel(label)) place.right = std::max<LONG>(place.right, left + MeasuredWidth(measured, label.id));
        return place;
    };
    for (const ControlSpec& control : controls) {
        RECT place = labelPlace(control);
        if (control.besideLabel) {
            const auto label = std::ranges::find(controls, control.besideLabel, &ControlSpec::id);
            if (label == controls.end()) throw std::logic_error("A control is placed beside a label its form lacks");
            // The gap as the table's places scaled have it, so that a label
            // at its table width moves nothing.
            const int gap = scale(control.x) - (scale(label->x) + scale(label->width));
            place.left = std::max<LONG>(place.left, labelPlace(*label).right + gap);
        }
        if (Contains(form.column.widening, control.id)) place.right += layout.growth;
        if (Contains(form.column.atRightEdge, control.id)) ::OffsetRect(&place, layout.growth, 0);
        layout.controls.push_back(place);
    }
    return layout;
}
