// Controls of the window-toolkit layer that fit their text into the window's
// small fixed sizes. Elsewhere they behave as the controls they extend.
#pragma once

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

// Takes away the theme's padding and minimum size around a control's content
// (GTK pads a button by 8 pixels at each side, more than a 24-pixel button can
// spare for its 14-pixel characters); nothing to take on Windows.
void DropThemePadding(wxWindow& control);

// A control without the theme's padding and minimum size around its content.
template <class Control>
class Compact : public Control {
 public:
  template <class... Args>
  explicit Compact(Args&&... args) : Control(std::forward<Args>(args)...) {
    DropThemePadding(*this);
  }
};

// A one-line, left-aligned label whose text stands in the vertical middle of
// the label's height.
class CentredLabel : public wxStaticText {
 public:
  CentredLabel(wxWindow* parent, const wxString& text, const wxPoint& position,
               const wxSize& size);
};

// Shows the vertical scroll bar of a multi-line box at all times, drawn beside
// the text rather than over it, and never a horizontal one.
void KeepVerticalScrollBar(wxTextCtrl& box);

// While the box has no keyboard focus, its selected text is drawn exactly as
// if it were not selected. The selection is kept: it shows again when the
// focus comes back, and copying takes it, even where the system let another
// control take it meanwhile, as long as the box's text stayed the same.
void HideSelectionWithoutFocus(wxTextCtrl& box);
