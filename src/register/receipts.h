#pragma once
// What the official program leaves of a transmitted declaration: the first line of its
// ".DEC" file (receipt numbers) and the lines of its ".REC" receipt file (delivery date,
// fines, pending years, messages). Plain parsing; positions are 1-based as the files
// are described.
#include <optional>
#include <string>
#include <vector>

#include "util/date.h"

namespace registry {

// A receipt number of 12: the ten digits given and their two check digits (modulus 11,
// computed twice).
std::string receipt_with_check_digits(const std::string& ten_digits);

struct DecReceipts {
  bool rectifying = false;
  std::string nrorecibo;  // the rectified declaration's receipt (12 blanks when not rectifying)
  std::string reciboatu;  // this year's receipt
  std::string reciboant;  // last year's receipt
  std::string reciboate;  // kind 2: the receipt of the year before the base year (10 digits)
};
// Kind 1: this year's transmissions; kind 2: the year before the base year. Nullopt when
// the line is too short to hold the numbers.
std::optional<DecReceipts> parse_dec_line(const std::string& line, int kind);

struct RecContents {
  std::string cpf;                        // "HC" line
  util::Date delivered;                   // "RC" line
  std::vector<std::string> observations;  // CP850, in file order
  bool has_vc = false;                    // a "VC" line was read
  int nretif = 0;                         // "VC": rectification count
  std::string retifica = " ";             // "S" when rectifications > 0
  bool complete_before_vc = false;        // observations made before the "VC" line
  std::size_t observations_before_vc = 0;
};
// Reads until a "TC" line; `filing_year` names the pending years (filing year - k).
RecContents parse_rec_lines(const std::vector<std::string>& lines, int filing_year);

// The folder of transmitted declarations under the official program's folder: the part
// before "APLICACAO" (upper-case search) + "TRANSMITIDAS". Kind 2 puts `year4` in place of
// the year that starts at the first "20" (four characters, so that the separator after
// the year stays); nullopt when kind 2 finds no "20".
std::optional<std::string> transmitted_declarations_folder(const std::string& official_folder, int kind,
                                                           const std::string& year4);

}  // namespace registry
