/*
 * Builds the initial MFT contents and the root directory's index block in memory from a finished
 * volume layout. The two public functions check the layout pointer and hand over to a RecordSet,
 * which makes a header for each record, adds its attributes by record number and has
 * MftRecordBuilder write the result. File names and sizes come from two tables, RootFiles and
 * ExtendFiles, and serve both the $FILE_NAME attributes and the directory entries, so the two
 * match. Cluster positions are taken from the layout as they are; the data at those clusters is
 * not written here.
 */
#include "format/ntfs/system_records.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/attribute_values.h"
#include "format/ntfs/index_builder.h"
#include "format/ntfs/mft_record_builder.h"
#include "format/ntfs/security_descriptors.h"

namespace zt::ntfs {
namespace {

constexpr uint16_t kTemplateUpdateSequence = 2;
constexpr uint16_t kEmptyRecordUpdateSequence = 1;
constexpr uint16_t kIndexBlockUpdateSequence = 3;

constexpr uint32_t kSystemFileAttrs = kFileAttrHidden | kFileAttrSystem;          // 0x06
constexpr uint32_t kDirectoryAttrs = kFileAttrDirectoryIndex | kSystemFileAttrs;  // 0x10000006
constexpr uint32_t kViewIndexAttrs = kFileAttrViewIndex | kSystemFileAttrs;       // 0x20000006
constexpr uint32_t kExtendFileAttrs = kViewIndexAttrs | kFileAttrArchive;         // 0x20000026
constexpr uint16_t kFlagsFile = rec::kFlagInUse;
constexpr uint16_t kFlagsDirectory = rec::kFlagInUse | rec::kFlagDirectory;
constexpr uint16_t kFlagsView = rec::kFlagInUse | rec::kFlagViewIndex;
constexpr uint16_t kFlagsExtendView = rec::kFlagInUse | rec::kFlagExtension | rec::kFlagViewIndex;

constexpr uint8_t kVersionMajor = 3, kVersionMinor = 1;
constexpr uint32_t kQuotaVersion = 2;
constexpr uint32_t kQuotaFlagDefaultLimits = 1;
constexpr uint32_t kQuotaOwnerDefaults = 1;
constexpr uint32_t kQuotaOwnerAdministrators = 256;

// The record number is also passed as the sequence number, because SystemRecordSequence returns
// the number itself for these two records. If that rule changes, these references have to follow.
const uint64_t kRootReference = FileReference(kRecRoot, kRecRoot);
const uint64_t kExtendReference = FileReference(kRecExtend, kRecExtend);

// One named system file: where its $FILE_NAME and its root directory entry
// agree.
struct SystemFile {
  uint32_t record;
  // Views a string literal, so copies of the struct stay valid.
  std::u16string_view name;
  uint32_t fileAttributes;
  uint64_t allocatedSize;
  uint64_t realSize;
};

// The files of the root directory in collation order.
std::vector<SystemFile> RootFiles(const NtfsVolumeLayout& l) {
  // The index builders do not sort, so a new file has to be inserted at its place in the order.
  // The dot comes last because its character code is above that of the dollar sign, and $MFT
  // precedes $MFTMirr as the shorter of two names with the same start. Allocated sizes are rounded
  // up to clusters; entries without an unnamed data run have zero for both sizes.
  const uint64_t c = l.clusterSize;
  return {
      {kRecAttrDef, u"$AttrDef", kSystemFileAttrs, RoundUp(kAttrDefSize, c), kAttrDefSize},
      {kRecBadClus, u"$BadClus", kSystemFileAttrs, 0, 0},
      {kRecBitmap, u"$Bitmap", kSystemFileAttrs, RoundUp(l.volumeBitmapSize, c),
       l.volumeBitmapSize},
      {kRecBoot, u"$Boot", kSystemFileAttrs, RoundUp(l.bootSize, c), l.bootSize},
      {kRecExtend, u"$Extend", kDirectoryAttrs, 0, 0},
      {kRecLogFile, u"$LogFile", kSystemFileAttrs, RoundUp(l.logSize, c), l.logSize},
      {kRecMft, u"$MFT", kSystemFileAttrs, RoundUp(l.mftSize, c), l.mftSize},
      {kRecMftMirr, u"$MFTMirr", kSystemFileAttrs, RoundUp(l.mftMirrorSize, c),
       RoundUp(l.mftMirrorSize, c)},
      {kRecSecure, u"$Secure", kViewIndexAttrs, 0, 0},
      {kRecUpCase, u"$UpCase", kSystemFileAttrs, RoundUp(kUpCaseSize, c), kUpCaseSize},
      {kRecVolume, u"$Volume", kSystemFileAttrs, 0, 0},
      {kRecRoot, u".", kDirectoryAttrs, 0, 0},
  };
}

// The files of $Extend in collation order.
std::vector<SystemFile> ExtendFiles() {
  // Used both for the index of $Extend and for the names in the files' own records, so the order
  // matters here as well.
  return {{kRecObjId, u"$ObjId", kExtendFileAttrs, 0, 0},
          {kRecQuota, u"$Quota", kExtendFileAttrs, 0, 0},
          {kRecReparse, u"$Reparse", kExtendFileAttrs, 0, 0}};
}

// Holds what the records of one volume have in common: format time, label, layout and the table of
// root files. The small methods at the top each return one finished attribute or key, and the Add
// methods combine them into records.
class RecordSet {
 public:
  // Keeps references only, so the input and its layout have to outlive the set. The layout pointer
  // is dereferenced without a test; the public functions make that test first.
  explicit RecordSet(const SystemRecordInput& in) : m_in(in), m_layout(*in.layout) {}

