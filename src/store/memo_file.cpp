/*
 * Reads and writes memo text in two memo file layouts. In the FPT layout, header numbers are
 * big-endian and the block size is at header bytes 6–7. In the dBase layout, numbers are
 * little-endian: dBase IV gives each memo an 8-byte header, while dBase III ends the text with
 * 0x1A end marks. Both layouts keep the next free block number in the first 4 bytes, and block n
 * starts at byte n * block_size_. write reuses a memo's old blocks when the new bytes fit them;
 * otherwise it allocates at the next-free pointer, under an exclusive one-byte lock when the file
 * is shared.
 */
#include "store/memo_file.h"

#include <cstring>
#include <vector>

#include "store/field.h"

namespace store {

namespace {
// Byte 0 of the memo file, exclusive while blocks are allocated: where other xBase
// engines lock it too.
constexpr std::uint64_t kMemoLockOffset = 0;
// Upper bound on a memo's length (64 MiB) for reading and writing alike; a stored length above it
// is treated as damage, not allocated.
constexpr std::uint32_t kMaxMemo = 64u << 20;

// Big-endian 32-bit read for FPT header numbers; le32 is the dBase counterpart.
std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void put_be32(unsigned char* p, std::uint32_t v) {
  p[0] = v >> 24; p[1] = v >> 16; p[2] = v >> 8; p[3] = v;
}
void put_le32(unsigned char* p, std::uint32_t v) {
  p[0] = v; p[1] = v >> 8; p[2] = v >> 16; p[3] = v >> 24;
}
}  // namespace

// Reads the 512-byte header once to fix block_size_; dbase4_ is set only for the dBase kind, so
// FPT files never consult it.
MemoFile::MemoFile(const std::string& path, MemoKind kind, bool writable, bool dbase4)
    : file_(path, writable ? OsFile::Mode::kReadWrite : OsFile::Mode::kReadOnly), kind_(kind) {
  unsigned char h[512];
  if (file_.size() < 512) throw StoreError(path, "damaged memo file: shorter than its header");
  file_.read_exact(0, h, 512);
  if (kind == MemoKind::kFpt) {
    // The FPT block size is a big-endian 16-bit value at bytes 6 and 7; zero would put every block
    // at offset zero.
    block_size_ = std::uint32_t(h[6]) << 8 | h[7];
    if (block_size_ == 0) throw StoreError(path, "damaged memo file: block size 0");
  } else {
    // dBase IV writes its block size at 20; dBase III always uses 512.
    std::uint32_t bs = std::uint32_t(h[20]) | std::uint32_t(h[21]) << 8;
    dbase4_ = dbase4;
    // A dBase IV size is kept only as a multiple of 64 from 64 to 32768: 1024 stays 1024, while
    // 100 or 0 falls back to 512.
    block_size_ = dbase4_ && bs >= 64 && bs % 64 == 0 && bs <= 32768 ? bs : 512;
  }
}

void MemoFile::create(const std::string& path, MemoKind kind, std::uint32_t block_size) {
  OsFile f(path, OsFile::Mode::kCreate);
  unsigned char h[512] = {};
  if (kind == MemoKind::kFpt) {
    if (block_size == 0) block_size = 64;
    // The first free block is the first one past the 512-byte header: block size 64 gives 8 (byte
    // 512), and block size 100 gives 6 (byte 600).
    std::uint32_t first = (512 + block_size - 1) / block_size;
    put_be32(h, first);
    h[6] = static_cast<unsigned char>(block_size >> 8);
    h[7] = static_cast<unsigned char>(block_size);
    f.write_at(0, h, 512);
    std::uint64_t end = std::uint64_t(first) * block_size;
    // Extends the file to where the first free block starts when the header does not end on a
    // block boundary, e.g. to 600 bytes for block size 100.
    if (end > 512) f.truncate(end);
  } else {
    // The header carries no block size at byte 20, so the file reads back with 512-byte blocks,
    // and block 1 starts right after the header.
    put_le32(h, 1);
    h[16] = 0x03;  // dBase III marker as dBase writes it
    f.write_at(0, h, 512);
  }
}

std::uint32_t MemoFile::read_next_free() const {
  unsigned char h[4];
  file_.read_exact(0, h, 4);
  return kind_ == MemoKind::kFpt ? be32(h) : le32(h);
}

void MemoFile::write_next_free(std::uint32_t next) {
  unsigned char h[4];
  if (kind_ == MemoKind::kFpt) put_be32(h, next);
  else put_le32(h, next);
  file_.write_at(0, h, 4);
}

std::string MemoFile::read(std::uint32_t block) const {
  // Block 0 means no memo, so it reads as empty text without touching the file.
  if (block == 0) return {};
  const std::string& path = file_.path();
  std::uint64_t offset = std::uint64_t(block) * block_size_;
  std::uint64_t size = file_.size();
  // Offsets inside the header are rejected: with block size 64, block 8 (byte 512) is the lowest
  // accepted, and block 7 (byte 448) throws.
  if (offset < 512 || offset >= size)
    throw StoreError(path, "memo block " + std::to_string(block) + " lies outside the memo file");
  // These memos start with an 8-byte header. FPT stores the text length big-endian in bytes 4–7;
  // dBase IV stores the length including its 8 header bytes, little-endian.
  if (kind_ == MemoKind::kFpt || dbase4_) {
    unsigned char h[8];
    if (file_.read_at(offset, h, 8) != 8)
      throw StoreError(path, "memo block " + std::to_string(block) + " is truncated");
    std::uint32_t len;
    if (kind_ == MemoKind::kFpt) {
      len = be32(h + 4);
    } else {
      if (!(h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00))
        throw StoreError(path, "memo block " + std::to_string(block) + " has no block header");
      len = le32(h + 4);
      if (len < 8) throw StoreError(path, "memo block " + std::to_string(block) + " is damaged");
      // A stored dBase IV length of 108 leaves 100 bytes of text.
      len -= 8;
    }
    // The length is checked against kMaxMemo and the file end before the buffer is sized, so a
    // damaged length cannot cause a huge allocation or a short read.
    if (len > kMaxMemo || offset + 8 + len > size)
      throw StoreError(path, "memo block " + std::to_string(block) + " is damaged (length " +
                                 std::to_string(len) + ")");
    std::string out(len, '\0');
    file_.read_exact(offset + 8, out.data(), len);
    return out;
  }
  // dBase III: text up to the first end mark.
  std::string out;
  char buf[4096];
  std::uint64_t pos = offset;
  // Reads 4096-byte chunks and stops at the first 0x1A end mark; the text before it is the memo.
  for (;;) {
    std::size_t n = file_.read_at(pos, buf, sizeof buf);
    if (n == 0) break;  // tolerated: a last memo without its end mark
    const void* end = std::memchr(buf, 0x1A, n);
    if (end) {
      out.append(buf, static_cast<const char*>(end) - buf);
      break;
    }
    out.append(buf, n);
    pos += n;
    // Checked after each chunk, so text with no end mark is abandoned once it passes kMaxMemo.
    if (out.size() > kMaxMemo)
      throw StoreError(path, "memo block " + std::to_string(block) + " has no end mark");
  }
  return out;
}

// Returns the bytes the memo takes on disk: the text plus its 8-byte header, or plus the two end
// marks write adds to dBase III text. It returns 0 for no memo or an unreadable one, which write
// then never reuses.
std::uint64_t MemoFile::stored_span(std::uint32_t block) const {
  if (block == 0) return 0;
  try {
    if (kind_ == MemoKind::kFpt || dbase4_) return read(block).size() + 8;
    return read(block).size() + 2;
  } catch (const StoreError&) {
    return 0;  // a damaged old memo is simply not reused
  }
}

std::uint32_t MemoFile::write(std::uint32_t old_block, std::string_view text, bool shared) {
  // Empty text stores nothing and returns block 0, which read turns back into empty text.
  if (text.empty()) return 0;
  if (text.size() > kMaxMemo) throw StoreError(file_.path(), "memo text too long");
  const bool header8 = kind_ == MemoKind::kFpt || dbase4_;
  // dBase III text ends at the first 0x1A, so such a byte would cut the memo short when read.
  if (!header8 && std::memchr(text.data(), 0x1A, text.size()))
    throw StoreError(file_.path(), "a dBase III memo cannot hold the byte 0x1A");
  std::vector<unsigned char> data;
  data.reserve(text.size() + 8);
  if (kind_ == MemoKind::kFpt) {
    data.resize(8);
    put_be32(data.data(), 1);  // text
    put_be32(data.data() + 4, static_cast<std::uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
  } else if (dbase4_) {
    data = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
    put_le32(data.data() + 4, static_cast<std::uint32_t>(text.size() + 8));
    data.insert(data.end(), text.begin(), text.end());
  } else {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0x1A);
    data.push_back(0x1A);
  }
  auto blocks_for = [&](std::uint64_t bytes) { return (bytes + block_size_ - 1) / block_size_; };
  std::uint64_t need = blocks_for(data.size());
  // An old memo spanning as many blocks is overwritten in place. Example with block size 512: 600
  // bytes of FPT text need 608 bytes (2 blocks), and an old 700-byte memo spans 708 (also 2). This
  // path takes no lock and leaves the pointer alone.
  if (old_block != 0 && blocks_for(stored_span(old_block)) >= need) {
    file_.write_at(std::uint64_t(old_block) * block_size_, data.data(), data.size());
    return old_block;
  }
  // Allocation reads and moves the next-free pointer, so a shared file is locked on byte 0,
  // waiting if needed; Unlock releases that lock on every exit, thrown errors included.
  if (shared && !file_.lock(kMemoLockOffset, 1, OsFile::LockKind::kExclusive, /*wait=*/true))
    throw StoreError(file_.path(), "cannot lock the memo file");
  struct Unlock {
    MemoFile* m; bool on;
    ~Unlock() { if (on) m->file_.unlock(kMemoLockOffset, 1); }
  } unlock{this, shared};
  std::uint32_t next = read_next_free();
  std::uint64_t min_block = (512 + block_size_ - 1) / block_size_;
  // The file end is rounded up to whole blocks: block size 512 and a 2000-byte file give 4.
  std::uint64_t size_blocks = blocks_for(file_.size());
  // Blocks from the next-free pointer on are unused, so it can never lie before the end of
  // the file: one that does would have new memos overwrite live ones.
  if (next < size_blocks)
    throw StoreError(file_.path(), "damaged memo file: next free block " + std::to_string(next) +
                                       " lies inside the data (file end at block " +
                                       std::to_string(size_blocks) + ")");
  // With a 4-block file, a pointer of 4 or 5 is kept and one of 9 is pulled back to 4, leaving no
  // unwritten gap. A pointer below the header's first block is then raised to it.
  if (next > size_blocks + 1) next = static_cast<std::uint32_t>(size_blocks);  // no holes
  if (next < min_block) next = static_cast<std::uint32_t>(min_block);
  // The pointer after this memo must still fit the 32-bit header field.
  if (std::uint64_t(next) + need > 0xFFFFFFFFull) throw StoreError(file_.path(), "memo file full");
  // New blocks are zero-padded to whole blocks, so the file end stays on a block boundary for the
  // next allocation.
  data.resize(need * block_size_, 0);
  // The pointer moves first: a stop before the data is written leaves unused blocks,
  // never a pointer into written data.
  write_next_free(static_cast<std::uint32_t>(next + need));
  file_.write_at(std::uint64_t(next) * block_size_, data.data(), data.size());
  return next;
}

}  // namespace store
