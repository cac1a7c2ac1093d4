// The builders behind the NTFS metadata: update sequence protection, single
// run mapping pairs, $UpCase, the security descriptors and their hashes,
// $AttrDef, the label conversion and the records and index block as built.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/attr_def_table.h"
#include "format/ntfs/attribute_builder.h"
#include "format/ntfs/mft_record_builder.h"
#include "format/ntfs/security_descriptors.h"
#include "format/ntfs/system_records.h"
#include "format/ntfs/upcase_table.h"
#include "format/ntfs/update_sequence.h"
#include "format/ntfs/volume_label.h"

namespace zt::ntfs {
namespace {

// Checks the building blocks of an NTFS format in memory, byte by byte, against known values, with
// no disk involved. The first tests take the builders one at a time: records and their update
// sequence, mapping pairs, the upcase table, security descriptors, attribute definitions and
// labels. The later ones go through Build(), which computes a layout, builds the whole MFT and the
// root index block from it, and strips the update sequences so that fields can be read in place.
// FindAttribute() then walks a record to the attribute under test.
TEST(NtfsUpdateSequence, ProtectsEveryStrideAndRestores) {
  MftRecordBuilder b(1024, {1, 0, 0, 7});
  std::vector<uint8_t> rec(1024);
  ASSERT_TRUE(b.Write(rec.data(), 5));
  EXPECT_EQ(LoadLE16(&rec[510]), 5);
  EXPECT_EQ(LoadLE16(&rec[1022]), 5);
  // One word for the sequence number plus one saved word for each 512-byte stride: 1 + 1024 / 512
  // = 3.
  EXPECT_EQ(LoadLE16(&rec[rec::kUsaCount]), 3);
  ASSERT_TRUE(RemoveUpdateSequence(rec.data(), 1024));
  EXPECT_EQ(LoadLE16(&rec[510]), 0);
  // A torn stride is detected.
  ASSERT_TRUE(ApplyUpdateSequence(rec.data(), 1024, 9));
  // The stride end now holds 8 where the sequence number is 9, as if that sector came from another
  // write.
  rec[1022] ^= 1;
  EXPECT_FALSE(RemoveUpdateSequence(rec.data(), 1024));
}

TEST(NtfsMftRecord, FourKiBRecordsHaveNineWordArray) {
  // The array follows the 0x30-byte header and the first attribute is aligned to 8: 0x30 + 3 * 2 =
  // 0x36 becomes 0x38, and 0x30 + 9 * 2 = 0x42 becomes 0x48.
  EXPECT_EQ(MftRecordBuilder::FirstAttributeOffset(1024), 0x38u);
  EXPECT_EQ(MftRecordBuilder::FirstAttributeOffset(4096), 0x48u);
  MftRecordBuilder b(4096, {1, 0, 0, 27});
  std::vector<uint8_t> rec(4096);
  ASSERT_TRUE(b.Write(rec.data(), 1));
  EXPECT_EQ(LoadLE16(&rec[rec::kUsaCount]), 9);
  EXPECT_EQ(LoadLE16(&rec[rec::kFirstAttribute]), 0x48);
  // With no attributes added, only the end marker follows the header; its 4 bytes are padded to 8.
  EXPECT_EQ(LoadLE32(&rec[rec::kBytesInUse]), 0x48u + 8);
  EXPECT_EQ(LoadLE32(&rec[0x48]), rec::kEndMarker);
}

TEST(NtfsMftRecord, RefusesAttributesThatDoNotFit) {
  MftRecordBuilder b(1024, {});
  // Attributes start at 0x38, so the 1000-byte value alone would end at 1056, past the 1024-byte
  // record.
  b.Add(ResidentAttribute(kData, {}, std::vector<uint8_t>(1000, 1)));
  std::vector<uint8_t> rec(1024);
  EXPECT_FALSE(b.Write(rec.data(), 1));
}

std::vector<uint8_t> Pairs(const Bytes& a) {
  // The result runs to the end of the attribute, so it includes the zero terminator and the
  // padding.
  const uint32_t off = LoadLE16(&a[attr::kMappingPairsOffset]);
  return {a.begin() + off, a.end()};
}

TEST(NtfsSingleRun, MappingPairsOfTheOneGiBVolume) {
  // In a run's first byte the low nibble counts the length bytes and the high nibble the LCN
  // bytes. For $LogFile, 5365760 / 4096 = 1310 = 0x051E takes two bytes and LCN 0x020000 takes
  // three, hence 0x32. An lcn of -1 makes a sparse run with no LCN bytes, while LCN 0 is still
  // written out as a byte.
  struct Case {
    int64_t lcn;
    int64_t size;
    std::vector<uint8_t> pairs;
    uint64_t allocated, initialized;
  } cases[] = {
      {3, 7 * 4096, {0x11, 0x07, 0x03}, 7 * 4096, 7 * 4096},                      // $MFT
      {0, 8192, {0x11, 0x02, 0x00}, 8192, 8192},                                  // $Boot
      {-1, 1073740800, {0x03, 0x00, 0x00, 0x04}, 1073741824, 0},                  // $Bad
      {131072, 5365760, {0x32, 0x1E, 0x05, 0x00, 0x00, 0x02}, 5365760, 5365760},  // $LogFile
  };
  for (const Case& c : cases) {
    Bytes a = NonResidentAttribute(kData);
    // The returned count leaves out the terminator, which is why got[n] must be the zero byte.
    const uint32_t n = SetSingleRun(a, c.lcn, c.size, 4096);
    EXPECT_EQ(n, c.pairs.size());
    std::vector<uint8_t> got = Pairs(a);
    ASSERT_GT(got.size(), c.pairs.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + n), c.pairs) << c.lcn;
    EXPECT_EQ(got[n], 0) << "terminator";
    EXPECT_EQ(a.size() % 8, 0u);
    EXPECT_EQ(LoadLE32(&a[attr::kLength]), a.size());
    // The allocated size is rounded up to whole clusters: the $Bad size of 1073740800 is not a
    // multiple of 4096 and becomes 262144 clusters, or 1073741824 bytes.
    EXPECT_EQ(LoadLE64(&a[attr::kAllocatedSize]), c.allocated);
    EXPECT_EQ(LoadLE64(&a[attr::kDataSize]), static_cast<uint64_t>(c.size));
    EXPECT_EQ(LoadLE64(&a[attr::kInitializedSize]), c.initialized);
    EXPECT_EQ(LoadLE64(&a[attr::kLastVcn]), c.allocated / 4096 - 1);
  }
}

TEST(NtfsSingleRun, SignedByteCounts) {
  EXPECT_EQ(SignedByteCount(0), 1u);
  EXPECT_EQ(SignedByteCount(0x7F), 1u);
  EXPECT_EQ(SignedByteCount(0x80), 2u);  // top bit must stay clear
  EXPECT_EQ(SignedByteCount(262144), 3u);
  EXPECT_EQ(SignedByteCount(int64_t{1} << 40), 6u);
}

TEST(NtfsUpCase, SixHundredThirtySixEntriesDiffer) {
  int differing = 0;
  // The counter is wider than 16 bits because a uint16_t would wrap before reaching 0x10000.
  for (uint32_t c = 0; c < 0x10000; ++c) differing += UpCase(static_cast<uint16_t>(c)) != c;
  EXPECT_EQ(differing, 636);
  const Bytes file = UpCaseFile();
  ASSERT_EQ(file.size(), kUpCaseSize);
  struct Case {
    uint16_t c, upper;
  } cases[] = {{'a', 'A'},       {'z', 'Z'},       {'A', 'A'},       {0x00FF, 0x0178},
               {0x0101, 0x0100}, {0x0102, 0x0102}, {0x01DD, 0x018E}, {0x03C2, 0x03A3},
               {0x1F51, 0x1F59}, {0x1F52, 0x1F52}, {0x24D0, 0x24B6}, {0xFF5A, 0xFF3A},
               {0x00F7, 0x00F7}, {0xFFFF, 0xFFFF}};
  for (const Case& k : cases) {
    EXPECT_EQ(UpCase(k.c), k.upper) << std::hex << k.c;
    // The file is a plain array of little-endian 16-bit units, so the entry of c sits at byte 2 *
    // c.
    EXPECT_EQ(LoadLE16(&file[2 * k.c]), k.upper) << std::hex << k.c;
  }
}

TEST(NtfsSecurity, DescriptorsAndHashes) {
  const Bytes sd256 = SystemFilesDescriptor();
  const Bytes sd257 = VolumeDescriptor();
  const Bytes root = RootDirectoryDescriptor();
  EXPECT_EQ(sd256.size(), 104u);
  EXPECT_EQ(sd257.size(), 104u);
  EXPECT_EQ(root.size(), kRootSecuritySize);
  EXPECT_EQ(SecurityDescriptorHash(sd256), 0xF80312F0u);
  EXPECT_EQ(SecurityDescriptorHash(sd257), 0x00B32451u);
  EXPECT_EQ(LoadLE16(&sd256[2]), 0x8004);

  const Bytes sds = SdsStream();
  ASSERT_EQ(sds.size(), kSdsSize);
  EXPECT_EQ(LoadLE32(&sds[0]), 0xF80312F0u);
  EXPECT_EQ(LoadLE32(&sds[4]), 256u);
  // An entry is a 20-byte header plus the descriptor: 20 + 104 = 0x7C. The next entry starts at
  // the following 16-byte boundary, 0x80.
  EXPECT_EQ(LoadLE32(&sds[16]), 0x7Cu);
  EXPECT_EQ(LoadLE32(&sds[0x84]), 257u);
  EXPECT_EQ(LoadLE64(&sds[0x88]), 0x80u);
  // The stream keeps a second copy of its entries 0x40000 bytes after the first.
  EXPECT_EQ(0, std::memcmp(&sds[0], &sds[0x40000], kSdsSize - 0x40000));
  EXPECT_EQ(0, std::memcmp(&sds[20], sd256.data(), sd256.size()));
}

TEST(NtfsAttrDef, SixteenRowsTheLastEmpty) {
  const Bytes t = AttrDefFile();
  ASSERT_EQ(t.size(), kAttrDefSize);
  EXPECT_EQ(LoadLE16(&t[0]), u'$');
  EXPECT_EQ(LoadLE32(&t[0x80]), kStandardInformation);
  // Rows are 160 bytes with the type at 0x80; row 14 is the last one filled, and row 15 stays zero
  // to end the table.
  EXPECT_EQ(LoadLE32(&t[14 * 160 + 0x80]), kLoggedUtilityStream);
  EXPECT_EQ(LoadLE32(&t[2 * 160 + 0x8C]), 0x42u);
  EXPECT_EQ(LoadLE64(&t[2 * 160 + 0x98]), 578u);
  for (size_t i = 15 * 160; i < t.size(); ++i) ASSERT_EQ(t[i], 0) << i;
}

TEST(NtfsVolumeLabel, ConvertsAndDecomposes) {
  EXPECT_EQ(VolumeLabelToUtf16(""), u"");
  EXPECT_EQ(VolumeLabelToUtf16("DATA"), u"DATA");
  EXPECT_EQ(VolumeLabelToUtf16("\xC3\xA9t\xC3\xA9"), u"e\u0301te\u0301");  // UTF-8 "été"
  // A lone 0xE9 followed by 't' is not valid UTF-8, so the bytes are taken as Latin-1 and give the
  // same result.
  EXPECT_EQ(VolumeLabelToUtf16("\xE9t\xE9"), u"e\u0301te\u0301");          // Latin-1 "été"
  EXPECT_EQ(VolumeLabelToUtf16("\xC3\x86"), u"\u00C6");                    // no decomposition
  // An incomplete sequence at the very end is dropped and does not switch the whole label to
  // Latin-1.
  EXPECT_EQ(VolumeLabelToUtf16("Donn\xC3\xA9\xC3"), u"Donne\u0301");       // cut after 0xC3
  EXPECT_EQ(VolumeLabelToUtf16(std::string(200, 'x').c_str()).size(), kMaxLabelUnits);
}

// Finds the attribute of type in a plain (unprotected) record.
const uint8_t* FindAttribute(const uint8_t* record, uint32_t type, int nth = 0) {
  uint32_t off = LoadLE16(record + rec::kFirstAttribute);
  while (LoadLE32(record + off) != rec::kEndMarker) {
    // nth counts from zero and goes down only on a matching type, because && skips the decrement
    // otherwise.
    if (LoadLE32(record + off) == type && nth-- == 0) return record + off;
    off += LoadLE32(record + off + attr::kLength);
  }
  return nullptr;
}

struct BuiltMft {
  NtfsVolumeLayout layout;
  std::vector<uint8_t> mft;
  Bytes index;
  // The pointer goes into mft and is good only until that vector is reassigned.
  const uint8_t* Record(uint32_t r) { return &mft[r * layout.mftRecordSize]; }
};

// Fills m for one geometry. The layout must be computed first, since it sizes the MFT buffer and
// the builders read it through the pointer in the input.
void Build(BuiltMft& m, int32_t bps, int32_t spc, uint64_t sectors, const char* label) {
  ASSERT_EQ(m.layout.Compute({bps, spc, sectors}), 0);
  m.mft.assign(m.layout.mftSize, 0);
  SystemRecordInput in{&m.layout, 0x01D0000000000000ull, VolumeLabelToUtf16(label)};
  ASSERT_TRUE(BuildSystemRecords(in, m.mft.data()));
  m.index = BuildRootIndexBlock(in);
  ASSERT_EQ(m.index.size(), kIndexBlockSize);
  // Until this is done, the last two bytes of each stride hold the sequence number and not the
  // record's own data.
  for (uint64_t r = 0; r < m.layout.mftRecords; ++r)
    ASSERT_TRUE(RemoveUpdateSequence(&m.mft[r * m.layout.mftRecordSize], m.layout.mftRecordSize));
  ASSERT_TRUE(RemoveUpdateSequence(m.index.data(), kIndexBlockSize));
}

TEST(NtfsSystemRecords, EmptyRecordsAfterTheSystemFiles) {
  for (int32_t spc : {8, 128}) {
    BuiltMft m;
    Build(m, 512, spc, 2097152, "");
    // With 1024-byte records, 7 clusters of 4096 bytes hold 28, and a single 64 KiB cluster holds
    // 64.
    EXPECT_EQ(m.layout.mftRecords, spc == 8 ? 28u : 64u);
    for (uint32_t r = kSystemRecordCount; r < m.layout.mftRecords; ++r) {
      const uint8_t* rec = m.Record(r);
      EXPECT_EQ(LoadLE16(rec + rec::kSequence), 1);
      // The in-use flag is clear, yet the record still has a valid header and end marker.
      EXPECT_EQ(LoadLE16(rec + rec::kFlags), 0);
      EXPECT_EQ(LoadLE32(rec + rec::kRecordNumber), r);
      EXPECT_EQ(LoadLE32(rec + rec::kBytesInUse), 0x38u + 8);
    }
  }
}

TEST(NtfsSystemRecords, VolumeNameHoldsLabelAndTerminator) {
  struct Case {
    const char* label;
    // Bytes of UTF-16 with the terminator: (11 + 1) * 2 = 24, and 2 for an empty label.
    uint32_t valueLength;
  } cases[] = {{"", 2}, {"ELEVENCHARS", 24}};
  for (const Case& c : cases) {
    BuiltMft m;
    Build(m, 512, 8, 2097152, c.label);
    const uint8_t* a = FindAttribute(m.Record(kRecVolume), kVolumeName);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadLE32(a + attr::kValueLength), c.valueLength);
  }
}