  // The short form has no security id. The in-use records that take it therefore bring a
  // $SECURITY_DESCRIPTOR attribute of their own.
  Bytes Si(uint32_t fileAttributes) const {
    return ResidentAttribute(kStandardInformation, {},
                             StandardInformationValue({m_in.formatTime, fileAttributes, false, 0}));
  }
  // The long form refers to a descriptor in $Secure by id, so these records hold no descriptor
  // themselves. The id has to be one that SecurityEntries lists.
  Bytes SiLong(uint32_t fileAttributes, uint32_t securityId) const {
    return ResidentAttribute(
        kStandardInformation, {},
        StandardInformationValue({m_in.formatTime, fileAttributes, true, securityId}));
  }
  // Supplies both the $FILE_NAME value and the key of the directory entry. Building the two by one
  // method keeps sizes, times and parent the same in both.
  Bytes FileNameKey(const SystemFile& f, uint64_t parent) const {
    return FileNameValue(
        {parent, m_in.formatTime, f.allocatedSize, f.realSize, f.fileAttributes, f.name});
  }
  Bytes Fn(const SystemFile& f, uint64_t parent = kRootReference) const {
    return ResidentAttribute(kFileName, {}, FileNameKey(f, parent), true);
  }
  // An lcn of -1 stands for a sparse run, which takes up no clusters; $Bad uses it.
  Bytes Run(uint32_t type, std::u16string_view name, int64_t lcn, uint64_t size) const {
    Bytes a = NonResidentAttribute(type, name);
    SetSingleRun(a, lcn, static_cast<int64_t>(size), m_layout.clusterSize);
    return a;
  }
  static Bytes Sd(const Bytes& descriptor) {
    return ResidentAttribute(kSecurityDescriptor, {}, descriptor);
  }
  static Bytes EmptyData() { return ResidentAttribute(kData, {}, {}); }
  // With 4096-byte index blocks, 512-byte clusters give 8 clusters per block and 4096-byte
  // clusters give 1. With 64 KiB clusters the layout's byte is -12, so the count becomes 4096 /
  // 512 = 8 units. The entries have to be in collation order and include the end entry.
  Bytes IndexRoot(std::u16string_view name, uint32_t indexedType, uint32_t collation,
                  std::vector<Bytes> entries, uint8_t flags = 0) const {
    // Index blocks smaller than a cluster are counted in 512-byte units.
    const uint8_t perBlock = m_layout.clustersPerIndexRecord >= 1
                                 ? static_cast<uint8_t>(m_layout.clustersPerIndexRecord)
                                 : static_cast<uint8_t>(m_layout.indexRecordSize / kFixupStride);
    const Bytes value = IndexRootValue(
        {indexedType, collation, m_layout.indexRecordSize, perBlock, flags}, entries);
    return ResidentAttribute(kIndexRoot, name, value);
  }

