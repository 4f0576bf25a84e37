#pragma once
// The terminal's work copies of the open declaration and the folder's shared declaration
// tables, opened through the catalogue.
//
// Work copy of table n (1..21, not 13): "TMP_" + nn + terminal in the work folder, slot
// n + 20. While a declaration is loaded or saved, the shared table in hand is opened in a
// slot of its own (kSharedTableSlot), so that no work copy has to leave its slot for it.
#include <string>

namespace store {
class Table;
}

namespace decl {

inline constexpr int kSharedTableSlot = 99;
inline constexpr int kRegisterTable = 9;
inline constexpr int kMonthlyTable = 12;

// Tables that have a work copy, in the order they are loaded and saved.
bool has_work_copy(int table);

std::string work_copy_path(int table);          // with ".dbf"
std::string shared_table_path(int table);       // with ".dbf"
// The work copy's file, its index files and leftovers removed (a stale copy must never be
// read as this taxpayer's).
void remove_work_copy(int table);
// Opens the work copy exclusively in its slot (created empty when missing) with its single
// index built anew under `key` (the loading key when empty).
bool open_work_copy(int table, const std::string& key = "");
// Opens shared table n with its indexes in kSharedTableSlot (exclusive or shared); false
// when another workstation holds it (nothing is told to the user).
bool open_shared_table(int table, bool exclusive);
void close_shared_table();
// The record `from` stands on appended to `to` (same layout), field by field.
void append_copy_of(const store::Table& from, store::Table& to);
// The key of the taxpayer's records: the CPF padded to the field's 11 characters.
std::string cpf_key(const std::string& cpf);

}  // namespace decl
