/*
 * Checks a typed income kind letter and says whether to accept it and what to show. At where 1, T,
 * A and O pass and anything else is refused. T also warns when the mode is totals-only or inverse,
 * `CODAT` is 11 and `CDPRO` is a listed occupation. Elsewhere a blank passes, A and O warn when a
 * CPF is filled, and T warns when the payer's CPF is missing.
 */
#include "tax/income_letters.h"

#include "tax/self_employed.h"
#include "util/codepage.h"

namespace tax {
namespace {

const decl::Text kCODAT{"CODAT"};
const decl::Text kCDPRO{"CDPRO"};

// A string counts as filled only when it has a non-blank character, so an empty string is not
// filled.
bool filled(const std::string& s) { return s.find_first_not_of(' ') != std::string::npos; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Occupations of liberal professionals whose income needs the beneficiary's CPF.
bool liberal_professional(const std::string& code) {
  for (const char* c : {"225", "226", "229", "241", "255"})
    if (code == c) return true;
  return false;
}

}  // namespace

LetterCheck CHECK_LETRA(const std::string& typed, int where, const decl::Variables& vars, const std::string& payer_cpf,
                        const std::string& beneficiary_cpf) {
  // Comparisons use the trimmed letter, while the error messages echo the text exactly as typed.
  const std::string letter = trimmed(typed);
  if (where == 1) {
    if (letter == "T") {
      int mode = leao_mode(vars);
      std::string occupation = trimmed(vars[kCDPRO]);
      if ((mode == kTotalsOnly || mode == kInverse) && trimmed(vars[kCODAT]) == "11" &&
          liberal_professional(occupation))
        return {true,
                {u8"Não deve ser preenchido aqui para Profisionais Liberais"_cp,
                 u8"Com ocupação código "_cp + occupation + u8" como é esse contribuinte."_cp,
                 u8"Use o modo 1 ou 3, pois é preciso o CPF do Beneficiário"_cp},
                8};
      return {};
    }
    if (letter == "O" || letter == "A") return {};
    // Only this return and the last one refuse the value. The warnings above and below return `ok`
    // true with a message.
    return {false,
            {"O caracter " + typed + u8" digitado está errado"_cp, "Preencha com a letra T para Trabalho autonomo",
             "Preencha com a letra A se o rendimento for Aluguel", "Preencha com a letra O se Outros rendimentos"},
            8};
  }
  // Outside where 1 a blank kind is accepted silently, whereas at where 1 a blank falls through to
  // the refusal above.
  if (letter.empty()) return {};
  if (letter == "O" || letter == "A") {
    const std::string word = letter == "O" ? "outros" : "aluguel";
    if (filled(payer_cpf)) {
      std::vector<std::string> lines{"Para " + word + u8" não é conveniente ter o CPF do pagador"_cp};
      if (filled(beneficiary_cpf)) lines.push_back(u8"e nem preenchido o CPF do Beneficiário"_cp);
      return {true, lines, 8};
    }
    if (filled(beneficiary_cpf))
      return {true, {"Para " + word + u8" não é conveniente ter o CPF do Beneficiário"_cp}, 8};
    return {};
  }
  if (letter == "T") {
    if (!filled(payer_cpf)) return {true, {u8"Para Trabalho Autônomo é necessário ter o CPF do pagador"_cp}, 8};
    return {};
  }
  return {false,
          {"O caracter " + typed + u8" digitado está errado"_cp, "Preencha com a letra T para Trabalho autonomo",
           "Preencha com a letra A para rendimento de Aluguel", "Preencha com a letra O para Outros rendimentos"},
          8};
}

}  // namespace tax