  // Returns a reference into m_rootFiles, valid as long as the set. A record that the table lacks
  // is a programming error and raises an exception instead of a false result.
  const SystemFile& Named(uint32_t record) const {
    for (const SystemFile& f : m_rootFiles)
      if (f.record == record) return f;
    throw std::logic_error("record has no root directory entry");
  }

  // mft has to hold mftRecords * mftRecordSize bytes, which is the layout's mftSize. The first
  // record that does not fit stops the loop, and the records before it stay written.
  bool Build(uint8_t* mft) const {
    for (uint32_t r = 0; r < kSystemRecordCount; ++r) {
      MftRecordBuilder b(m_layout.mftRecordSize, Header(r));
      AddAttributes(r, b);
      if (!b.Write(mft + uint64_t{r} * m_layout.mftRecordSize, kTemplateUpdateSequence))
        return false;
    }
    // Fills the slack up to the end of the MFT's last cluster with records that have a valid
    // header but no attributes and no in-use flag.
    for (uint64_t r = kSystemRecordCount; r < m_layout.mftRecords; ++r) {
      MftRecordBuilder b(m_layout.mftRecordSize, {1, 0, 0, static_cast<uint32_t>(r)});
      if (!b.Write(mft + r * m_layout.mftRecordSize, kEmptyRecordUpdateSequence)) return false;
    }
    return true;
  }

  // Lists the whole table, including the entry of the root directory for itself. The result is
  // empty when the entries do not fit into one block.
  Bytes RootIndexBlock() const {
    std::vector<Bytes> entries;
    for (const SystemFile& f : m_rootFiles)
      entries.push_back(FileNameIndexEntry(FileReference(f.record, SystemRecordSequence(f.record)),
                                           FileNameKey(f, kRootReference)));
    entries.push_back(EndIndexEntry());
    // VCN 0 is the block that the end entry in AddRoot points to.
    return IndexBlock(kIndexBlockSize, 0, entries, kIndexBlockUpdateSequence);
  }

 private:
  // The tests run from low to high record numbers and each one relies on those before it. The link
  // count is 1 for records with a name and 0 for the reserved ones.
  static RecordHeaderFields Header(uint32_t r) {
    const uint16_t seq = SystemRecordSequence(r);
    if (r <= kRecExtend) {
      uint16_t flags = kFlagsFile;
      if (r == kRecRoot || r == kRecExtend) flags = kFlagsDirectory;
      if (r == kRecSecure) flags = kFlagsView;
      return {seq, 1, flags, r};
    }
    if (r <= kLastReservedInUseRecord) return {seq, 0, kFlagsFile, r};
    // A reserved record that is not in use keeps its sequence number, but its record number field
    // is left at 0.
    if (r < kRecQuota) return {seq, 0, 0, 0};  // reserved, not in use
    return {seq, 1, kFlagsExtendView, r};
  }

