#pragma once
// The taxpayer's detail rows, wherever they are: the terminal's work copies of an open
// declaration, or the folder's shared tables read without a screen (batch commands).
// Computations read rows through this interface only, so the same code serves both.
#include <functional>

namespace store {
class Table;
}

namespace decl {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Calls `visit` with the table standing on each of the taxpayer's rows of declaration
  // table 1..21 (deleted rows skipped), in the table's stored order. A table the taxpayer
  // has no rows in calls nothing.
  virtual void for_each_row(int table, const std::function<void(const store::Table&)>& visit) = 0;
};

// The work copies of the open declaration (slot table + 20 of the catalogue); the record
// each copy stands on is kept.
class WorkCopyRows : public RowSource {
 public:
  void for_each_row(int table, const std::function<void(const store::Table&)>& visit) override;
};

}  // namespace decl
