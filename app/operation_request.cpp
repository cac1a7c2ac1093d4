#include "app/operation_request.h"

#include "app/operation_apply.h"
#include "app/operation_messages.h"

namespace zt {

int32_t OnOperationRequest(int32_t mode, IOperationRequestHost& host) {
  int32_t result;
  if (mode == kOperationCreate) {
    IPartitionManagerItemInterface* gap = host.SelectedItem();
    if (!gap) return kRequestCancelled;
    if (!CanCreateInGap(gap)) {
      host.ShowError("", kFourPrimariesText);
      return kRequestRefused;
    }
    result = host.RunOperationDialog(mode, "PopUpWnd.xml", 600, 450);
  } else {
    result = host.RunOperationDialog(mode, "PopUpWnd_Format.xml", 600, 250);
  }
  if (result != 1) return kRequestCancelled;
  return mode == kOperationCreate ? ApplyCreate(host.Record(), host)
                                  : ApplyFormat(host.Record(), host);
}

}  // namespace zt