TEST(NtfsSystemRecords, ClustersPerIndexBlockInEveryIndexRoot) {
  struct Case {
    int32_t spc;
    // The index block is 4096 bytes. Clusters no larger than that are counted directly: 1 of 4096
    // bytes, or 8 of 512. With larger clusters the field counts 512-byte units, which gives 8
    // again.
    uint8_t perBlock;
  } cases[] = {{8, 1}, {16, 8}, {128, 8}, {1, 8}};
  for (const Case& c : cases) {
    BuiltMft m;
    Build(m, 512, c.spc, 2097152, "");
    for (uint32_t r : {kRecRoot, kRecSecure, kRecExtend, kRecQuota, kRecObjId, kRecReparse}) {
      // A record may carry several index roots, so the search goes on until none is left.
      for (int nth = 0;; ++nth) {
        const uint8_t* a = FindAttribute(m.Record(r), kIndexRoot, nth);
        if (a == nullptr) break;
        const uint8_t* v = a + LoadLE16(a + attr::kValueOffset);
        EXPECT_EQ(v[ir::kClustersPerBlock], c.perBlock) << "record " << r << " spc " << c.spc;
      }
    }
  }
}

TEST(NtfsSystemRecords, MftDataRunAndRootIndexBlock) {
  BuiltMft m;
  Build(m, 512, 8, 2097152, "");
  const uint8_t* data = FindAttribute(m.Record(kRecMft), kData);
  ASSERT_NE(data, nullptr);
  const uint8_t* pairs = data + LoadLE16(data + attr::kMappingPairsOffset);
  EXPECT_EQ(pairs[0], 0x11);
  EXPECT_EQ(pairs[1], 0x07);
  EXPECT_EQ(pairs[2], 0x03);
  // Root index block: twelve entries, the end entry, total 0x4D0.
  const uint8_t* h = &m.index[ib::kIndexHeader];
  EXPECT_EQ(std::memcmp(m.index.data(), "INDX", 4), 0);
  EXPECT_EQ(LoadLE32(h + ih::kEntriesOffset), 0x28u);
  EXPECT_EQ(LoadLE32(h + ih::kIndexLength), 0x4D0u);
  // Sizes and offsets in the index header count from the header itself, at 0x18 in the block:
  // 0x1000 - 0x18 = 0xFE8.
  EXPECT_EQ(LoadLE32(h + ih::kAllocatedSize), 0xFE8u);
  uint32_t off = ib::kIndexHeader + LoadLE32(h + ih::kEntriesOffset);
  int entries = 0;
  // The end entry carries the flag and stops the walk uncounted, leaving off on it for the length
  // check below.
  while (!(LoadLE16(&m.index[off + ie::kFlags]) & ie::kFlagLast)) {
    ++entries;
    off += LoadLE16(&m.index[off + ie::kLength]);
  }
  EXPECT_EQ(entries, 12);
  EXPECT_EQ(LoadLE16(&m.index[off + ie::kLength]), ie::kEndEntrySize);
}

}  // namespace
}  // namespace zt::ntfs
