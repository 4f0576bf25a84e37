// CDX tag trees: search, cursors, insertion with page splits, removal with merges.
#include <algorithm>
#include <unordered_set>

#include "store/cdx_internal.h"

namespace store {

using namespace cdx;
using Node = CdxTag::Node;
using Impl = CdxTag::Impl;
using Path = Impl::Path;

CdxTag::CdxTag(CdxFile* file, std::string name, std::uint32_t header_offset)
    : file_(file), name_(std::move(name)), header_offset_(header_offset) {}

CdxTag::~CdxTag() = default;

// ---------------------------------------------------------------- pages

void Impl::check_usable(const CdxTag& t, bool write) {
  // A removed tag refuses every call, and writes are also refused on a read-only file.
  if (t.gone_) throw StoreError(t.file_->path_, "tag " + t.name_ + " was removed from the index");
  if (write && t.file_->read_only_) throw StoreError(t.file_->path_, "index opened read-only");
}

// Returns the cached node when there is one, otherwise reads and decodes the page and caches it.
// Nodes are held through unique_ptr, so the reference stays valid while the cache grows, until the
// entry is dropped.
Node& Impl::load(CdxTag& t, std::uint32_t offset) {
  CdxFile& f = *t.file_;
  auto it = f.cache_->nodes.find(offset);
  if (it != f.cache_->nodes.end()) {
    // Nodes are cached by offset for the whole file, so a cached node with a different key length
    // means two tags share that page.
    if (it->second->key_length != t.key_length_) f.damaged("page used by two tags");
    return *it->second;
  }
  f.check_page_offset(offset);
  // A page already freed but still held for writing cannot belong to a live tree.
  if (f.cache_->freed.count(offset)) f.damaged("tree refers to a free page");
  unsigned char page[kPage];
  f.read_raw(offset, page, kPage);
  auto node = std::make_unique<Node>();
  node->pad = pad_byte(t.key_type_);
  decode_page(page, offset, t.key_length_, node->pad, f.path_, *node);
  Node& ref = *node;
  f.cache_->nodes[offset] = std::move(node);
  return ref;
}

// The new node is empty and marked at once, so it reaches the dirty list and is written even if
// nothing else changes it.
Node& Impl::new_node(CdxTag& t, bool leaf) {
  CdxFile& f = *t.file_;
  std::uint32_t off = f.allocate_page();
  auto node = std::make_unique<Node>();
  node->offset = off;
  node->key_length = t.key_length_;
  node->pad = pad_byte(t.key_type_);
  node->leaf = leaf;
  Node& ref = *node;
  f.cache_->nodes[off] = std::move(node);
  mark(t, ref);
  return ref;
}

// The dirty flag keeps a node from being queued again while already dirty; the file is flagged as
// changed on every call.
void Impl::mark(CdxTag& t, Node& n) {
  if (!n.dirty) {
    n.dirty = true;
    t.file_->cache_->dirty.push_back(n.offset);
  }
  t.file_->changed_ = true;
}

// Cuts the key to the tag's length and pads it with the tag's pad byte; for a character tag of
// length 5, "AB" becomes "AB" plus three blanks.
std::string Impl::normalize(const CdxTag& t, std::string_view key) {
  std::string k(key.substr(0, static_cast<std::size_t>(t.key_length_)));
  k.resize(static_cast<std::size_t>(t.key_length_), pad_byte(t.key_type_));
  return k;
}

namespace {

// Orders by key, then by record number.
int compare_entry(const Node& n, int i, std::string_view key, std::uint32_t recno) {
  int c = compare_key(n.key(i), key);
  if (c != 0) return c;
  return n.recnos[i] < recno ? -1 : (n.recnos[i] > recno ? 1 : 0);
}

// Gives the first index whose entry is not below the target, or n when all are below. Comparing by
// key alone treats a stored key that starts with a shorter target as equal, so a prefix lands on
// its first match.
int lower_bound(const Node& n, std::string_view key, std::uint32_t recno, bool by_entry) {
  int lo = 0, hi = n.n();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = by_entry ? compare_entry(n, mid, key, recno) : compare_key(n.key(mid), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Copies entries [a, b) of src into dst at position at; for an interior dst, src must carry
// children too.
void insert_entries(Node& dst, int at, const Node& src, int a, int b) {
  const std::size_t kl = static_cast<std::size_t>(dst.key_length);
  dst.keys.insert(static_cast<std::size_t>(at) * kl, src.keys, static_cast<std::size_t>(a) * kl,
                  static_cast<std::size_t>(b - a) * kl);
  dst.recnos.insert(dst.recnos.begin() + at, src.recnos.begin() + a, src.recnos.begin() + b);
  if (!dst.leaf) dst.children.insert(dst.children.begin() + at, src.children.begin() + a, src.children.begin() + b);
}

void erase_entries(Node& n, int a, int b) {
  const std::size_t kl = static_cast<std::size_t>(n.key_length);
  n.keys.erase(static_cast<std::size_t>(a) * kl, static_cast<std::size_t>(b - a) * kl);
  n.recnos.erase(n.recnos.begin() + a, n.recnos.begin() + b);
  if (!n.leaf) n.children.erase(n.children.begin() + a, n.children.begin() + b);
}

// The parent entry takes the child's last key and record number; the child must not be empty.
void set_entry_from_child(Node& parent, int idx, const Node& child) {
  const std::size_t kl = static_cast<std::size_t>(parent.key_length);
  parent.keys.replace(static_cast<std::size_t>(idx) * kl, kl, child.key(child.n() - 1));
  parent.recnos[idx] = child.recnos.back();
}

// Halves a range again and again until each part fits or holds one entry. For example, 40 entries
// that do not fit become [0, 20) and [20, 40), and each is checked again.
void split_ranges(const Node& n, int a, int b, std::vector<std::pair<int, int>>& out) {
  if (b - a <= 1 || node_fits(n, a, b, n.pad)) {
    out.emplace_back(a, b);
    return;
  }
  int mid = (a + b) / 2;
  split_ranges(n, a, mid, out);
  split_ranges(n, mid, b, out);
}

}  // namespace

// ---------------------------------------------------------------- walking

// Interior entries are each the greatest entry of their child: a child's last entry lies
// after the parent's previous entry and not after the entry leading to it. Pages that
// break this (swapped or stray child pointers) would send seeks to the wrong leaf.
void Impl::check_child(CdxTag& t, const Node& parent, int i, const Node& child) {
  // An empty child or an index outside the parent cannot be checked.
  if (child.n() == 0 || i < 0 || i >= parent.n()) return;
  const int last = child.n() - 1;
  auto compare = [&](int j) {
    int c = compare_key(child.key(last), parent.key(j));
    if (c != 0) return c;
    return child.recnos[last] < parent.recnos[j] ? -1 : (child.recnos[last] > parent.recnos[j] ? 1 : 0);
  };
  // The child's last entry must be no greater than parent entry i and greater than entry i - 1.
  if (compare(i) > 0 || (i > 0 && compare(i - 1) <= 0))
    t.file_->damaged("tag " + t.name_ + ": page entries out of order between levels");
}

// Rebuilds the path from root to leaf as (page, index) pairs. A leaf index may equal the leaf's
// count, meaning past its end, which the settle and step helpers then resolve.
void Impl::descend(CdxTag& t, Path& p, std::string_view key, std::uint32_t recno, bool by_entry) {
  p.clear();
  std::uint32_t off = t.root_;
  const Node* parent = nullptr;
  for (;;) {
    // Depth beyond the limit can only come from pages linking back to each other.
    if (static_cast<int>(p.size()) >= kMaxDepth) t.file_->damaged("tag " + t.name_ + ": pages link in a cycle");
    Node& n = load(t, off);
    if (parent) check_child(t, *parent, p.back().second, n);
    int i = lower_bound(n, key, recno, by_entry);
    if (n.leaf) {
      p.emplace_back(off, i);
      return;
    }
    if (n.n() == 0) t.file_->damaged("tag " + t.name_ + ": empty interior page");
    // A target above every entry goes down the last child.
    if (i == n.n()) i = n.n() - 1;
    p.emplace_back(off, i);
    parent = &n;
    off = n.children[i];
  }
}

// Extends the existing path down the first or last child at each level. The path's last element is
// taken as the parent, so the first page reached is checked against it.
void Impl::descend_edge(CdxTag& t, Path& p, std::uint32_t off, bool rightmost) {
  const Node* parent = p.empty() ? nullptr : &load(t, p.back().first);
  for (;;) {
    if (static_cast<int>(p.size()) >= kMaxDepth) t.file_->damaged("tag " + t.name_ + ": pages link in a cycle");
    Node& n = load(t, off);
    if (parent) check_child(t, *parent, p.back().second, n);
    // An empty leaf gets index -1 when rightmost; settle_backward moves past it.
    int i = rightmost ? n.n() - 1 : 0;
    p.emplace_back(off, i);
    if (n.leaf) return;
    if (n.n() == 0) t.file_->damaged("tag " + t.name_ + ": empty interior page");
    parent = &n;
    off = n.children[i];
  }
}

// Walks up from the leaf's parent to the nearest ancestor with a later child, then goes down that
// child's left edge. Returns false at the end of the tree and leaves the path unchanged.
bool Impl::next_leaf(CdxTag& t, Path& p) {
  for (int level = static_cast<int>(p.size()) - 2; level >= 0; --level) {
    Node& parent = load(t, p[level].first);
    if (p[level].second + 1 < parent.n()) {
      ++p[level].second;
      std::uint32_t child = parent.children[p[level].second];
      p.resize(static_cast<std::size_t>(level) + 1);
      descend_edge(t, p, child, false);
      return true;
    }
  }
  return false;
}

bool Impl::prev_leaf(CdxTag& t, Path& p) {
  for (int level = static_cast<int>(p.size()) - 2; level >= 0; --level) {
    Node& parent = load(t, p[level].first);
    // The upper bound keeps the index inside the parent before it is decremented.
    if (p[level].second > 0 && p[level].second <= parent.n()) {
      --p[level].second;
      std::uint32_t child = parent.children[p[level].second];
      p.resize(static_cast<std::size_t>(level) + 1);
      descend_edge(t, p, child, true);
      return true;
    }
  }
  return false;
}

// No walk can visit more leaves than the file has pages plus one, so more hops than that means a
// cycle.
void Impl::count_hop(CdxTag& t, std::uint64_t& hops) {
  if (++hops > t.file_->file_end_ / kPage + 1) t.file_->damaged("tag " + t.name_ + ": pages link in a cycle");
}

// Keeps moving to the first entry of the following leaves until one is in range, which also skips
// empty leaves.
bool Impl::settle_forward(CdxTag& t, Path& p, std::uint64_t& hops) {
  for (;;) {
    Node& leaf = load(t, p.back().first);
    if (p.back().second >= 0 && p.back().second < leaf.n()) return true;
    if (!next_leaf(t, p)) return false;
    count_hop(t, hops);
  }
}

// An index past the leaf's end is clamped to its last entry; a negative one moves to the end of
// earlier leaves.
bool Impl::settle_backward(CdxTag& t, Path& p, std::uint64_t& hops) {
  for (;;) {
    Node& leaf = load(t, p.back().first);
    if (p.back().second >= leaf.n()) p.back().second = leaf.n() - 1;
    if (p.back().second >= 0) return true;
    if (!prev_leaf(t, p)) return false;
    count_hop(t, hops);
  }
}

bool Impl::step_forward(CdxTag& t, Path& p, std::uint64_t& hops) {
  ++p.back().second;
  return settle_forward(t, p, hops);
}

// An index past the end, as descend may leave it, is clamped first, so the decrement reaches the
// leaf's last entry.
bool Impl::step_back(CdxTag& t, Path& p, std::uint64_t& hops) {
  Node& leaf = load(t, p.back().first);
  if (p.back().second > leaf.n()) p.back().second = leaf.n();
  --p.back().second;
  return settle_backward(t, p, hops);
}

// Copies the key and record number into the cursor along with the tag's change stamp, so later
// steps can find the entry again after the tree changes.
void Impl::fill(CdxTag& t, CdxCursor& c, bool ok) {
  c.stamp_ = t.stamp_;
  c.valid_ = ok;
  if (!ok) {
    c.path_.clear();
    c.key_.clear();
    c.recno_ = 0;
    return;
  }
  Node& leaf = load(t, c.path_.back().first);
  c.key_.assign(leaf.key(c.path_.back().second));
  c.recno_ = leaf.recnos[c.path_.back().second];
}

// A descending tag is stored in ascending order like any other (as other xBase engines
// write it) and walked from the other end: its first entry is the greatest key, equal keys
// come in falling record order.

CdxCursor CdxTag::edge(bool rightmost) {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  CdxCursor c;
  Impl::descend_edge(*this, c.path_, root_, rightmost);
  bool ok = rightmost ? Impl::settle_backward(*this, c.path_, c.hops_) : Impl::settle_forward(*this, c.path_, c.hops_);
  Impl::fill(*this, c, ok);
  return c;
}

// In a descending tag the first entry in walking order is the greatest stored one, at the right
// edge.
CdxCursor CdxTag::first() { return edge(descending_); }
CdxCursor CdxTag::last() { return edge(!descending_); }

CdxCursor CdxTag::seek(std::string_view key) {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  CdxCursor c;
  // The target is cut to the key length but not padded, so it works as a prefix.
  std::string_view target = key.substr(0, static_cast<std::size_t>(key_length_));
  bool ok;
  if (!descending_) {
    // Record number 0 with by-key search lands on the first entry whose key starts with the target
    // or is greater.
    Impl::descend(*this, c.path_, target, 0, false);
    ok = Impl::settle_forward(*this, c.path_, c.hops_);
  } else {
    // The last stored entry whose key (as long as the target) is not greater: past every
    // entry equal to the target, then one back.
    Impl::descend(*this, c.path_, target, 0xFFFFFFFFu, true);
    // Returns false when no stored entry lies before that position.
    ok = Impl::step_back(*this, c.path_, c.hops_);
  }
  Impl::fill(*this, c, ok);
  return c;
}

// The cursor key has the full length, so only its first target-length bytes are compared.
bool CdxTag::matches(const CdxCursor& cursor, std::string_view key) const {
  if (!cursor.valid()) return false;
  std::string_view target = key.substr(0, static_cast<std::size_t>(key_length_));
  return std::string_view(cursor.key()).substr(0, target.size()) == target;
}

CdxCursor CdxTag::seek_entry(std::string_view key, std::uint32_t recno) {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  CdxCursor c;
  std::string k = Impl::normalize(*this, key);
  // In ascending order this lands on the first entry not below (key, recno).
  Impl::descend(*this, c.path_, k, recno, true);
  bool ok = Impl::settle_forward(*this, c.path_, c.hops_);
  if (descending_) {
    bool exact = false;
    if (ok) {
      Node& leaf = Impl::load(*this, c.path_.back().first);
      int i = c.path_.back().second;
      exact = leaf.key(i) == k && leaf.recnos[i] == recno;
    }
    if (!exact) {
      // The next entry in walking order is the stored one before it.
      Impl::descend(*this, c.path_, k, recno, true);
      ok = Impl::step_back(*this, c.path_, c.hops_);
    }
  }
  Impl::fill(*this, c, ok);
  return c;
}

// A descending tag walks the stored order backward.
bool CdxTag::next(CdxCursor& c) { return descending_ ? step_stored_back(c) : step_stored_forward(c); }
bool CdxTag::prev(CdxCursor& c) { return descending_ ? step_stored_forward(c) : step_stored_back(c); }

bool CdxTag::step_stored_forward(CdxCursor& c) {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  if (!c.valid_) return false;
  bool ok;
  // A changed stamp means the saved path may be stale, so the entry is found again by its saved
  // key and record number. If it is still there the cursor steps past it; if it was removed, the
  // entry reached is already the next one.
  if (c.stamp_ != stamp_) {
    std::string key = c.key_;
    std::uint32_t recno = c.recno_;
    Impl::descend(*this, c.path_, key, recno, true);
    ok = Impl::settle_forward(*this, c.path_, c.hops_);
    if (ok) {
      Node& leaf = Impl::load(*this, c.path_.back().first);
      int i = c.path_.back().second;
      if (leaf.key(i) == key && leaf.recnos[i] == recno) ok = Impl::step_forward(*this, c.path_, c.hops_);
    }
  } else {
    ok = Impl::step_forward(*this, c.path_, c.hops_);
  }
  Impl::fill(*this, c, ok);
  return ok;
}

bool CdxTag::step_stored_back(CdxCursor& c) {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  if (!c.valid_) return false;
  // Descending lands on the saved entry or on the next greater one; one step back gives the
  // previous entry either way.
  if (c.stamp_ != stamp_) {
    std::string key = c.key_;
    std::uint32_t recno = c.recno_;
    Impl::descend(*this, c.path_, key, recno, true);
  }
  bool ok = Impl::step_back(*this, c.path_, c.hops_);
  Impl::fill(*this, c, ok);
  return ok;
}

// Adds up the entry counts of every leaf from left to right; each leaf counts as a hop, so a cycle
// is caught. A tree whose only page is an empty leaf gives 0.
std::uint64_t CdxTag::count() {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  Path p;
  std::uint64_t hops = 0, total = 0;
  Impl::descend_edge(*this, p, root_, false);
  do {
    total += static_cast<std::uint64_t>(Impl::load(*this, p.back().first).n());
    Impl::count_hop(*this, hops);
  } while (Impl::next_leaf(*this, p));
  return total;
}

std::string CdxTag::key_for(const RecordRef& record) const {
  if (!key_compiled_) throw StoreError(file_->path_, "tag " + name_ + ": key expression not compiled");
  std::string k = key_compiled_->key(record);
  // Longer keys are cut and shorter ones padded to the tag's key length.
  k.resize(static_cast<std::size_t>(key_length_), cdx::pad_byte(key_type_));
  return k;
}

bool CdxTag::includes(const RecordRef& record) const {
  // Without a compiled FOR condition every record belongs to the tag.
  return !for_compiled_ || for_compiled_->is_true(record);
}

bool CdxTag::depends_on(std::size_t from, std::size_t to) const {
  // Without a compiled key expression, any byte range is taken as a dependency.
  if (!key_compiled_) return true;
  return key_compiled_->expression().reads_bytes(from, to) || (for_compiled_ && for_compiled_->reads_bytes(from, to));
}

// ---------------------------------------------------------------- changes

void Impl::update_ancestors(CdxTag& t, Path& p, int level) {
  // Copies each changed last entry up into its parent. It stops as soon as the parent entry that
  // changed is not that parent's last, because the levels above do not change then.
  for (int l = level - 1; l >= 0; --l) {
    Node& parent = load(t, p[l].first);
    Node& child = load(t, p[l + 1].first);
    int idx = p[l].second;
    if (child.n() == 0 || idx < 0 || idx >= parent.n()) return;
    set_entry_from_child(parent, idx, child);
    mark(t, parent);
    if (idx != parent.n() - 1) return;
  }
}

// Joins the node's neighbours to each other; the node's own links stay as they were.
void Impl::unlink(CdxTag& t, Node& n) {
  std::uint32_t left = n.left, right = n.right;
  if (left != kNone) {
    Node& l = load(t, left);
    l.right = right;
    mark(t, l);
  }
  if (right != kNone) {
    Node& r = load(t, right);
    r.left = left;
    mark(t, r);
  }
}

// New pages take every range but the last, and the original page keeps the last range. Its offset
// and its last entry therefore stay the same, so the parent entry that already names it stays
// correct. With two halves, a new page m gets the first half and m's last entry goes into the
// parent just before nd's.
void Impl::split(CdxTag& t, Path& p, int level) {
  Node& nd = load(t, p[level].first);
  std::vector<std::pair<int, int>> ranges;
  split_ranges(nd, 0, nd.n(), ranges);
  if (ranges.size() <= 1) return;
  const int k = static_cast<int>(ranges.size());
  std::vector<Node*> pieces;
  for (int j = 0; j + 1 < k; ++j) {
    Node& m = new_node(t, nd.leaf);
    insert_entries(m, 0, nd, ranges[j].first, ranges[j].second);
    pieces.push_back(&m);
  }
  // Leaves nd with only the last range.
  erase_entries(nd, 0, ranges[k - 1].first);
  pieces.push_back(&nd);
  std::uint32_t left_of = nd.left;
  for (int j = 0; j + 1 < k; ++j) {
    pieces[j]->left = j == 0 ? left_of : pieces[j - 1]->offset;
    pieces[j]->right = pieces[j + 1]->offset;
  }
  // The original page now sits right of the last new page.
  nd.left = pieces[k - 2]->offset;
  mark(t, nd);
  // The old left neighbour must point at the first new page.
  if (left_of != kNone) {
    Node& l = load(t, left_of);
    l.right = pieces[0]->offset;
    mark(t, l);
  }
  if (level == 0) {
    nd.root = false;
    // A root split adds a level: the new root gets one entry per piece, with the original page
    // last.
    Node& r = new_node(t, false);
    r.root = true;
    for (Node* m : pieces) {
      r.keys.append(m->key(m->n() - 1));
      r.recnos.push_back(m->recnos.back());
      r.children.push_back(m->offset);
    }
    t.root_ = r.offset;
    t.header_dirty_ = true;
    // Index k - 1 in the new root leads to the original page, so the path still reaches the same
    // leaf.
    p.insert(p.begin(), {r.offset, k - 1});
    if (!node_fits(r, 0, r.n(), r.pad)) split(t, p, 0);
    return;
  }
  Node& parent = load(t, p[level - 1].first);
  int idx = p[level - 1].second;
  Node add;
  add.key_length = t.key_length_;
  add.leaf = false;
  for (int j = 0; j + 1 < k; ++j) {
    add.keys.append(pieces[j]->key(pieces[j]->n() - 1));
    add.recnos.push_back(pieces[j]->recnos.back());
    add.children.push_back(pieces[j]->offset);
  }
  // The entries for the new pages go just before the parent entry for nd, which moves to idx + k -
  // 1.
  insert_entries(parent, idx, add, 0, add.n());
  p[level - 1].second = idx + k - 1;
  mark(t, parent);
  // The parent may now be over capacity, so splits can climb to the root.
  if (!node_fits(parent, 0, parent.n(), parent.pad)) split(t, p, level - 1);
}

bool CdxTag::insert(std::string_view key, std::uint32_t recno) {
  Impl::check_usable(*this, true);
  file_->begin_change();
  file_->evict_if_needed();
  std::string k = Impl::normalize(*this, key);
  Path p;
  // The uniqueness test compares keys only: any stored entry with the same key makes the call
  // return false with nothing inserted.
  if (unique_) {
    std::uint64_t hops = 0;
    Impl::descend(*this, p, k, 0, false);
    if (Impl::settle_forward(*this, p, hops) && Impl::load(*this, p.back().first).key(p.back().second) == k) {
      return false;
    }
  }
  // Searching by key and record number puts duplicates in record-number order.
  Impl::descend(*this, p, k, recno, true);
  Node& leaf = Impl::load(*this, p.back().first);
  int i = p.back().second;
  // A one-entry temporary node lets insert_entries do the insertion.
  Node one;
  one.key_length = key_length_;
  one.keys = k;
  one.recnos.push_back(recno);
  insert_entries(leaf, i, one, 0, 1);
  Impl::mark(*this, leaf);
  // Bumping the stamp tells cursors that their saved paths may be stale.
  ++stamp_;
  const int level = static_cast<int>(p.size()) - 1;
  // A new last entry of the leaf changes what the parent entries above must hold.
  if (i == leaf.n() - 1) Impl::update_ancestors(*this, p, level);
  if (!node_fits(leaf, 0, leaf.n(), leaf.pad)) Impl::split(*this, p, level);
  return true;
}

// Fixes the tree upward after an entry is removed at the given level. At the root it collapses
// single-child interior roots and turns an empty interior root into an empty leaf. Lower down it
// frees empty pages, or merges a small page into a sibling, then repeats for the parent.
void Impl::after_removal(CdxTag& t, Path& p, int level, bool last_changed) {
  Node* nd = &load(t, p[level].first);
  if (level == 0) {
    // Each collapse frees the old root and makes its only child the root, without siblings.
    while (!nd->leaf && nd->n() == 1) {
      std::uint32_t child = nd->children[0];
      t.file_->free_page(nd->offset);
      Node& c = load(t, child);
      c.root = true;
      c.left = c.right = kNone;
      mark(t, c);
      t.root_ = child;
      t.header_dirty_ = true;
      nd = &c;
    }
    if (!nd->leaf && nd->n() == 0) {
      nd->leaf = true;
      nd->children.clear();
      mark(t, *nd);
    }
    return;
  }
  // An empty page is unlinked and freed, and its parent entry is removed. If that entry was the
  // parent's last, the parent's new last entry is copied upward.
  if (nd->n() == 0) {
    unlink(t, *nd);
    t.file_->free_page(nd->offset);
    Node& parent = load(t, p[level - 1].first);
    int idx = p[level - 1].second;
    erase_entries(parent, idx, idx + 1);
    mark(t, parent);
    bool parent_last = idx == parent.n();
    p.resize(static_cast<std::size_t>(level));
    if (parent_last && parent.n() > 0) {
      p[level - 1].second = parent.n() - 1;
      update_ancestors(t, p, level - 1);
    }
    after_removal(t, p, level - 1, false);
    return;
  }
  if (last_changed) update_ancestors(t, p, level);
  // A leaf is small below a quarter of the leaf space, and an interior page at a quarter of its
  // capacity or with a single entry.
  bool small = nd->leaf ? leaf_bytes(*nd, 0, nd->n(), nd->pad) * 4 < kLeafSpace
                        : (nd->n() * 4 <= interior_capacity(nd->key_length) || nd->n() == 1);
  if (!small) return;
  Node& parent = load(t, p[level - 1].first);
  int idx = p[level - 1].second;
  // Tests the merge on a temporary copy, so neither page changes when the result would not fit.
  auto merged_fits = [&](const Node& a, const Node& b) {
    Node m;
    m.key_length = a.key_length;
    m.leaf = a.leaf;
    m.pad = a.pad;
    insert_entries(m, 0, a, 0, a.n());
    insert_entries(m, m.n(), b, 0, b.n());
    return node_fits(m, 0, m.n(), m.pad);
  };
  // Merging into the right sibling is tried first. Its last entry is unchanged, so only nd's
  // parent entry has to go.
  if (idx + 1 < parent.n()) {
    Node& right = load(t, parent.children[idx + 1]);
    if (right.leaf == nd->leaf && merged_fits(*nd, right)) {
      insert_entries(right, 0, *nd, 0, nd->n());
      mark(t, right);
      unlink(t, *nd);
      t.file_->free_page(nd->offset);
      erase_entries(parent, idx, idx + 1);
      mark(t, parent);
      p.resize(static_cast<std::size_t>(level));
      after_removal(t, p, level - 1, false);
      return;
    }
  }
  // Otherwise the left sibling is merged into nd, which keeps its offset and its parent entry; the
  // left sibling's entry is removed and the path index moves down by one.
  if (idx > 0 && idx < parent.n()) {
    Node& left = load(t, parent.children[idx - 1]);
    if (left.leaf == nd->leaf && merged_fits(left, *nd)) {
      insert_entries(*nd, 0, left, 0, left.n());
      mark(t, *nd);
      unlink(t, left);
      t.file_->free_page(left.offset);
      erase_entries(parent, idx - 1, idx);
      mark(t, parent);
      p.resize(static_cast<std::size_t>(level));
      p[level - 1].second = idx - 1;
      after_removal(t, p, level - 1, false);
    }
  }
}

bool CdxTag::erase(std::string_view key, std::uint32_t recno) {
  Impl::check_usable(*this, true);
  file_->begin_change();
  file_->evict_if_needed();
  std::string k = Impl::normalize(*this, key);
  Path p;
  std::uint64_t hops = 0;
  // Looks for the exact entry first, which works when duplicates are in record-number order.
  Impl::descend(*this, p, k, recno, true);
  bool found = false;
  if (Impl::settle_forward(*this, p, hops)) {
    Node& leaf = Impl::load(*this, p.back().first);
    found = leaf.key(p.back().second) == k && leaf.recnos[p.back().second] == recno;
  }
  if (!found) {  // duplicates not in record order (written elsewhere): look through them
    Impl::descend(*this, p, k, 0, false);
    bool ok = Impl::settle_forward(*this, p, hops);
    while (ok) {
      Node& leaf = Impl::load(*this, p.back().first);
      if (leaf.key(p.back().second) != k) break;
      if (leaf.recnos[p.back().second] == recno) {
        found = true;
        break;
      }
      ok = Impl::step_forward(*this, p, hops);
    }
  }
  if (!found) return false;
  Node& leaf = Impl::load(*this, p.back().first);
  int i = p.back().second;
  bool was_last = i == leaf.n() - 1;
  erase_entries(leaf, i, i + 1);
  Impl::mark(*this, leaf);
  ++stamp_;
  // The last-entry flag is passed only when the leaf still has entries; an emptied leaf is handled
  // by the empty-page branch.
  Impl::after_removal(*this, p, static_cast<int>(p.size()) - 1, was_last && leaf.n() > 0);
  return true;
}

// ---------------------------------------------------------------- whole-tree walks

std::vector<std::uint32_t> Impl::all_pages(CdxTag& t) {
  // Collects every page of the tree breadth-first from the root, each only once, with a depth
  // limit against cycles.
  std::vector<std::uint32_t> pages;
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> level{t.root_};
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= kMaxDepth) t.file_->damaged("tag " + t.name_ + ": pages link in a cycle");
    std::vector<std::uint32_t> next;
    for (std::uint32_t off : level) {
      if (!seen.insert(off).second) continue;
      pages.push_back(off);
      Node& n = load(t, off);
      if (!n.leaf) next.insert(next.end(), n.children.begin(), n.children.end());
    }
    level.swap(next);
  }
  return pages;
}

// Walks the tree level by level and throws on the first broken rule, stopping at the first level
// made of leaves.
void CdxTag::verify() {
  Impl::check_usable(*this, false);
  file_->evict_if_needed();
  auto fail = [&](const std::string& what) { file_->damaged("tag " + name_ + ": " + what); };
  // Level by level: every interior entry names its child's last entry, every level's
  // pages are linked left to right, keys are in order.
  std::vector<std::uint32_t> level{root_};
  std::unordered_set<std::uint32_t> seen;
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) fail("pages link in a cycle");
    std::vector<std::uint32_t> next;
    bool leaves = false, interiors = false;
    // The previous entry carries across page boundaries, so order is checked along the whole
    // level, record numbers included.
    std::string prev_key;
    std::uint32_t prev_recno = 0;
    bool have_prev = false;
    for (std::size_t j = 0; j < level.size(); ++j) {
      std::uint32_t off = level[j];
      // Pages seen on any earlier level count too, so shared children are caught.
      if (!seen.insert(off).second) fail("page reached twice");
      Node& n = Impl::load(*this, off);
      (n.leaf ? leaves : interiors) = true;
      if (n.root != (depth == 0)) fail("root flag misplaced");
      std::uint32_t want_left = j == 0 ? kNone : level[j - 1];
      std::uint32_t want_right = j + 1 == level.size() ? kNone : level[j + 1];
      if (n.left != want_left || n.right != want_right) fail("sibling links broken");
      // Only a root that is a leaf may be empty.
      if (n.n() == 0 && !(depth == 0 && n.leaf)) fail("empty page");
      for (int i = 0; i < n.n(); ++i) {
        if (have_prev) {
          int c = cdx::compare_key(prev_key, n.key(i));
          if (c > 0 || (c == 0 && prev_recno > n.recnos[i])) fail("entries out of order");
        }
        prev_key.assign(n.key(i));
        prev_recno = n.recnos[i];
        have_prev = true;
        if (!n.leaf) {
          Node& child = Impl::load(*this, n.children[i]);
          // Unlike decoding, this requires an exact match between each interior entry and its
          // child's last key and record number.
          if (child.n() == 0 || child.key(child.n() - 1) != n.key(i) || child.recnos.back() != n.recnos[i]) {
            fail("interior entry does not match its page");
          }
          next.push_back(n.children[i]);
        }
      }
    }
    // A level holding both kinds of page means the leaves are not all at the same depth.
    if (leaves && interiors) fail("leaves at different depths");
    if (leaves) return;
    level.swap(next);
  }
}

}  // namespace store