  // The attributes of record r, in the order the record holds them.
  void AddAttributes(uint32_t r, MftRecordBuilder& b) const {
    switch (r) {
      case kRecMft:
        AddDataFile(r, b, m_layout.mftLcn, m_layout.mftSize);
        // The MFT's own bitmap lies in clusters of its own, just before the MFT, and its size
        // covers the slack records too.
        b.Add(
            Run(kBitmap, {}, static_cast<int64_t>(m_layout.mftBitmapLcn), m_layout.mftBitmapSize));
        break;
      case kRecMftMirr:
        AddDataFile(r, b, m_layout.mftMirrorLcn, m_layout.mftMirrorSize);
        break;
      case kRecLogFile:
        AddDataFile(r, b, m_layout.logLcn, m_layout.logSize);
        break;
      case kRecVolume:
        AddVolume(b);
        break;
      case kRecAttrDef:
        AddDescribedDataFile(r, b, m_layout.attrDefLcn, kAttrDefSize);
        break;
      case kRecRoot:
        AddRoot(b);
        break;
      case kRecBitmap:
        AddDataFile(r, b, m_layout.volumeBitmapLcn, m_layout.volumeBitmapSize);
        break;
      case kRecBoot:
        // Cluster 0 is fixed for $Boot, as the volume starts with the boot sector.
        AddDescribedDataFile(r, b, 0, m_layout.bootSize);
        break;
      case kRecBadClus:
        AddBadClus(b);
        break;
      case kRecSecure:
        AddSecure(b);
        break;
      case kRecUpCase:
        AddDataFile(r, b, m_layout.upcaseLcn, kUpCaseSize);
        break;
      case kRecExtend:
        AddExtend(b);
        break;
      case kRecQuota:
        AddExtendFileHeader(r, b);
        b.Add(IndexRoot(u"$O", 0, kCollationSid, {OwnerEntry(), EndIndexEntry()}));
        // Sorted by owner id as a number: 1, then 256.
        b.Add(IndexRoot(u"$Q", 0, kCollationUlong,
                        {QuotaEntry(kQuotaOwnerDefaults, false),
                         QuotaEntry(kQuotaOwnerAdministrators, true), EndIndexEntry()}));
        break;
      case kRecObjId:
        AddExtendFileHeader(r, b);
        // An index without entries still needs the end entry.
        b.Add(IndexRoot(u"$O", 0, kCollationUlongs, {EndIndexEntry()}));
        break;
      case kRecReparse:
        AddExtendFileHeader(r, b);
        b.Add(IndexRoot(u"$R", 0, kCollationUlongs, {EndIndexEntry()}));
        break;
      default:
        AddUnnamed(r, b);
        break;
    }
  }

  // A system file whose data lies in clusters: long standard information,
  // its name, and one run of size bytes at lcn.
  void AddDataFile(uint32_t r, MftRecordBuilder& b, uint64_t lcn, uint64_t size) const {
    b.Add(SiLong(kSystemFileAttrs, kSecurityIdSystemFiles));
    b.Add(Fn(Named(r)));
    b.Add(Run(kData, {}, static_cast<int64_t>(lcn), size));
  }

  // The same with the short standard information and the system files'
  // security descriptor of its own ($AttrDef, $Boot).
  void AddDescribedDataFile(uint32_t r, MftRecordBuilder& b, uint64_t lcn, uint64_t size) const {
    b.Add(Si(kSystemFileAttrs));
    b.Add(Fn(Named(r)));
    b.Add(Sd(SystemFilesDescriptor()));
    b.Add(Run(kData, {}, static_cast<int64_t>(lcn), size));
  }

  // $Volume: the volume's descriptor, name (with a terminating zero
  // character), version and an empty data stream.
  void AddVolume(MftRecordBuilder& b) const {
    b.Add(Si(kSystemFileAttrs));
    b.Add(Fn(Named(kRecVolume)));
    b.Add(Sd(VolumeDescriptor()));
    // Two bytes for each character and two for the terminator: a label of 4 characters takes 10
    // bytes. The buffer starts out zeroed, so the loop need not write the terminator.
    Bytes name(2 * m_in.label.size() + 2, 0);
    for (size_t i = 0; i < m_in.label.size(); ++i) StoreLE16(&name[2 * i], m_in.label[i]);
    b.Add(ResidentAttribute(kVolumeName, {}, name));
    b.Add(ResidentAttribute(kVolumeInformation, {},
                            VolumeInformationValue(kVersionMajor, kVersionMinor)));
    b.Add(EmptyData());
  }

