// The GTK half of the compact controls and of the edit boxes' selection.
#include <dlfcn.h>

#include <memory>

#include "app/toolkit_controls.h"

namespace {

// GTK is loaded already: its functions are looked up in the running process.
template <class Function>
Function GtkFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// Adds a style provider of the application's priority, holding `css`, to a
// GTK widget: what wxWindow::GTKApplyCssStyle does, which only the control
// itself may call.
void AddWidgetStyle(void* widget, const char* css) {
  using NewProvider = void* (*)();
  using LoadFromData =
      int (*)(void* provider, const char* data, long length, void** error);
  using GetStyleContext = void* (*)(void* widget);
  using AddProvider =
      void (*)(void* context, void* provider, unsigned priority);
  using Unref = void (*)(void* object);
  constexpr unsigned kPriorityApplication = 600;
  const auto newProvider = GtkFunction<NewProvider>("gtk_css_provider_new");
  const auto loadFromData =
      GtkFunction<LoadFromData>("gtk_css_provider_load_from_data");
  const auto getStyleContext =
      GtkFunction<GetStyleContext>("gtk_widget_get_style_context");
  const auto addProvider =
      GtkFunction<AddProvider>("gtk_style_context_add_provider");
  const auto unref = GtkFunction<Unref>("g_object_unref");
  if (newProvider == nullptr || loadFromData == nullptr ||
      getStyleContext == nullptr || addProvider == nullptr ||
      unref == nullptr || widget == nullptr) {
    return;
  }
  void* const provider = newProvider();
  if (provider == nullptr) return;
  if (loadFromData(provider, css, -1, nullptr)) {
    addProvider(getStyleContext(widget), provider, kPriorityApplication);
  }
  unref(provider);
}

// The theme draws an unfocused selection in muted colours. A style of the
// box's own, above the theme's, paints the selection in the colours of the
// text around it while the box lacks the focus: the selected text is then
// drawn as unselected text is. The style goes on the widget that draws the
// text (for a multi-line box the view inside its scrolled window).
void DrawUnfocusedSelectionAsText(wxTextCtrl& box) {
  AddWidgetStyle(box.GetConnectWidget(),
                 "selection:not(:focus) { background-color: inherit;"
                 " background-image: none; color: inherit; }");
}

// X has one selection for the whole screen: a box drops its own when another
// control, here or in another program, selects text. A box gives back the
// selection it had when it lost the focus, if nothing else changed it since.
void RestoreSelectionOnFocus(wxTextCtrl& box) {
  struct Kept {
    long from = 0;
    long to = 0;
    wxString text;
  };
  const auto kept = std::make_shared<Kept>();
  box.Bind(wxEVT_KILL_FOCUS, [&box, kept](wxFocusEvent& event) {
    event.Skip();
    box.GetSelection(&kept->from, &kept->to);
    kept->text = kept->from != kept->to ? box.GetValue() : wxString();
  });
  box.Bind(wxEVT_SET_FOCUS, [&box, kept](wxFocusEvent& event) {
    event.Skip();
    long from = 0;
    long to = 0;
    box.GetSelection(&from, &to);
    if (from == to && kept->from != kept->to && box.GetValue() == kept->text) {
      box.SetSelection(kept->from, kept->to);
    }
    *kept = Kept();
  });
}

}  // namespace

void HideSelectionWithoutFocus(wxTextCtrl& box) {
  DrawUnfocusedSelectionAsText(box);
  RestoreSelectionOnFocus(box);
}

void DropThemePadding(wxWindow& control) {
  AddWidgetStyle(control.GetHandle(),
                 "* { padding: 0 2px; min-width: 0; min-height: 0; }");
}

CentredLabel::CentredLabel(wxWindow* parent, const wxString& text,
                           const wxPoint& position, const wxSize& size)
    : wxStaticText(parent, wxID_ANY, text, position, size,
                   wxALIGN_LEFT | wxST_NO_AUTORESIZE) {
  // wxWidgets sets a label's text at its top; GTK itself can centre it.
  // Measuring the text here instead would load the fonts for it ahead of
  // the layout, which costs a sixth of the program's start-up.
  using SetYAlign = void (*)(void* label, float yalign);
  const auto setYAlign = GtkFunction<SetYAlign>("gtk_label_set_yalign");
  if (setYAlign != nullptr) setYAlign(GetHandle(), 0.5f);
}

void KeepVerticalScrollBar(wxTextCtrl& box) {
  // GTK hides the bar until the text overflows and then draws it over the
  // text only while the pointer moves, and wxWidgets has no switch for
  // either; the handle of a multi-line box is its scrolled window.
  using SetPolicy =
      void (*)(void* scrolledWindow, int horizontal, int vertical);
  using SetOverlayScrolling = void (*)(void* scrolledWindow, int overlay);
  constexpr int kPolicyAlways = 0;  // GtkPolicyType
  constexpr int kPolicyNever = 2;
  const auto setPolicy =
      GtkFunction<SetPolicy>("gtk_scrolled_window_set_policy");
  const auto setOverlayScrolling = GtkFunction<SetOverlayScrolling>(
      "gtk_scrolled_window_set_overlay_scrolling");
  if (!box.IsMultiLine()) return;
  if (setPolicy != nullptr) {
    setPolicy(box.GetHandle(), kPolicyNever, kPolicyAlways);
  }
  if (setOverlayScrolling != nullptr) {
    setOverlayScrolling(box.GetHandle(), 0);
  }
}
