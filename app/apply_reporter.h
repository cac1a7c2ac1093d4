// How the apply sequences talk to their front end: a modal error message,
// a rescan of the disks, and optional progress while a format runs and
// a create writes its table.
//
// The graphical program implements it with its message box and ReloadDisks,
// the command line with stderr. Every call returns only when the front end is
// done with it (a message box has been closed), so the sequence keeps its
// order.
#pragma once

#include <functional>
#include <string>

#include "format/format_progress.h"

namespace zt {

class IApplyReporter {
 public:
  virtual ~IApplyReporter() = default;

  // An error message box: caption (empty for the default "Error Message")
  // and the text, 300 x 150 pixels.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;

  // The error box of a failed format: text ("Failed to format volume") and
  // on a second line reason, the formatter's own message ("This drive is
  // too small for FAT32"); reason is empty when there is none. By default
  // one ShowError with both lines as its text.
  virtual void ShowFormatError(const std::string& caption, const std::string& text,
                               const std::string& reason);

  // DiskManager Refresh and refill of every view. Pointers into the old disk
  // model, the operation record's item among them, are dead afterwards.
  virtual void ReloadDisks() = 0;

  // Progress of the format about to run; empty when nobody listens.
  virtual FormatProgress FormatProgressCallback() { return {}; }
  // The phases of the format about to run; empty when nobody listens.
  virtual FormatPhaseReport FormatPhaseCallback() { return {}; }
  // A create is about to write the new partition's table entry (the
  // formatted volume is on the medium).
  virtual void WritingPartitionTable() {}

  // A fixed wait of the sequence.
  virtual void Wait(int milliseconds);

  // Waits until settled() holds, looking again every few milliseconds, for
  // at most milliseconds (the settle time after a create). Returns at once
  // when it holds already.
  virtual void WaitUntil(int milliseconds, const std::function<bool()>& settled);
};

// The caption used when an error box is shown without one.
inline constexpr const char* kDefaultErrorCaption = "Error Message";

}  // namespace zt