  // The root directory: its security descriptor in clusters, an empty
  // $I30 root that points at the one index block, and that block's bitmap.
  void AddRoot(MftRecordBuilder& b) const {
    b.Add(Si(kSystemFileAttrs | kFileAttrArchive));
    b.Add(Fn(Named(kRecRoot)));
    // Just the run that locates the descriptor is recorded here; the small in-record form used by
    // the other directories' neighbours is not added as well.
    b.Add(Run(kSecurityDescriptor, {}, static_cast<int64_t>(m_layout.rootSecurityLcn),
              kRootSecuritySize));
    std::vector<Bytes> entries;
    // The end entry carries VCN 0 as its subnode, so a lookup goes straight on to the block from
    // RootIndexBlock. The large index flag goes with the $INDEX_ALLOCATION attribute added next.
    entries.push_back(EndIndexEntry(0));
    b.Add(IndexRoot(u"$I30", kFileName, kCollationFileName, entries, ih::kFlagLargeIndex));
    b.Add(Run(kIndexAllocation, u"$I30", static_cast<int64_t>(m_layout.rootIndexLcn),
              kIndexBlockSize));
    // One bit for each index block: bit 0 is the block at VCN 0, the only one there is. The bitmap
    // is padded to 8 bytes.
    const uint8_t blocksInUse[8] = {0x01};
    b.Add(ResidentAttribute(kBitmap, u"$I30", blocksInUse));
  }

  // $BadClus: an empty data stream and $Bad, a sparse run over the whole
  // volume (no bad clusters).
  void AddBadClus(MftRecordBuilder& b) const {
    const uint64_t sectorsBytes = m_layout.totalSectors * m_layout.bytesPerSector;
    b.Add(SiLong(kSystemFileAttrs, kSecurityIdSystemFiles));
    b.Add(Fn(Named(kRecBadClus)));
    b.Add(EmptyData());
    // A named stream follows the unnamed one of the same type, so this line has to stay after
    // EmptyData.
    b.Add(Run(kData, u"$Bad", -1, sectorsBytes));
  }

  // $Secure: the $SDS stream in clusters and its two view indexes, $SDH
  // sorted by hash, then id, and $SII by id.
  void AddSecure(MftRecordBuilder& b) const {
    b.Add(SiLong(kViewIndexAttrs, kSecurityIdVolume));
    b.Add(Fn(Named(kRecSecure)));
    b.Add(Run(kData, u"$SDS", static_cast<int64_t>(m_layout.securityLcn), kSdsSize));
    // Both indexes come from one list, so hash, id and offset agree between them.
    const std::vector<SecurityEntry> sec = SecurityEntries();
    b.Add(IndexRoot(u"$SDH", 0, kCollationSecurityHash, SecurityHashEntries(sec)));
    b.Add(IndexRoot(u"$SII", 0, kCollationUlong, SecurityIdEntries(sec)));
  }

  // Takes the list by value, because the sort must not disturb the id order that SecurityIdEntries
  // relies on.
  static std::vector<Bytes> SecurityHashEntries(std::vector<SecurityEntry> byHash) {
    std::sort(byHash.begin(), byHash.end(), [](const SecurityEntry& a, const SecurityEntry& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.id < b.id;
    });
    std::vector<Bytes> sdh;
    for (const SecurityEntry& e : byHash) {
      // The key is the hash followed by the id, 8 bytes in all; the id tells apart descriptors
      // whose hashes are equal.
      uint8_t key[8];
      StoreLE32(key, e.hash);
      StoreLE32(key + 4, e.id);
      sdh.push_back(ViewIndexEntry(key, SecurityIndexData(e)));
    }
    sdh.push_back(EndIndexEntry());
    return sdh;
  }

  // Does not sort: SecurityEntries already returns the entries by ascending id, which is the order
  // this index needs.
  static std::vector<Bytes> SecurityIdEntries(const std::vector<SecurityEntry>& sec) {
    std::vector<Bytes> sii;
    for (const SecurityEntry& e : sec) {
      uint8_t key[4];
      StoreLE32(key, e.id);
      sii.push_back(ViewIndexEntry(key, SecurityIndexData(e)));
    }
    sii.push_back(EndIndexEntry());
    return sii;
  }

  // $Extend: a directory whose $I30 root lists $ObjId, $Quota and $Reparse.
  void AddExtend(MftRecordBuilder& b) const {
    b.Add(SiLong(kSystemFileAttrs, kSecurityIdVolume));
    b.Add(Fn(Named(kRecExtend)));
    // Three entries are few enough to stay in the record, so there is no subnode, no index block
    // and no large index flag, unlike in the root directory.
    std::vector<Bytes> entries;
    for (const SystemFile& f : ExtendFiles())
      entries.push_back(FileNameIndexEntry(FileReference(f.record, SystemRecordSequence(f.record)),
                                           FileNameKey(f, kExtendReference)));
    entries.push_back(EndIndexEntry());
    b.Add(IndexRoot(u"$I30", kFileName, kCollationFileName, entries));
  }

