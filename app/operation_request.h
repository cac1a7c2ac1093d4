// Handling of one operation request (UM_OPERATION_REQUEST): the check before
// a create, the modal dialog, and the apply on confirmation.
//
// The host is the main window, or the command line standing in for it: it
// knows the selected row, runs the dialog that fills the record, and shows
// messages. One request is handled completely before the next.
#pragma once

#include <cstdint>

#include "app/apply_reporter.h"
#include "app/operation_record.h"

namespace zt {

class IPartitionManagerItemInterface;

class IOperationRequestHost : public IApplyReporter {
 public:
  // The item of the selected disk-list row (its tag); null when none.
  virtual IPartitionManagerItemInterface* SelectedItem() = 0;
  // Creates the dialog in mode with its layout file ("PopUpWnd.xml" 600 x
  // 450 or "PopUpWnd_Format.xml" 600 x 250), centres it on the owner and runs
  // it modally. On OK it has written the record and the result is 1; Cancel
  // and close give 2.
  virtual int32_t RunOperationDialog(int32_t mode, const char* skinFile, int32_t width,
                                     int32_t height) = 0;
  virtual OperationRecord& Record() = 0;
};

// Mode 0 create, 1 format. Returns the apply's result, kRequestRefused when
// a create was refused before the dialog, kRequestCancelled when the dialog
// was not confirmed (the window treats every request as handled).
int32_t OnOperationRequest(int32_t mode, IOperationRequestHost& host);

}  // namespace zt
