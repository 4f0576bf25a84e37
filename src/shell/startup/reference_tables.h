#pragma once
// The code and reference tables that come with the program (banks, municipalities,
// countries, occupations, asset, dependant, debt and payment codes, SELIC rates, street
// types, statuses, the account plan ...): installed into the base folder from the data
// files shipped with the program when they are missing, and completed by the
// structure-upgrade command with the rows an older copy lacks.
#include <string>
#include <vector>

namespace shell {

// The folder of the shipped data files: $RENDAX_DATA when set, else "data" beside the
// program, "../share/rendax2023/data" from it, or the source tree's "data" folder.
// Empty when none holds the data.
std::string reference_data_folder();

// A shipped data file that cannot be read: the lines of the message naming the table, the
// file and (for a fault inside it) the line. CP850.
struct ReferenceProblem {
  std::string table;  // file name of the table ("TABMUNI")
  std::vector<std::string> lines;
};

struct ReferenceOutcome {
  std::vector<std::string> tables;        // tables created (or completed), by file name
  std::vector<int> rows_added;            // rows added to each of them
  std::vector<ReferenceProblem> problems;  // tables left alone, with the reason
};

// Creates every supplied table missing from `base_folder` (the catalogue's base folder)
// from the files in `data_folder`, with its indexes; tables without shipped data are
// created empty. A table that exists is not touched. A missing or malformed data file
// stops that table only.
ReferenceOutcome install_reference_tables(const std::string& data_folder);

// Appends to each supplied table of the base folder the shipped rows whose code it does not
// have (deleted records count as present); existing rows stay as the office left them.
ReferenceOutcome add_missing_reference_rows(const std::string& data_folder);

// Start-up: installs what is missing and shows a message for each table that could not be.
void install_missing_reference_tables();

}  // namespace shell
