// Makes the partition manager of a disk manager item and loads it.
#pragma once

namespace zt {

class IDiskManagerItemInterface;
class IPartitionMangerInterface;

class PartitionManagerFactory {
 public:
  static PartitionManagerFactory& Instance();
  // A loaded CMBRPartitionManager for disk types 0 and 2, else null. The
  // caller owns the result.
  IPartitionMangerInterface* Create(IDiskManagerItemInterface* diskItem);
};

}  // namespace zt
