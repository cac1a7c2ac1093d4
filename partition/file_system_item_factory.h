// Makes the file system item of a partition, with its partition storage.
#pragma once

#include <cstdint>

namespace zt {

class IDiskManagerItemInterface;
class IFileSystemItemInterface;

class FileSystemItemFactory {
 public:
  static FileSystemItemFactory& Instance();
  // type 1 CUnformatFileSystem, 3 CFat16FileSystem, 4 CFat32FileSystem,
  // 5 CNtfsFileSystem, anything else COtherFileSystem. The caller owns it.
  IFileSystemItemInterface* CreateFileSystemItem(int32_t fileSystemType, uint64_t startSector,
                                                 uint64_t endSector,
                                                 IDiskManagerItemInterface* diskItem);
};

}  // namespace zt
