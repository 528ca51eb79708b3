// Compact unwind to DWARF: the x86_64 encodings of a Mach-O image's
// __unwind_info (a frame built on rbp, or a frameless one of a fixed or
// instruction-given size, with the registers it saved) written as the CIEs
// and FDEs of an .eh_frame table, for the process's unwinder. ld64.lld's own
// __eh_frame is not used: its FDE ranges are not relocated.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "macho_format.h"

namespace xhost::macho {

namespace {

// x86_64 compact unwind encodings (<mach-o/compact_unwind_encoding.h>).
constexpr uint32_t kModeMask = 0x0f000000;
constexpr uint32_t kModeRbpFrame = 0x01000000;
constexpr uint32_t kModeStackImmediate = 0x02000000;
constexpr uint32_t kModeStackIndirect = 0x03000000;
constexpr uint32_t kModeDwarf = 0x04000000;
constexpr uint32_t kHasLsda = 0x40000000;
constexpr uint32_t kPersonalityMask = 0x30000000;

// Compact unwind's register numbers (1 rbx, 2 r12 ... 5 r15, 6 rbp) as DWARF's.
constexpr uint8_t kDwarfRegister[7] = {0, 3, 12, 13, 14, 15, 6};
constexpr uint8_t kDwarfRsp = 7, kDwarfRbp = 6, kDwarfReturnAddress = 16;

class FrameWriter {
 public:
  explicit FrameWriter(std::vector<unsigned char>& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u32(uint32_t v) { Append(&v, 4); }
  void u64(uint64_t v) { Append(&v, 8); }
  void uleb(uint64_t v) {
    do {
      uint8_t b = v & 0x7f;
      v >>= 7;
      u8(v ? (b | 0x80) : b);
    } while (v);
  }
  void offsetRule(uint8_t reg, uint64_t cfaMinusEights) {  // DW_CFA_offset: reg at CFA - 8n
    u8(static_cast<uint8_t>(0x80 | reg));
    uleb(cfaMinusEights);
  }
  size_t begin() {  // an entry's length word, filled by end()
    const size_t at = out_.size();
    u32(0);
    return at;
  }
  void end(size_t at) {
    while ((out_.size() - at) % 8 != 0) u8(0);  // DW_CFA_nop
    const uint32_t length = static_cast<uint32_t>(out_.size() - at - 4);
    std::memcpy(out_.data() + at, &length, 4);
  }
  size_t size() const { return out_.size(); }

 private:
  void Append(const void* p, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    out_.insert(out_.end(), bytes, bytes + n);
  }
  std::vector<unsigned char>& out_;
};

// The saved registers of a frameless function, in the order pushed: the
// permutation encoding of compact unwind, decoded.
std::vector<uint8_t> FramelessRegisters(uint32_t count, uint32_t permutation) {
  static constexpr uint32_t kPlaces[7][6] = {
      {}, {1}, {5, 1}, {20, 4, 1}, {60, 12, 3, 1}, {120, 24, 6, 2, 1}, {120, 24, 6, 2, 1, 1}};
  uint32_t digits[6] = {};
  for (uint32_t i = 0; i < count; ++i) {
    digits[i] = permutation / kPlaces[count][i];
    permutation -= digits[i] * kPlaces[count][i];
  }
  std::vector<uint8_t> registers;
  bool used[7] = {};
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t rank = 0;
    for (uint8_t reg = 1; reg < 7; ++reg) {
      if (used[reg]) continue;
      if (rank++ == digits[i]) {
        used[reg] = true;
        registers.push_back(reg);
        break;
      }
    }
  }
  return registers;
}

struct UnwindEntry {
  uint64_t start;  // offset from the header
  uint32_t encoding;
};

}  // namespace

std::vector<unsigned char> FramesFromCompactUnwind(const Image& image) {
  const Section* section = image.FindSection("__TEXT", "__unwind_info");
  const Section* text = image.FindSection("__TEXT", "__text");
  if (!section || !text) return {};
  const std::span<const unsigned char> info(image.At(section->addr), section->size);
  Reader top(info, image.path, "unwind table");
  if (top.read<uint32_t>() != 1) Refuse(image.path, "its compact unwind table is not version 1");
  const uint32_t commonOffset = top.read<uint32_t>(), commonCount = top.read<uint32_t>();
  const uint32_t personalityOffset = top.read<uint32_t>(), personalityCount = top.read<uint32_t>();
  const uint32_t indexOffset = top.read<uint32_t>(), indexCount = top.read<uint32_t>();
  auto u32At = [&](uint64_t offset) {
    Reader r(info, image.path, "unwind table");
    r.seek(offset);
    return r.read<uint32_t>();
  };
  auto commonEncoding = [&](uint32_t i) { return u32At(commonOffset + uint64_t{i} * 4); };

  std::vector<UnwindEntry> entries;
  std::vector<std::pair<uint64_t, uint64_t>> lsdas;  // function, LSDA (offsets from the header)
  uint64_t end = 0;
  for (uint32_t i = 0; i < indexCount; ++i) {
    const uint64_t at = indexOffset + uint64_t{i} * 12;
    const uint32_t function = u32At(at), page = u32At(at + 4), lsdaStart = u32At(at + 8);
    if (i + 1 == indexCount) {
      end = function;  // the sentinel: where the last function ends
      break;
    }
    const uint32_t lsdaEnd = u32At(at + 12 + 8);
    for (uint64_t l = lsdaStart; l + 8 <= lsdaEnd; l += 8) lsdas.emplace_back(u32At(l), u32At(l + 4));
    const uint32_t kind = u32At(page);
    Reader pageHeader(info, image.path, "unwind table");
    pageHeader.seek(page + 4);
    const uint16_t entryOffset = pageHeader.read<uint16_t>(), entryCount = pageHeader.read<uint16_t>();
    if (kind == 2) {  // regular: function offset and encoding
      for (uint32_t e = 0; e < entryCount; ++e) {
        const uint64_t at2 = page + entryOffset + uint64_t{e} * 8;
        entries.push_back({u32At(at2), u32At(at2 + 4)});
      }
    } else if (kind == 3) {  // compressed: 24-bit offset from the page's function, 8-bit encoding index
      const uint16_t pageEncodingOffset = pageHeader.read<uint16_t>();
      pageHeader.read<uint16_t>();
      for (uint32_t e = 0; e < entryCount; ++e) {
        const uint32_t word = u32At(page + entryOffset + uint64_t{e} * 4);
        const uint32_t index = word >> 24;
        const uint32_t encoding = index < commonCount
                                      ? commonEncoding(index)
                                      : u32At(page + pageEncodingOffset + uint64_t{index - commonCount} * 4);
        entries.push_back({function + (word & 0xffffff), encoding});
      }
    } else {
      Refuse(image.path, "its compact unwind table has a page of kind " + std::to_string(kind));
    }
  }
  std::sort(entries.begin(), entries.end(), [](const UnwindEntry& a, const UnwindEntry& b) { return a.start < b.start; });
  std::sort(lsdas.begin(), lsdas.end());

  std::vector<unsigned char> out;
  FrameWriter w(out);
  // One CIE per personality (index 0: none); each FDE names its LSDA.
  std::vector<size_t> cies(personalityCount + 1);
  for (uint32_t p = 0; p <= personalityCount; ++p) {
    const size_t at = w.begin();
    cies[p] = at;
    w.u32(0);  // CIE id
    w.u8(1);   // version
    for (char c : std::string_view(p ? "zPLR" : "zR")) w.u8(static_cast<uint8_t>(c));
    w.u8(0);
    w.uleb(1);     // code alignment
    w.u8(0x78);    // data alignment -8
    w.u8(kDwarfReturnAddress);
    if (p) {
      const uint32_t slot = u32At(personalityOffset + uint64_t{p - 1} * 4);  // a GOT entry, bound by now
      if (!image.Holds(image.lowest + slot, 8)) Refuse(image.path, "its unwind table names a personality outside it");
      uint64_t personality;
      std::memcpy(&personality, image.header + slot, 8);
      w.uleb(11);  // augmentation data
      w.u8(0x00);  // personality: absolute pointer
      w.u64(personality);
      w.u8(0x00);  // LSDA: absolute pointer
      w.u8(0x00);  // FDE addresses: absolute pointers
    } else {
      w.uleb(1);
      w.u8(0x00);
    }
    w.u8(0x0c);  // DW_CFA_def_cfa rsp 8: at entry the return address is on top
    w.uleb(kDwarfRsp);
    w.uleb(8);
    w.offsetRule(kDwarfReturnAddress, 1);
    w.end(at);
  }
  const uint64_t header = reinterpret_cast<uint64_t>(image.header);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t encoding = entries[i].encoding;
    const uint32_t mode = encoding & kModeMask;
    if (mode == 0) continue;  // no unwind information: a leaf
    const uint64_t start = entries[i].start;
    const uint64_t stop = i + 1 < entries.size() ? entries[i + 1].start : end;
    if (mode == kModeDwarf)
      Refuse(image.path, "a function at offset " + std::to_string(start) +
                             " has a DWARF-mode unwind entry, which this loader does not read");
    if (stop <= start || !image.Holds(image.lowest + start, stop - start))
      Refuse(image.path, "its unwind table names a function outside it");
    const uint32_t personality = (encoding & kPersonalityMask) >> 28;
    if (personality > personalityCount) Refuse(image.path, "its unwind table names a personality it lacks");
    uint64_t lsda = 0;
    if (encoding & kHasLsda) {
      auto found = std::lower_bound(lsdas.begin(), lsdas.end(), std::make_pair(start, uint64_t{0}));
      if (found == lsdas.end() || found->first != start) Refuse(image.path, "a function's LSDA is missing");
      lsda = header + found->second;
    }
    const size_t at = w.begin();
    w.u32(static_cast<uint32_t>(at + 4 - cies[personality]));  // CIE pointer: back to it
    w.u64(header + start);
    w.u64(stop - start);
    if (personality) {
      w.uleb(8);
      w.u64(lsda);
    } else {
      w.uleb(0);
    }
    if (mode == kModeRbpFrame) {
      // push rbp; mov rbp, rsp; the saved registers from rbp - 8 * offset up.
      const uint32_t offset = (encoding >> 16) & 0xff;
      uint32_t registers = encoding & 0x7fff;
      w.u8(0x0c);  // DW_CFA_def_cfa rbp 16
      w.uleb(kDwarfRbp);
      w.uleb(16);
      w.offsetRule(kDwarfRbp, 2);
      for (uint32_t r = 0; r < 5; ++r, registers >>= 3) {
        const uint32_t reg = registers & 0x7;
        if (reg == 0) continue;
        if (reg > 6) Refuse(image.path, "its unwind table names an unknown register");
        w.offsetRule(kDwarfRegister[reg], 2 + offset - r);
      }
    } else if (mode == kModeStackImmediate || mode == kModeStackIndirect) {
      // No frame pointer: the CFA is rsp plus the frame's size; the saved
      // registers lie just below the return address.
      uint64_t size = 8 * uint64_t{(encoding >> 16) & 0xff};
      if (mode == kModeStackIndirect) {
        const uint64_t immediate = start + ((encoding >> 16) & 0xff);
        if (!image.Holds(image.lowest + immediate, 4)) Refuse(image.path, "its unwind table reads outside it");
        uint32_t subtracted;
        std::memcpy(&subtracted, image.header + immediate, 4);
        size = subtracted + 8 * uint64_t{(encoding >> 13) & 0x7};
      }
      const uint32_t count = (encoding >> 10) & 0x7;
      if (count > 6) Refuse(image.path, "its unwind table saves more registers than there are");
      const std::vector<uint8_t> saved = FramelessRegisters(count, encoding & 0x3ff);
      w.u8(0x0e);  // DW_CFA_def_cfa_offset
      w.uleb(size);
      for (uint32_t r = 0; r < saved.size(); ++r) w.offsetRule(kDwarfRegister[saved[r]], 1 + count - r);
    } else {
      Refuse(image.path, "an unknown compact unwind mode " + std::to_string(mode >> 24));
    }
    w.end(at);
  }
  w.u32(0);  // the end of the table
  return out;
}

}  // namespace xhost::macho
