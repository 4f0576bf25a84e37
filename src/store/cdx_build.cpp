// Building a whole tag at once: sort the keys, then pack full leaves and the interior
// levels bottom-up, writing each level in one go.
#include <algorithm>
#include <numeric>

#include "store/cdx_internal.h"

namespace store {

using namespace cdx;
using Node = CdxTag::Node;
using Impl = CdxTag::Impl;

namespace {

// Sort item for keys of up to 8 bytes. The key is held as a big-endian number in k, so comparing k
// compares the key bytes; rec carries the record number through the sort.
struct Item8 {
  std::uint64_t k;
  std::uint32_t rec;
};
// Sort item for keys of 9 to 12 bytes. hi holds bytes 0-7 and lo holds the remaining 1 to 4 bytes,
// both big-endian and zero-filled.
struct Item12 {
  std::uint64_t hi;
  std::uint32_t lo;
  std::uint32_t rec;
};
// Sort item for keys of 13 to 16 bytes: bytes 0-7 go in hi and bytes 8-15 in lo.
struct Item16 {
  std::uint64_t hi, lo;
  std::uint32_t rec;
};

// Reads n bytes (n at most 8) big-endian and zero-fills the rest, so numeric order matches byte
// order. For example, "AB" with n = 2 gives 0x4142000000000000.
std::uint64_t load_be(const char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | (i < n ? static_cast<unsigned char>(p[i]) : 0u);
  return v;
}

// Inverse of load_be: writes the top n bytes of v, most significant first, so a key loaded and
// stored back comes out unchanged.
void store_be(char* p, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>(v >> (56 - 8 * i));
}

// Working memory of bulk builds, kept by the thread between builds: on some systems
// touching fresh memory costs more than the sort itself, and a reindex builds several
// tags in a row.
struct Scratch {
  std::vector<std::uint64_t> items, tmp;
};
// One Scratch per thread, so builds running on different threads never share buffers.
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}
template <typename Item>
Item* items_in(std::vector<std::uint64_t>& words, std::size_t n) {
  // Rounds the byte size up to whole 8-byte words; for example, 3 items of 16 bytes need 6 words.
  // The vector only grows, so a later build reuses the memory an earlier one touched.
  std::size_t need = (n * sizeof(Item) + 7) / 8;
  if (words.size() < need) words.resize(need);
  return reinterpret_cast<Item*>(words.data());
}

// Stable LSD radix sort by byte; passes where every item has the same byte are skipped.
// Returns where the sorted items are (items or tmp).
template <typename Item, typename ByteOf>
Item* radix_sort(Item* items, Item* tmp, std::size_t n, int passes, ByteOf byte_of) {
  // Pass 0 sorts on the least significant byte and each later pass on the next byte up. Because
  // every pass is a stable counting sort, after the last pass items are ordered by the whole value
  // and equal values keep their input order.
  for (int pass = 0; pass < passes; ++pass) {
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[byte_of(items[i], pass)];
    // A pass where a single bucket holds all n items would move nothing. For example, 3-byte keys
    // in Item8 have five zero low bytes, so those five passes cost only the counting.
    bool trivial = false;
    for (std::size_t c : count) {
      if (c == n) trivial = true;
    }
    if (trivial) continue;
    // Turns the counts into starting positions: counts 2, 0, 3 become positions 0, 2, 2.
    std::size_t pos = 0;
    for (std::size_t& c : count) {
      std::size_t v = c;
      c = pos;
      pos += v;
    }
    for (std::size_t i = 0; i < n; ++i) tmp[count[byte_of(items[i], pass)]++] = items[i];
    // items and tmp trade roles after every pass that moves data, so the result may end up in
    // either buffer; that is why the final pointer is returned.
    std::swap(items, tmp);
  }
  return items;
}

// Entries in key order, equal keys in input order, laid out contiguously so that the
// packing reads them in sequence.
struct Sorted {
  std::string keys;
  std::vector<std::uint32_t> recnos;
};

Sorted& sorted_scratch() {
  thread_local Sorted s;
  return s;
}

// 16 bytes of a long key at some offset, and the entry's input position.
struct ItemRef {
  std::uint64_t hi, lo;
  std::uint32_t idx;
};

std::uint64_t load_be_at(const char* key, std::size_t at, std::size_t kl) {
  // Offsets at or past the key's end read as 0, the same value zero-filling gives.
  if (at >= kl) return 0;
  return load_be(key + at, static_cast<int>(std::min<std::size_t>(8, kl - at)));
}

// Items sorted on their first 16 key bytes: orders each run of ties on the following
// bytes, 16 at a time, keeping input order among whole-key ties.
void sort_tied_runs(ItemRef* items, std::size_t n, const char* keys, std::size_t kl) {
  auto same = [](const ItemRef& a, const ItemRef& b) { return a.hi == b.hi && a.lo == b.lo; };
  struct Run {
    std::size_t a, b;
  };
  std::vector<Run> runs, next;
  // Collects the runs of items whose first 16 bytes are equal. Only the items in such runs are
  // reloaded and sorted again.
  for (std::size_t a = 0; a < n;) {
    std::size_t b = a + 1;
    while (b < n && same(items[a], items[b])) ++b;
    if (b - a > 1) runs.push_back({a, b});
    a = b;
  }
  // Each round reloads the next 16 key bytes into hi/lo and splits the runs further, until the key
  // ends or no ties remain. For kl = 20 there is one round, at 16, with bytes 16-19 in hi and lo
  // set to 0.
  for (std::size_t at = 16; at < kl && !runs.empty(); at += 16) {
    next.clear();
    for (const Run& r : runs) {
      for (std::size_t i = r.a; i < r.b; ++i) {
        const char* k = keys + std::size_t(items[i].idx) * kl;
        items[i].hi = load_be_at(k, at, kl);
        items[i].lo = load_be_at(k, at + 8, kl);
      }
      std::sort(items + r.a, items + r.b, [](const ItemRef& x, const ItemRef& y) {
        if (x.hi != y.hi) return x.hi < y.hi;
        if (x.lo != y.lo) return x.lo < y.lo;
        // idx breaks ties so that items with equal whole keys keep their input order, since
        // std::sort is not stable.
        return x.idx < y.idx;
      });
      for (std::size_t a = r.a; a < r.b;) {
        std::size_t b = a + 1;
        while (b < r.b && same(items[a], items[b])) ++b;
        if (b - a > 1) next.push_back({a, b});
        a = b;
      }
    }
    runs.swap(next);
  }
}

// `recnos` null: record numbers 1, 2, 3 ...
void sort_entries(const char* keys, const std::uint32_t* recnos, std::size_t n, int kl, Sorted& out) {
  const std::size_t ukl = static_cast<std::size_t>(kl);
  out.keys.resize(n * ukl);
  out.recnos.resize(n);
  // With no record-number array, the entry at position i is record i + 1.
  auto rec = [&](std::size_t i) { return recnos ? recnos[i] : static_cast<std::uint32_t>(i + 1); };
  Scratch& sc = scratch();
  // Picks the item layout by key length. Up to 16 bytes, the whole key and its record number
  // travel inside the item. Longer keys carry their input position instead, and the key and record
  // number are looked up after the sort.
  if (kl <= 8) {
    Item8* items = items_in<Item8>(sc.items, n);
    for (std::size_t i = 0; i < n; ++i) items[i] = {load_be(keys + i * ukl, kl), rec(i)};
    Item8* sorted = radix_sort(items, items_in<Item8>(sc.tmp, n), n, 8, [](const Item8& it, int pass) {
      return static_cast<unsigned>((it.k >> (8 * pass)) & 0xFF);
    });
    for (std::size_t i = 0; i < n; ++i) {
      store_be(&out.keys[i * ukl], sorted[i].k, kl);
      out.recnos[i] = sorted[i].rec;
    }
  } else if (kl <= 12) {
    Item12* items = items_in<Item12>(sc.items, n);
    for (std::size_t i = 0; i < n; ++i) {
      const char* k = keys + i * ukl;
      // load_be puts the bytes after the eighth at the top of a 64-bit word; shifting right by 32
      // keeps them in a 32-bit lo with the first of them most significant. For example, with kl =
      // 10, bytes 8-9 end up in lo's top 16 bits.
      items[i] = {load_be(k, 8), static_cast<std::uint32_t>(load_be(k + 8, kl - 8) >> 32), rec(i)};
    }
    Item12* sorted = radix_sort(items, items_in<Item12>(sc.tmp, n), n, 12, [](const Item12& it, int pass) {
      // Passes 0-3 take lo's bytes from least significant up, and passes 4-11 take hi's, so the
      // last pass sorts on the first key byte.
      return static_cast<unsigned>(pass < 4 ? (it.lo >> (8 * pass)) & 0xFF : (it.hi >> (8 * (pass - 4))) & 0xFF);
    });
    for (std::size_t i = 0; i < n; ++i) {
      store_be(&out.keys[i * ukl], sorted[i].hi, 8);
      // Shifts lo back to the top of a word so that store_be writes its bytes in their original
      // order.
      store_be(&out.keys[i * ukl + 8], static_cast<std::uint64_t>(sorted[i].lo) << 32, kl - 8);
      out.recnos[i] = sorted[i].rec;
    }
  } else if (kl <= 16) {
    Item16* items = items_in<Item16>(sc.items, n);
    for (std::size_t i = 0; i < n; ++i) {
      const char* k = keys + i * ukl;
      items[i] = {load_be(k, 8), load_be(k + 8, kl - 8), rec(i)};
    }
    Item16* sorted = radix_sort(items, items_in<Item16>(sc.tmp, n), n, 16, [](const Item16& it, int pass) {
      return static_cast<unsigned>(pass < 8 ? (it.lo >> (8 * pass)) & 0xFF : (it.hi >> (8 * (pass - 8))) & 0xFF);
    });
    for (std::size_t i = 0; i < n; ++i) {
      store_be(&out.keys[i * ukl], sorted[i].hi, 8);
      store_be(&out.keys[i * ukl + 8], sorted[i].lo, kl - 8);
      out.recnos[i] = sorted[i].rec;
    }
  } else {
    // Longer keys (a CPF and a date, a name): radix sort on the first 16 bytes, then each
    // run of equal prefixes sorted on the next 16 bytes, and so on. Runs are short for
    // real data, so almost all the work is the radix passes over packed items.
    ItemRef* items = items_in<ItemRef>(sc.items, n);
    for (std::size_t i = 0; i < n; ++i) {
      const char* k = keys + i * ukl;
      items[i] = {load_be(k, 8), load_be(k + 8, 8), static_cast<std::uint32_t>(i)};
    }
    // Sorts on the first 16 bytes only; the ties this leaves are resolved by sort_tied_runs.
    ItemRef* sorted = radix_sort(items, items_in<ItemRef>(sc.tmp, n), n, 16, [](const ItemRef& it, int pass) {
      return static_cast<unsigned>(pass < 8 ? (it.lo >> (8 * pass)) & 0xFF : (it.hi >> (8 * (pass - 8))) & 0xFF);
    });
    sort_tied_runs(sorted, n, keys, ukl);
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(&out.keys[i * ukl], keys + std::size_t(sorted[i].idx) * ukl, ukl);
      out.recnos[i] = rec(sorted[i].idx);
    }
  }
}

