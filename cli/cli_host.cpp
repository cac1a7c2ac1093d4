#include "cli/cli_host.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "app/operation_apply.h"
#include "base/diagnostics.h"
#include "base/printable_text.h"
#include "partition/disk_manager.h"

namespace zt {

void PrintMessage(const std::string& caption, const std::string& text) {
  // Paths, labels and option values in a message may hold control
  // characters; they are shown escaped, and only the message's own line
  // breaks stay.
  fprintf(stderr, "%s: %s\n", caption.empty() ? kDefaultErrorCaption : caption.c_str(),
          PrintableMessage(text).c_str());
}

void CliHost::ShowError(const std::string& caption, const std::string& text) {
  m_showedError = true;
  PrintMessage(caption, text);
}

void CliHost::ReloadDisks() {
  DiskManager::Instance().Refresh();
  m_selected = nullptr;  // it pointed into the old model
}

FormatProgress CliHost::FormatProgressCallback() {
  if (!isatty(STDERR_FILENO)) return {};
  // The formatter may call from its own thread; one line, rewritten in place.
  auto lock = std::make_shared<std::mutex>();
  auto lastPercent = std::make_shared<int>(-1);
  return [lock, lastPercent](uint64_t done, uint64_t total) {
    std::lock_guard<std::mutex> guard(*lock);
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent == *lastPercent) return;
    *lastPercent = percent;
    fprintf(stderr, "\rFormatting: %3d%%%s", percent, percent >= 100 ? "\n" : "");
    fflush(stderr);
  };
}

FormatPhaseReport CliHost::FormatPhaseCallback() {
  if (!DiagnosticsEnabled()) return {};
  return [](FormatPhase phase) { Diag("format: %s", FormatPhaseName(phase)); };
}

void CliHost::WritingPartitionTable() { Diag("create: writing the partition table"); }

int32_t CliHost::RunOperationDialog(int32_t mode, const char*, int32_t, int32_t) {
  return m_fill(mode, m_record);
}

int ExitCodeOf(int32_t requestResult, bool showedError) {
  if (requestResult == kRequestCancelled) return 2;
  if (requestResult != 0 || showedError) return 1;
  return 0;
}

}  // namespace zt
