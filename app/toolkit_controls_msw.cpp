// The Windows half of the compact controls and of the edit boxes' selection.
#include <windows.h>

#include "app/toolkit_controls.h"

CentredLabel::CentredLabel(wxWindow* parent, const wxString& text,
                           const wxPoint& position, const wxSize& size)
    : wxStaticText(parent, wxID_ANY, text, position, size,
                   wxALIGN_LEFT | wxST_NO_AUTORESIZE) {
  // A static control centres one line of text vertically when asked to;
  // wxWidgets has no style for it.
  const HWND label = GetHWND();
  SetWindowLongPtrW(label, GWL_STYLE,
                    GetWindowLongPtrW(label, GWL_STYLE) | SS_CENTERIMAGE);
}

void DropThemePadding(wxWindow&) {
  // Windows' controls draw their content to their edges already.
}

void KeepVerticalScrollBar(wxTextCtrl&) {
  // Nothing to do: the box's wxALWAYS_SHOW_SB keeps the bar (a disabled one
  // while the text fits), and a multi-line edit control without wxHSCROLL
  // wraps its lines and has no horizontal bar.
}

void HideSelectionWithoutFocus(wxTextCtrl&) {
  // Nothing to do: an edit control hides its selection while it lacks the
  // focus (unless made with wxTE_NOHIDESEL) and keeps it meanwhile.
}
