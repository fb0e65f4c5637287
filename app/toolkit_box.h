// Helpers of the window-toolkit layer for a command that fills a multi-line
// box after it has dispatched events: a watch that tells whether the box
// still exists, and a lock that holds back its texts and its layout while it
// is filled.
#pragma once

#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "app/toolkit.h"
#include "text/text.h"

// A window closed while a command dispatches events (ProcessEvents) is
// destroyed there, with its controls, before the command goes on; the
// command holds the box it fills afterwards through a ControlWatch.
class ControlWatch {
 public:
  explicit ControlWatch(wxTextCtrl* box) : box_(box) {}
  // The box, or nullptr once it has been destroyed.
  [[nodiscard]] wxTextCtrl* Get() const { return box_.get(); }

 private:
  wxWeakRef<wxTextCtrl> box_;
};

// While it lives, texts appended to the box through it are collected; when
// it ends they are added in one append (AppendText), the box is laid out
// once and its caret scrolled into view. Listing thousands of lines one by
// one then costs one append and one layout. Dispatch no events meanwhile:
// the box must outlive the lock, and nobody may see it half-filled.
class BoxUpdateLock {
 public:
  explicit BoxUpdateLock(wxTextCtrl& box) : box_(box) { box_.Freeze(); }
  BoxUpdateLock(const BoxUpdateLock&) = delete;
  BoxUpdateLock& operator=(const BoxUpdateLock&) = delete;
  ~BoxUpdateLock() {
    if (!pending_.empty()) AppendText(box_, pending_);
    box_.Thaw();
    box_.ShowPosition(box_.GetInsertionPoint());
  }

 private:
  friend void AppendText(BoxUpdateLock& lock, const Text& text);
  wxTextCtrl& box_;
  Text pending_;
};

// AppendText for the box that `lock` holds: `text` reaches the end of the box,
// after the texts appended before it, when the lock ends.
inline void AppendText(BoxUpdateLock& lock, const Text& text) {
  lock.pending_ += text;
}
