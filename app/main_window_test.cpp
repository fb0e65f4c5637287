#include "app/main_window.h"

#ifdef __WXGTK3__
#include <dlfcn.h>
#endif

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcscreen.h>
#include <wx/filefn.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/toolkit.h"
#include "testing/desktop.h"
#include "testing/wx_test.h"

namespace {

using MainWindowTest = WxTest;

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
  MainWindow window;
  ASSERT_TRUE(window.Create());
  // The controls sit on a panel that fills the client area.
  const wxWindow* client = window.编辑框1->GetParent();
  EXPECT_EQ(client->GetPosition(), wxPoint(0, 0));
  EXPECT_EQ(client->GetSize(), window.GetClientSize());

  const struct {
    const char* name;
    wxWindow* control;
    wxRect rect;
    Text text;
  } cases[] = {
      {"标签1",
       window.标签1,
       {16, 8, 80, 24},
       "\xB9\xD8\xBC\xFC\xB4\xCA\xA3\xBA"},
      {"编辑框1", window.编辑框1, {66, 8, 230, 24}, ""},
      {"按钮1", window.按钮1, {304, 8, 64, 24}, "\xCB\xD1\xCB\xF7"},
      {"编辑框2", window.编辑框2, {16, 48, 288, 376}, ""},
      {"按钮2",
       window.按钮2,
       {320, 136, 24, 176},
       "\xB5\xBC\r\n\r\n\xB3\xF6\r\n\r\n\xBD\xE1\r\n\r\n\xB9\xFB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.control, nullptr);
    EXPECT_EQ(c.control->GetParent(), client);
    EXPECT_EQ(c.control->GetRect(), c.rect);
    EXPECT_EQ(GetControlText(*c.control), c.text);
  }
}

TEST_F(MainWindowTest, WindowIsFixedUntitledAndCentred) {
  MainWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(window.GetSize(), wxSize(380, 457));
  const wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(window.GetPosition(),
            wxPoint((screen.x - 380) / 2, (screen.y - 457) / 2));
  EXPECT_TRUE(window.GetTitle().empty());
  const long style = window.GetWindowStyle();
  EXPECT_FALSE(style & wxRESIZE_BORDER);
  EXPECT_FALSE(style & wxMAXIMIZE_BOX);
  EXPECT_TRUE(style & wxMINIMIZE_BOX);
  EXPECT_TRUE(style & wxCLOSE_BOX);
  EXPECT_TRUE(style & wxSYSTEM_MENU);
  ProcessEvents();  // the icon is drawn once the window is up
  EXPECT_TRUE(window.GetIcons().IsOk()) << "the program's own icon";
}

TEST_F(MainWindowTest, BoxesAndFonts) {
  MainWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_FALSE(window.编辑框1->IsMultiLine());
  EXPECT_TRUE(window.编辑框1->IsEditable());
  EXPECT_TRUE(window.编辑框2->IsMultiLine());
  EXPECT_TRUE(window.编辑框2->IsEditable());
  EXPECT_TRUE(window.编辑框2->HasFlag(wxVSCROLL));
  EXPECT_FALSE(window.编辑框2->HasFlag(wxHSCROLL)) << "lines wrap";
#ifdef __WXGTK3__
  // GTK's own record: the bar always shown, beside the text, and no
  // horizontal one.
  using GetPolicy = void (*)(void*, int*, int*);
  using GetOverlay = int (*)(void*);
  const auto getPolicy = reinterpret_cast<GetPolicy>(
      dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_policy"));
  const auto getOverlay = reinterpret_cast<GetOverlay>(
      dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
  ASSERT_NE(getPolicy, nullptr);
  ASSERT_NE(getOverlay, nullptr);
  int horizontal = -1;
  int vertical = -1;
  getPolicy(window.编辑框2->GetHandle(), &horizontal, &vertical);
  EXPECT_EQ(vertical, 0) << "GTK_POLICY_ALWAYS";
  EXPECT_EQ(horizontal, 2) << "GTK_POLICY_NEVER";
  EXPECT_EQ(getOverlay(window.编辑框2->GetHandle()), 0);
#endif
  EXPECT_EQ(window.GetDefaultItem(), nullptr) << "no default button";

  const wxFont font = window.按钮2->GetFont();
  // A CJK character is one em wide: 14 pixels drawn.
  wxScreenDC dc;
  dc.SetFont(font);
  EXPECT_EQ(dc.GetTextExtent(wxString::FromUTF8("导")).x, 14);
  EXPECT_NE(font, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
  EXPECT_FALSE(font.GetUnderlined());
  EXPECT_FALSE(font.GetStrikethrough());
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  for (const wxWindow* control : {static_cast<wxWindow*>(window.标签1),
                                  static_cast<wxWindow*>(window.编辑框1),
                                  static_cast<wxWindow*>(window.按钮1),
                                  static_cast<wxWindow*>(window.编辑框2)}) {
    EXPECT_EQ(control->GetFont(), gui);
  }
}

TEST_F(MainWindowTest, TabGoesKeywordSearchResultExport) {
  MainWindow window;
  ASSERT_TRUE(window.Create());
  const wxWindowList& children = window.编辑框1->GetParent()->GetChildren();
  std::vector<wxWindow*> stops;
  for (wxWindow* child : children) {
    if (child->CanAcceptFocus()) stops.push_back(child);
  }
  const std::vector<wxWindow*> want = {window.编辑框1, window.按钮1,
                                       window.编辑框2, window.按钮2};
  EXPECT_EQ(stops, want);
  EXPECT_FALSE(window.标签1->AcceptsFocus());
}

TEST_F(MainWindowTest, StartUpPreparesTheDialogAndTheCurrentDirectory) {
  const wxString before = wxGetCwd();
  MainWindow* window = StartProgram();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(FromWxString(wxGetCwd()), ProgramDirectory());
  const FileDialog& dialog = window->通用对话框1;
  EXPECT_EQ(dialog.filter, "*.txt|*.txt");
  EXPECT_EQ(dialog.initialDirectory, ProgramDirectory());
  EXPECT_EQ(dialog.dialogType, 0);
  EXPECT_TRUE(dialog.fileName.empty());
  wxSetWorkingDirectory(before);
}

// The pixels of a control as the screen shows them once the window has
// drawn what changed: GTK draws at its next frame, so events are dispatched
// until two looks a little apart agree (a blinking caret may need a third).
std::vector<unsigned long> Drawn(const wxWindow& control) {
  const wxRect r = control.GetScreenRect();
  std::vector<unsigned long> last;
  for (int look = 0; look < 60; ++look) {
    for (int i = 0; i < 5; ++i) {
      ProcessEvents();
      wxMilliSleep(10);
    }
    std::vector<unsigned long> now =
        desktop::ScreenPixels(r.x, r.y, r.width, r.height);
    if (look > 0 && now == last) break;
    last = std::move(now);
  }
  return last;
}

long Differing(const std::vector<unsigned long>& a,
               const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return -1;
  return static_cast<long>(std::inner_product(
      a.begin(), a.end(), b.begin(), 0L, std::plus<>(),
      [](unsigned long x, unsigned long y) { return x != y ? 1L : 0L; }));
}

// A selection is hidden while its box lacks the focus: the box looks exactly
// as it does without one. It is kept, and shows again with the focus, even
// when another box took the screen's one selection meanwhile (X). A caret
// covers a few dozen pixels, a selection hundreds.
TEST_F(MainWindowTest, SelectionIsHiddenWhileTheBoxHasNoFocus) {
  auto* window = new MainWindow;  // destroyed by the fixture
  ASSERT_TRUE(window->Create());
  window->Show();
  window->Raise();
  Drawn(*window);
  ASSERT_TRUE(window->IsActive()) << "the window has the keyboard";
  const struct {
    const char* name;
    wxTextCtrl* box;
    wxTextCtrl* other;
    Text text;
    long from, to;
  } cases[] = {
      // A one-line box selects all of its text when it takes the focus.
      {"编辑框1", window->编辑框1, window->编辑框2, "abc def \xD6\xD0", 0, 9},
      {"编辑框2", window->编辑框2, window->编辑框1,
       "abc\r\ndef \xD6\xD0\r\nghi", 2, 9},
  };
  constexpr long kCaretPixels = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetControlText(*c.other, "");
    SetControlText(*c.box, c.text);
    c.box->SetFocus();
    c.box->SetSelection(c.from, c.to);
    const auto focused = Drawn(*c.box);
    c.other->SetFocus();
    const auto unfocused = Drawn(*c.box);
    long from = -1;
    long to = -1;
    c.box->GetSelection(&from, &to);
    ASSERT_EQ(std::make_pair(from, to), std::make_pair(c.from, c.to));
    c.box->SelectNone();
    const auto unselected = Drawn(*c.box);
    ASSERT_FALSE(unselected.empty()) << "the screen could not be read";
    EXPECT_EQ(Differing(unfocused, unselected), 0)
        << "pixels that show the selection without the focus";
    EXPECT_GT(Differing(focused, unselected), kCaretPixels)
        << "the selection shows while the box has the focus";

    // The other box selects text of its own, then the focus comes back.
    c.box->SetSelection(c.from, c.to);
    SetControlText(*c.other, "xyz");
    c.other->SelectAll();
    Drawn(*c.box);
    c.box->SetFocus();
    EXPECT_GT(Differing(Drawn(*c.box), unselected), kCaretPixels);
    c.box->GetSelection(&from, &to);
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(c.from, c.to));
    wxUIActionSimulator().Char('c', wxMOD_CONTROL);
    Drawn(*c.box);
    wxTextDataObject copied;
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->GetData(copied));
    wxTheClipboard->Close();
    EXPECT_EQ(copied.GetText(), c.box->GetStringSelection());
    EXPECT_FALSE(copied.GetText().empty());
  }
}

}  // namespace
