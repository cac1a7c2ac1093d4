// CPopUpWnd: the modal create/format dialog. In create mode ("PopUpWnd.xml")
// the user places a new partition in the selected gap with the range slider
// or three MB fields and chooses label, type, drive letter, file system and
// cluster size; in format mode ("PopUpWnd_Format.xml") label, file system and
// cluster size of the selected partition.
//
// A line names the target as the main window shows it (disk, partition or
// gap, sizes). The dialog only lets the user pick sizes that format with
// the chosen file system and cluster size, and no cluster smaller than a
// sector. On OK it hands its choices to the application core's record
// builder, which fills the owner's operation record (the dialog closes
// with 1) or refuses, for example a label FAT cannot hold (a message box;
// the dialog stays open). Cancel, the close button and Escape close with 2
// and write nothing. The object deletes itself after its window is gone, so the opener reads the
// result from the record, never from the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/choice_refusal.h"
#include "app/operation_record.h"
#include "app/partition_choices.h"
#include "ui/partition_dialog/partition_size_fields.h"
#include "ui/window_impl_base.h"

namespace zt {

// The last entry of the drive letter list: the partition gets no letter
// ('*', its first character).
inline constexpr const char* kNoDriveLetterChoice = "* (no letter)";

class CComboUI;
class CEditUI;
class CLabelUI;
class CSliderExUI;
class IPartitionManagerItemInterface;
class IPartitionMangerInterface;

class CPopUpWnd : public WindowImplBase {
 public:
  // record: the owner's operation record; ownerManager: the main window's
  // paint manager (shared resources, and its "disklist" names the item).
  CPopUpWnd(OperationRecord& record, CPaintManagerUI* ownerManager);

  void SetMode(int32_t mode) { m_nMode = mode; }  // 0 create, 1 format
  int32_t GetMode() const { return m_nMode; }
  void SetSkinFile(std::string file) { m_strSkinFile = std::move(file); }
  // Whether the object deletes itself after its last message (default yes);
  // tests that inspect a closed dialog keep it.
  void SetDeleteOnFinal(bool del) { m_bDeleteOnFinal = del; }

  const char* GetWindowClassName() const override;  // "UIPopUpWnd"
  UINT GetClassStyle() const override;              // 0x80B
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  CControlUI* CreateControl(const char* pstrClass) override;
  void Init() override;
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The slider numbers as the fields see them (for tests and the fields).
  PartitionSizeFields SizeFields() const;
  IPartitionManagerItemInterface* GetPartitionItem() const { return m_pPartitionItem; }

 private:
  void Initialise();
  void FillList(CComboUI* list, const std::vector<std::string>& entries, int32_t selected);
  void SetUpPartitionType();
  PartitionKind ChosenKind() const;
  bool PrimaryChosen() const;
  // The item's sector size (0 without an item); the cluster list offers no
  // smaller cluster.
  int32_t SectorBytes() const;
  void PreselectFileSystem();
  void SetUpSlider();
  void ComputeSizeLimits();
  void RefreshSizeTexts();
  void FilterText(CControlUI* sender);
  void ApplyTypedNumber(CControlUI* sender);
  void StoreSizeFields(const PartitionSizeFields& fields);
  // Hands the choices to the record's builder; false after its refusal
  // was shown (the dialog stays open).
  bool WriteResult();
  void ShowRefusal(const ChoiceRefusal& refused);
  void MoveFocus(bool backwards);
  std::vector<CControlUI*> FocusOrder() const;

  OperationRecord& m_record;
  // The owner's paint manager: the dialog's message boxes share its
  // resources.
  CPaintManagerUI* m_pOwnerManager;
  int32_t m_nMode = 0;
  IPartitionManagerItemInterface* m_pPartitionItem = nullptr;
  IPartitionMangerInterface* m_pPartitionManager = nullptr;
  int32_t m_fileSystemType = 0;

  CSliderExUI* m_pSlider = nullptr;
  CEditUI* m_pSizeFront = nullptr;
  CEditUI* m_pSize = nullptr;
  CEditUI* m_pSizeBack = nullptr;
  CEditUI* m_pLabel = nullptr;
  CComboUI* m_pPartitionType = nullptr;
  CComboUI* m_pDriveLetter = nullptr;
  CComboUI* m_pFileSystem = nullptr;
  CComboUI* m_pClusterSize = nullptr;
  CLabelUI* m_pSizeLabel = nullptr;
  CLabelUI* m_pTarget = nullptr;
  CControlUI* m_pOk = nullptr;

  std::string m_sizeLabelFormat;
  // The whole MiB of the gap, and whether some size of it formats with the
  // chosen file system and cluster size (else OK is off and the size label
  // says so in m_noSizeText).
  uint32_t m_gapMegabytes = 0;
  bool m_bSizesWork = true;
  std::string m_noSizeText;
  bool m_bInitialised = false;
  bool m_bSliderInMegabytes = false;
  bool m_bShiftDown = false;
  bool m_bDeleteOnFinal = true;
  std::string m_strSkinFile = "PopUpWnd.xml";
};

}  // namespace zt