// Unique tags keep the first entry of each key. Descending tags are stored like the others.
void arrange(Sorted& s, int kl, bool unique) {
  const std::size_t ukl = static_cast<std::size_t>(kl);
  std::size_t n = s.recnos.size();
  auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(&s.keys[a * ukl], &s.keys[b * ukl], ukl) == 0; };
  // For unique tags, compacts in place, keeping the first entry of each run of equal keys.
  // sort_entries keeps input order among equal keys, and both callers pass entries in record
  // order, so the lowest record stays; for example, A/3, A/7, B/2 become A/3, B/2. Other tags are
  // left as sorted.
  if (unique && n > 0) {
    std::size_t w = 1;
    for (std::size_t i = 1; i < n; ++i) {
      if (!same(i, w - 1)) {
        if (w != i) {
          std::memcpy(&s.keys[w * ukl], &s.keys[i * ukl], ukl);
          s.recnos[w] = s.recnos[i];
        }
        ++w;
      }
    }
    n = w;
    s.keys.resize(n * ukl);
    s.recnos.resize(n);
  }
}

// Number of pad bytes at the end of the key.
int trailing(const char* k, int kl, char pad) {
  int t = 0;
  while (t < kl && k[kl - 1 - t] == pad) ++t;
  return t;
}

// Length of the prefix two keys share.
int common(const char* a, const char* b, int kl) {
  int i = 0;
  while (i < kl && a[i] == b[i]) ++i;
  return i;
}