  // What every file of $Extend starts with: its standard information and
  // its name under $Extend.
  void AddExtendFileHeader(uint32_t r, MftRecordBuilder& b) const {
    b.Add(SiLong(kExtendFileAttrs, kSecurityIdVolume));
    // The parent has to be given here, as Fn takes the root directory by default.
    b.Add(Fn(Extend(r), kExtendReference));
  }

  // The records without a name: those up to kLastReservedInUseRecord are in
  // use and carry a descriptor and an empty data stream, the later ones only
  // their standard information.
  void AddUnnamed(uint32_t r, MftRecordBuilder& b) const {
    b.Add(Si(kSystemFileAttrs));
    if (r <= kLastReservedInUseRecord) {
      b.Add(Sd(VolumeDescriptor()));
      b.Add(EmptyData());
    }
  }

  // Returns a copy, because the table it searches is a temporary, unlike the member that Named
  // looks in. As there, an unknown record raises an exception.
  static SystemFile Extend(uint32_t record) {
    for (const SystemFile& f : ExtendFiles())
      if (f.record == record) return f;
    throw std::logic_error("record has no $Extend entry");
  }

  // $O of $Quota: the administrators' SID owns quota id 256.
  static Bytes OwnerEntry() {
    uint8_t owner[4];
    StoreLE32(owner, kQuotaOwnerAdministrators);
    return ViewIndexEntry(SidBytes(kSidAdministrators), owner);
  }

  // $Q of $Quota: a quota control entry, then the owner's SID where there
  // is one.
  Bytes QuotaEntry(uint32_t ownerId, bool withSid) const {
    Bytes data(quota::kSize, 0);
    StoreLE32(&data[quota::kVersion], kQuotaVersion);
    StoreLE32(&data[quota::kFlags], kQuotaFlagDefaultLimits);
    StoreLE64(&data[quota::kCharged], 0);
    StoreLE64(&data[quota::kChangeTime], m_in.formatTime);
    StoreLE64(&data[quota::kThreshold], ~uint64_t{0});  // no limits
    StoreLE64(&data[quota::kLimit], ~uint64_t{0});
    StoreLE64(&data[quota::kExceededTime], 0);
    if (withSid) {
      const Bytes sid = SidBytes(kSidAdministrators);
      data.insert(data.end(), sid.begin(), sid.end());
    }
    uint8_t key[4];
    StoreLE32(key, ownerId);
    return ViewIndexEntry(key, data);
  }

  const SystemRecordInput& m_in;
  const NtfsVolumeLayout& m_layout;
  // Initialised from m_layout, so it has to stay declared after it: members are set up in the
  // order of their declaration.
  std::vector<SystemFile> m_rootFiles = RootFiles(m_layout);
};

}  // namespace

// $MFT is record 0 and gets 1, since NTFS treats a sequence number of 0 as unset. The root
// directory, record 5, gets 5, and the files from kRecQuota on get 1. Headers and directory
// entries both call this; a reference with another number would count as stale.
uint16_t SystemRecordSequence(uint32_t r) {
  if (r == kRecMft || r == kRecMftMirr || r >= kRecQuota) return 1;
  return static_cast<uint16_t>(r);
}

// False means a missing layout or a record whose attributes do not fit; in the latter case mft may
// be partly filled.
bool BuildSystemRecords(const SystemRecordInput& in, uint8_t* mft) {
  if (in.layout == nullptr) return false;
  return RecordSet(in).Build(mft);
}

// An empty result stands for a missing layout as well as for entries that do not fit, so the
// caller has to test for it before using the block.
Bytes BuildRootIndexBlock(const SystemRecordInput& in) {
  if (in.layout == nullptr) return {};
  return RecordSet(in).RootIndexBlock();
}

}  // namespace zt::ntfs
