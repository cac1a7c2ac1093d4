// The command line standing in for the main window: messages go to stderr
// as "Caption: text", a reload rescans the disks, progress of a long format
// is shown on stderr when it is a terminal, and the "dialog" is the
// subcommand's options, checked against the limits the dialog enforces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/operation_request.h"

namespace zt {

class CliHost : public IOperationRequestHost {
 public:
  // fillRecord plays the confirmed dialog: it fills the record and returns
  // 1, or prints a usage error and returns 2.
  using DialogFill = std::function<int32_t(int32_t mode, OperationRecord& record)>;

  CliHost(IPartitionManagerItemInterface* selected, DialogFill fill)
      : m_selected(selected), m_fill(std::move(fill)) {}

  void ShowError(const std::string& caption, const std::string& text) override;
  void ReloadDisks() override;
  FormatProgress FormatProgressCallback() override;
  // The phases and the table write appear as diagnostic lines (--verbose).
  FormatPhaseReport FormatPhaseCallback() override;
  void WritingPartitionTable() override;
  IPartitionManagerItemInterface* SelectedItem() override { return m_selected; }
  int32_t RunOperationDialog(int32_t mode, const char* skinFile, int32_t width,
                             int32_t height) override;
  OperationRecord& Record() override { return m_record; }

  // Whether any error message was shown.
  bool ShowedError() const { return m_showedError; }

 private:
  IPartitionManagerItemInterface* m_selected;
  DialogFill m_fill;
  OperationRecord m_record;
  bool m_showedError = false;
};

// "Caption: text" on stderr; the default caption when caption is empty.
void PrintMessage(const std::string& caption, const std::string& text);

// The exit code of an operation request's result: 0 done, 2 cancelled by a
// usage error of the "dialog", 1 for every failure.
int ExitCodeOf(int32_t requestResult, bool showedError);

}  // namespace zt
