/*
 * Parses the files the official program leaves for a transmitted declaration. Fixed positions on
 * the ".DEC" first line give receipt numbers, completed with two modulus-11 check digits. The
 * typed lines of a ".REC" give the CPF, delivery date and rectification count, and become
 * observation lines of at most 75 characters. It also derives the transmitted-declarations folder
 * from the official program's folder. Nothing here opens tables or files.
 */
#include "register/receipts.h"

#include <cctype>

#include "util/accent_folding.h"
#include "util/decimal.h"
#include "util/docnum.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

// Characters first..last (1-based, inclusive) of a line; short lines give what they hold.
std::string chars(const std::string& line, std::size_t first, std::size_t last) {
  // If first lies beyond the line the result is "", and last is clipped to the line; e.g.
  // chars("ABCDE", 4, 9) is "DE".
  if (first == 0 || first > line.size()) return "";
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

// Only digits count and any other character is skipped: " 12a3" gives 123, and a blank field gives
// 0.
int number(const std::string& text) {
  int n = 0;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) n = n * 10 + (c - '0');
  return n;
}

std::string date_text(const std::string& day, const std::string& month, const std::string& year) {
  return day + "/" + month + "/" + year;
}

// Right-aligns in ten columns, e.g. 2021 becomes six blanks followed by "2021".
std::string pad10(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

std::string upper_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Message text of the authority, as the observations table can keep it: accents folded,
// control characters dropped.
std::string cleaned(const std::string& text) {
  std::string folded = util::CONVCAR(text), out;
  for (char c : folded)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

}  // namespace

std::string receipt_with_check_digits(const std::string& ten_digits) {
  std::string first = util::MODULO_11(ten_digits, '0');
  // The second check digit is computed over the ten digits followed by the first check digit.
  std::string second = util::MODULO_11(ten_digits + first, '0');
  return ten_digits + first + second;
}

std::optional<DecReceipts> parse_dec_line(const std::string& line, int kind) {
  DecReceipts r;
  if (kind == 2) {
    // Kind 2 keeps the ten digits at 102–111 as they are, without check digits.
    if (line.size() < 111) return std::nullopt;
    r.reciboate = chars(line, 102, 111);
    return r;
  }
  if (line.size() < 213) return std::nullopt;
  // A "1" at character 21 marks a rectifying declaration, and only then is the receipt at 124–133
  // taken.
  r.rectifying = chars(line, 21, 21) == "1";
  r.nrorecibo = r.rectifying ? receipt_with_check_digits(chars(line, 124, 133)) : std::string(12, ' ');
  r.reciboatu = receipt_with_check_digits(chars(line, 165, 174));
  r.reciboant = receipt_with_check_digits(chars(line, 204, 213));
  return r;
}

RecContents parse_rec_lines(const std::vector<std::string>& lines, int filing_year) {
  RecContents rc;
  // Each line is taken as a copy so that trailing CR/LF can be stripped; otherwise the MC text
  // length below would be shifted.
  for (std::string line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::string type = chars(line, 1, 2);
    // Lines after "TC" are ignored, and lines of any unlisted type are skipped.
    if (type == "TC") break;
    if (type == "HC") {
      rc.cpf = chars(line, 3, 13);
    } else if (type == "RC") {
      // The date is DDMMYYYY at 17–24, e.g. "15032024" gives day 15, month 3, year 2024.
      rc.delivered = util::Date::from_ymd(number(chars(line, 21, 24)), number(chars(line, 19, 20)),
                                          number(chars(line, 17, 18)));
    } else if (type == "NC") {
      // An NC line with zero at 3–5 adds nothing. The fine at 140–153 is in cents: 12345 gives
      // 123.45.
      if (number(chars(line, 3, 5)) > 0) {
        util::Decimal fine = util::Decimal(number(chars(line, 140, 153))) / util::Decimal(100);
        std::string amount(util::trim(util::TRANSFORM(fine, "@Ez 999,999,999.99")));
        rc.observations.push_back("Existe multa de R$ " + amount + " datado de " +
                                  date_text(chars(line, 136, 137), chars(line, 134, 135), chars(line, 130, 133)) +
                                  " com " + chars(line, 138, 139) + " meses de atraso");
      }
    } else if (type == "VC") {
      // Characters 3 to 7 flag pending years. With filing year 2024, a "1" at character 3 names
      // 2023, and a "1" at character 7 names 2019.
      for (int k = 1; k <= 5; ++k)
        if (chars(line, static_cast<std::size_t>(k) + 2, static_cast<std::size_t>(k) + 2) == "1")
          rc.observations.push_back("Existe pendencia na declaracao de " + pad10(filing_year - k));
      rc.nretif = number(chars(line, 8, 10));
      rc.retifica = rc.nretif > 0 ? "S" : " ";
      std::string when = date_text(chars(line, 12, 13), chars(line, 14, 15), chars(line, 16, 19));
      if (chars(line, 11, 11) == "1") rc.observations.push_back("Existe debito Pendente em " + when);
      if (chars(line, 20, 20) == "1")
        rc.observations.push_back("Existe Saldo de Restituicao na Receita nao resgatado em " + when);
      rc.has_vc = true;
      // This count includes the observations this VC line itself just added.
      rc.observations_before_vc = rc.observations.size();
    } else if (type == "MC") {
      // The MC text runs from character 3 with its last 14 characters dropped, and a line of 16 or
      // fewer gives nothing. The cleaned text is cut into 75-character lines, e.g. 160 characters
      // give 75, 75 and 10.
      std::string text = line.size() > 16 ? line.substr(2, line.size() - 2 - 14) : "";
      text = cleaned(text);
      for (std::size_t at = 0; at < text.size(); at += 75) rc.observations.push_back(text.substr(at, 75));
    }
  }
  return rc;
}

std::optional<std::string> transmitted_declarations_folder(const std::string& official_folder, int kind,
                                                           const std::string& year4) {
  std::string folder = official_folder;
  // The search is upper-case but the cut is made on the original text; e.g. "C:/IRPF/Aplicacao/"
  // becomes "C:/IRPF/TRANSMITIDAS".
  std::size_t at = upper_ascii(folder).find("APLICACAO");
  if (at != std::string::npos) folder.resize(at);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += "TRANSMITIDAS";
  if (kind == 2) {
    std::size_t year = folder.find("20");
    if (year == std::string::npos) return std::nullopt;
    // The first "20" anywhere in the path is the one replaced, e.g. "C:/IRPF2024/TRANSMITIDAS"
    // with year4 "2023" gives "C:/IRPF2023/TRANSMITIDAS".
    folder.replace(year, std::min<std::size_t>(4, folder.size() - year), year4);
  }
  return folder;
}

}  // namespace registry
