// The reference for the start-up figure: a bare wxFrame holding one
// multi-line box, shown as soon as the toolkit has started. It is what any
// program of this toolkit pays before its own work begins.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition,
                   wxDefaultSize, wxTE_MULTILINE);
    frame->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(BareApp);