// Greatest entry of a page just written, handed up to become that page's entry in the level above.
// key points into the sorted key buffer, which must stay alive until the build ends.
struct UpEntry {
  const char* key;
  std::uint32_t recno;
  std::uint32_t page;
};

}  // namespace

// Writes a tree for n entries already in stored order: full leaves first, then interior levels
// bottom-up, every page taken from the end of the file. Sets root_ and marks the tag header and
// the file as changed.
void Impl::build_sorted(CdxTag& t, const char* keys, const std::uint32_t* recnos, std::size_t n) {
  CdxFile& f = *t.file_;
  const int kl = t.key_length_;
  const std::size_t ukl = static_cast<std::size_t>(kl);
  const char pad = pad_byte(t.key_type_);
  // No entries: the tree is a single empty root leaf.
  if (n == 0) {
    Node& root = new_node(t, true);
    root.root = true;
    t.root_ = root.offset;
    t.header_dirty_ = true;
    return;
  }
  // The largest record number decides how many bits each leaf entry gives to it, so every leaf of
  // one build shares one format.
  std::uint32_t max_recno = 0;
  for (std::size_t i = 0; i < n; ++i) max_recno = std::max(max_recno, recnos[i]);
  const LeafFormat fmt = LeafFormat::for_page(kl, max_recno);
  // The record mask is the low rec_bits bits (rec_bits 16 gives 0xFFFF), or all 32 bits when the
  // format gives 32 or more.
  const std::uint64_t rec_mask = fmt.rec_bits >= 32 ? 0xFFFFFFFFull : ((1ull << fmt.rec_bits) - 1);
  const unsigned count_mask = (1u << fmt.count_bits) - 1;

  // Leaves, written in runs of pages as they fill.
  constexpr std::size_t kRun = 256;
  std::vector<unsigned char> buf;
  buf.reserve(kRun * kPage);
  std::vector<UpEntry> up;
  // A run of up to 256 pages is written in one call at run_base. Each page allocated must
  // therefore follow the previous one exactly, or its bytes would land at the wrong offset.
  std::uint32_t run_base = static_cast<std::uint32_t>(f.file_end_);
  std::size_t total_pages = 0;
  std::size_t i = 0;
  while (i < n) {
    if (buf.size() == kRun * kPage) {
      f.write_raw(run_base, buf.data(), buf.size());
      run_base += static_cast<std::uint32_t>(buf.size());
      buf.clear();
    }
    std::size_t page_no = buf.size() / kPage;
    buf.resize(buf.size() + kPage, 0);
    unsigned char* page = buf.data() + page_no * kPage;
    std::uint32_t off = f.allocate_block(kPage);
    if (off != run_base + page_no * kPage) throw StoreError(f.path_, "index build: pages not contiguous");
    int used = 0;
    int count = 0;
    // Entries fill fixed fmt.bytes slots forward from the leaf header, while key bytes are placed
    // backward from the page end; used counts both sides against kLeafSpace.
    int key_pos = static_cast<int>(kPage);
    unsigned char* entry = page + kLeafHeader;
    const char* prev = nullptr;
    int prev_trail = 0;
    while (i < n) {
      const char* k = keys + i * ukl;
      int trail = trailing(k, kl, pad);
      // dup counts the leading bytes shared with the previous key, but never reaches into either
      // key's trailing pads. For example, with kl = 10, "SMITH" then "SMYTHE" (blank-padded) share
      // 2 bytes and have trails 5 and 4, so dup = 2 and only "YTHE" (len 4) is stored.
      int dup = prev == nullptr ? 0 : std::min({common(prev, k, kl), kl - trail, kl - prev_trail});
      int len = kl - trail - dup;
      // A key that does not fit ends this page, and the same entry starts the next one.
      if (used + fmt.bytes + len > kLeafSpace) break;
      used += fmt.bytes + len;
      key_pos -= len;
      std::memcpy(page + key_pos, k + dup, static_cast<std::size_t>(len));
      // Packs the record number, dup and trail into one value, record number in the low bits, then
      // writes it as fmt.bytes little-endian bytes.
      std::uint64_t v = (recnos[i] & rec_mask) | (static_cast<std::uint64_t>(dup) << fmt.rec_bits) |
                        (static_cast<std::uint64_t>(trail) << (fmt.rec_bits + fmt.count_bits));
      for (int b = 0; b < fmt.bytes; ++b) entry[b] = static_cast<unsigned char>(v >> (8 * b));
      entry += fmt.bytes;
      prev = k;
      prev_trail = trail;
      ++count;
      ++i;
    }
    put16(page, kAttrLeaf);
    put16(page + 2, static_cast<unsigned>(count));
    // Pages of one build are contiguous, so a leaf's left neighbour is the page just before it and
    // its right neighbour the page just after. The first leaf has no left neighbour, and the leaf
    // holding the last entry has no right one.
    put32(page + 4, total_pages == 0 ? kNone : off - kPage);
    put32(page + 8, i < n ? off + kPage : kNone);
    put16(page + 12, static_cast<unsigned>(kLeafSpace - used));
    put32(page + 14, static_cast<std::uint32_t>(rec_mask));
    page[18] = page[19] = static_cast<unsigned char>(count_mask);
    page[20] = static_cast<unsigned char>(fmt.rec_bits);
    page[21] = page[22] = static_cast<unsigned char>(fmt.count_bits);
    page[23] = static_cast<unsigned char>(fmt.bytes);
    // A build that fits in one leaf makes that leaf the root.
    if (i >= n && total_pages == 0) put16(page, kAttrLeaf | kAttrRoot);
    ++total_pages;
    // The last entry placed is this leaf's greatest, and it becomes the leaf's entry in the level
    // above.
    up.push_back({prev, recnos[i - 1], off});
  }
  f.write_raw(run_base, buf.data(), buf.size());
  // Ends a level: the last page loses the right link the loop gave every page, a lone page is
  // marked as root, and the whole level is written at once.
  auto finish_level = [&](std::uint32_t base) {
    std::size_t pages = buf.size() / kPage;
    unsigned char* last = buf.data() + (pages - 1) * kPage;
    put32(last + 8, kNone);
    if (pages == 1) put16(buf.data(), get16(buf.data()) | kAttrRoot);
    f.write_raw(base, buf.data(), buf.size());
  };

  // Interior levels until one page remains.
  const int cap = interior_capacity(kl);
  // Each round packs up to cap entries per interior page. With a capacity of 20, for example, 1000
  // leaves give 50 pages, then 3, then a single root page.
  while (up.size() > 1) {
    std::vector<UpEntry> next;
    buf.assign(0, 0);
    const std::uint32_t base = static_cast<std::uint32_t>(f.file_end_);
    std::size_t pages = (up.size() + static_cast<std::size_t>(cap) - 1) / static_cast<std::size_t>(cap);
    buf.assign(pages * kPage, 0);
    for (std::size_t pg = 0; pg < pages; ++pg) {
      std::uint32_t off = f.allocate_block(kPage);
      if (off != base + pg * kPage) throw StoreError(f.path_, "index build: pages not contiguous");
      unsigned char* page = buf.data() + pg * kPage;
      std::size_t a = pg * static_cast<std::size_t>(cap), b = std::min(up.size(), a + static_cast<std::size_t>(cap));
      put16(page, 0);
      put16(page + 2, static_cast<unsigned>(b - a));
      put32(page + 4, pg == 0 ? kNone : off - kPage);
      put32(page + 8, off + kPage);
      // Each interior entry holds the key bytes, then the record number and the child page offset,
      // both big-endian.
      unsigned char* p = page + kInteriorHeader;
      for (std::size_t e = a; e < b; ++e) {
        std::memcpy(p, up[e].key, ukl);
        put32be(p + kl, up[e].recno);
        put32be(p + kl + 4, up[e].page);
        p += kl + 8;
      }
      // The page's last entry is the greatest one in its subtree, so it represents the page one
      // level up.
      next.push_back({up[b - 1].key, up[b - 1].recno, off});
    }
    finish_level(base);
    up.swap(next);
  }
  // When everything fit in one leaf, no interior level was built and that leaf is the root.
  t.root_ = up[0].page;
  t.header_dirty_ = true;
  f.changed_ = true;
}

