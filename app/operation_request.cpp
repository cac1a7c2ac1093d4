#include "app/operation_request.h"

#include "app/gap_partition_choices.h"
#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/table_findings.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

constexpr const char* kGapTooSmallText =
    "The unallocated space is too small for a FAT32 or an NTFS partition";

}  // namespace

int32_t OnOperationRequest(int32_t mode, IOperationRequestHost& host) {
  int32_t result;
  if (mode == kOperationCreate) {
    IPartitionManagerItemInterface* gap = host.SelectedItem();
    if (!gap) return kRequestCancelled;
    // A disk whose table is damaged gets no table written: no dialog. A
    // table another program was writing is no reason to refuse: the create
    // decides on what it reads under the drive's lock.
    IPartitionMangerInterface* manager = gap->GetPartitionManager();
    IDiskManagerItemInterface* disk =
        manager ? DiskManager::Instance().FindDiskItem(manager->GetDiskNumber()) : nullptr;
    if (disk != nullptr && !disk->IsTableTrusted() && !disk->GetTableFindings().busy) {
      host.ShowError(kCreateCaption, DamagedTableText(DiskNameForMessages(disk->GetDiskNumber(),
                                                                          disk->GetDrivePath()),
                                                      disk->FirstTableProblem()) +
                                         "; nothing was written");
      return kRequestRefused;
    }
    if (!CanCreateInGap(gap)) {
      host.ShowError("", kFourPrimariesText);
      return kRequestRefused;
    }
    // A gap in which no size formats as either file system, placed as the
    // dialog will place it, offers nothing a dialog could confirm.
    if (!GapTakesAnyPartition(*gap, AlignmentSetting())) {
      host.ShowError(kCreateCaption, kGapTooSmallText);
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
