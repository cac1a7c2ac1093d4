// Runs the built diskformatter-cli (found through ZT_BINARY_DIR) on image
// files of a private temporary directory, with its settings, lock and
// drive-letter slots kept in that directory, and reads its JSON listing
// through python3's json module into plain rows.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/private_runtime.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::testing {

struct CliResult {
  int rc = -1;
  std::string out;
  std::string err;
};

inline std::string CliPath() {
  const char* bin = getenv("ZT_BINARY_DIR");
  return std::string(bin ? bin : ZT_BINARY_DIR) + "/cli/diskformatter-cli";
}

// One private world per test: the environment points the program's
// settings, instance lock and letter slots into dir.
class CliWorld {
 public:
  // A sparse image of mib MiB, partitioned by an sfdisk script unless empty.
  std::string Image(const std::string& name, uint64_t mib, const std::string& sfdisk = "") {
    std::string path = dir.File(name);
    test::MakeSparseFile(path, mib << 20);
    if (!sfdisk.empty()) test::SfdiskWrite(path, sfdisk);
    return path;
  }

  // Runs the program with --disk for every drive, then args.
  CliResult Run(const std::vector<std::string>& drives, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {CliPath()};
    for (const std::string& d : drives) {
      argv.push_back("--disk");
      argv.push_back(d);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    CliResult r;
    r.rc = test::RunTool(argv, "", &r.out, &r.err);
    return r;
  }

  test::TempDir dir;

 private:
  test::PrivateRuntime m_runtime{dir.path()};
  test::ScopedEnv m_letterRoot{"DISKFORMATTER_LETTER_ROOT", dir.File("letters").c_str()};
  test::ScopedEnv m_disks{"DISKFORMATTER_DISKS", nullptr};
  test::ScopedEnv m_bootIni{"DISKFORMATTER_BOOT_INI", nullptr};
};

// One item of `list --json`.
struct ListedItem {
  int disk = 0;  // the disk's number as list shows it, from 1
  int index = 0;
  bool free = false;
  uint64_t start = 0;
  uint64_t sectors = 0;
  uint64_t hidden = 0;
  bool primary = false;
  std::string letter;
  std::string fileSystem;
  int partitionNumber = 0;
  int typeByte = 0;
  std::string label;
};

// Parses `list --json` with python3; the label comes last on its line,
// written with Python's repr-free escaping of tabs and newlines.
inline std::vector<ListedItem> ParseListJson(const std::string& json, bool* ok) {
  static const char* kScript =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "for disk in d['disks']:\n"
      "  for i in disk['items']:\n"
      "    lab=i['label'].encode('unicode_escape').decode('ascii')\n"
      "    print(disk['number'],i['index'],int(i['free']),i['start'],i['sectors'],i['hidden'],\n"
      "          int(i['primary']),i['letter'],i['file_system'].strip() or '-',\n"
      "          i['partition_number'],i['type_byte'],lab,sep='\\t')\n";
  std::string out, err;
  *ok = test::RunTool({"python3", "-c", kScript}, json, &out, &err) == 0;
  std::vector<ListedItem> items;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string s;
    while (std::getline(fields, s, '\t')) f.push_back(s);
    if (f.size() < 11) continue;
    ListedItem it;
    it.disk = std::stoi(f[0]);
    it.index = std::stoi(f[1]);
    it.free = f[2] == "1";
    it.start = std::stoull(f[3]);
    it.sectors = std::stoull(f[4]);
    it.hidden = std::stoull(f[5]);
    it.primary = f[6] == "1";
    it.letter = f[7];
    it.fileSystem = f[8];
    it.partitionNumber = std::stoi(f[9]);
    it.typeByte = std::stoi(f[10]);
    it.label = f.size() > 11 ? f[11] : "";
    items.push_back(it);
  }
  return items;
}

}  // namespace zt::testing