void CdxTag::bulk_build(std::vector<std::pair<std::string, std::uint32_t>> entries) {
  Impl::check_usable(*this, true);
  // Record order first, so that equal keys end in record order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::string keys;
  keys.reserve(entries.size() * static_cast<std::size_t>(key_length_));
  std::vector<std::uint32_t> recnos;
  recnos.reserve(entries.size());
  for (auto& [k, r] : entries) {
    // Keys are joined end to end, key_length_ bytes each, the layout sort_entries reads.
    keys += Impl::normalize(*this, k);
    recnos.push_back(r);
  }
  // The entry list is released before the sort and the joined keys right after it, so fewer copies
  // of the keys are held while the sorted copy exists.
  entries.clear();
  entries.shrink_to_fit();
  Sorted& sorted = sorted_scratch();
  sort_entries(keys.data(), recnos.data(), recnos.size(), key_length_, sorted);
  keys.clear();
  keys.shrink_to_fit();
  arrange(sorted, key_length_, unique_);
  // The old tree's pages go to the free list. A non-empty build takes all its pages from the file
  // end with allocate_block, so it does not reuse them.
  for (std::uint32_t page : Impl::all_pages(*this)) file_->free_page(page);
  Impl::build_sorted(*this, sorted.keys.data(), sorted.recnos.data(), sorted.recnos.size());
  ++stamp_;
}

void CdxTag::bulk_build_sequential(const std::string& keys, const std::vector<char>& included) {
  Impl::check_usable(*this, true);
  const std::size_t ukl = static_cast<std::size_t>(key_length_);
  // Every record must contribute exactly key_length_ bytes.
  if (keys.size() % ukl != 0) throw StoreError(file_->path_, "tag " + name_ + ": keys of the wrong length");
  std::size_t total = keys.size() / ukl;
  if (!included.empty() && included.size() != total) {
    throw StoreError(file_->path_, "tag " + name_ + ": inclusion list of the wrong length");
  }
  // Record numbers run from 1 up to total and must fit in 32 bits below 0xFFFFFFFF.
  if (total > 0xFFFFFFFEu) throw StoreError(file_->path_, "too many records");
  Sorted& sorted = sorted_scratch();
  if (included.empty()) {
    sort_entries(keys.data(), nullptr, total, key_length_, sorted);
  } else {
    // Only included records are copied, each with its own record number, so the input stays in
    // record order.
    std::string filtered;
    std::vector<std::uint32_t> recnos;
    for (std::size_t i = 0; i < total; ++i) {
      if (included[i]) {
        filtered.append(keys, i * ukl, ukl);
        recnos.push_back(static_cast<std::uint32_t>(i + 1));
      }
    }
    sort_entries(filtered.data(), recnos.data(), recnos.size(), key_length_, sorted);
  }
  arrange(sorted, key_length_, unique_);
  for (std::uint32_t page : Impl::all_pages(*this)) file_->free_page(page);
  Impl::build_sorted(*this, sorted.keys.data(), sorted.recnos.data(), sorted.recnos.size());
  ++stamp_;
}

}  // namespace store
