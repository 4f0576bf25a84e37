/*
 * Builds the footer hint lines and writes them through shell::MENS. footer_text maps a hint number
 * to its fixed text, choosing between two texts for hints 7 and 12 from the flags. MRODAPE writes
 * that text; MRODA and MRODA1 put a fixed key list before the caller's text, and MRODA2 writes the
 * caller's text as it is. Each of them goes through write_footer, so every line is centred by
 * centred_footer, padded on the left only and never cut.
 */
#include "entry/footer.h"

#include "platform/screen_buffer.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"

namespace entry {
namespace {

// The text is centred here, so callers pass only the bare hint.
void write_footer(const std::string& text) { shell::MENS(0, centred_footer(text)); }

}  // namespace

// Hint numbers outside 1 to 20 fall to the default and give an empty text, which is still written.
std::string footer_text(int k, bool simplified_model, bool monthly_tax_paid) {
  switch (k) {
    case 1: return "Alt F4=Tela Aux. Crtl Enter= Envia p/ Tela Aux. Alt U Valores mensais";
    case 2:
      return "Alt F1=Tela Aux. Ctrl Enter=Envia p/Tela Aux. Alt +=Edita todos campos Ctrl O=Origem nos bens";
    case 3:
      return u8"Alt F5=Tela Aux. Ctrl Enter=Envia p/Tela Aux. Alt O=Organiza Alt P=Lança parcelas Alt Q=Mostra Imóveis"_cp;
    case 4: return "[Tab]=Muda para Dependentes";
    case 5: return "INS=Inclui DEL=Elimina TAB=Fim pag Alt Z ou X=Zoom";
    case 6: return "Tab=Pagamentos efetuados";
    case 7:
      return simplified_model ? "Ctrl S=Muda para completo"
                              : "Ctrl S=Muda p/simplificado [Ctrl Enter]=Preenche valores mensais [ESC] Tela inicial ";
    case 8: return "Selecione a impressora com [S]";
    case 9: return "INS=Inclui DEL=Elimina TAB=Volta Alt L=n linhas ";
    case 10:
      return "[F1 Ordem Nome][F2 Ordem CPF][F3 Ordem Status][Marque com S nos nomes][Esc termina][Alt+ Marca todos]"
             "[ALT- Desmarca]";
    case 11: return u8"TAB=Cálculo do Imposto"_cp;
    case 12:
      // The fixed part is made a std::string first so that operator+ can append the mode text. The
      // two mode texts are padded to the same length, so switching modes leaves no stray
      // characters behind.
      return std::string(u8"Alt A ou mouse no Número() Muda o modo de preenchimento - Alt N ou mouse no * Muda o "
                         u8"pagamento para "_cp) +
             (monthly_tax_paid ? u8"LEÃO PAGO  "_cp : u8"LEÃO DEVIDO"_cp);
    case 13: return u8"[ESC] Volta p/ Declaração [INS] Inclui um Ganho [DEL] Elimina o Ganho"_cp;
    case 14: return "Alt U=Valor mensal";
    case 15: return u8"Digite só o valor do INSS. Os valores da pensão e dependentes vem da tela 4"_cp;
    case 16: return u8"ENTER no mês calcula o custo | ESC - Sai"_cp;
    case 17: return u8"Shift TAB - volta para cálculos"_cp;
    case 18: return u8"Anote informações. INS=Inclui ALT L inclui n linhas. Ctrl Enter vai p/ erro."_cp;
    case 19: return "Anote dados repetitivos - Crtl Enter - Transfere os dados";
    case 20: return u8"Ctrl enter na SENHA acessa o e-Ecac. Ctrl Enter Nro do Benefício acessa o INSS"_cp;
    default: return "";
  }
}

// Only left padding is added. With kCols at 80, a 60-character text gets (80 - 60) / 2 = 10 blanks
// in front, and a 61-character text gets 9 because the half is rounded down. A text as wide as the
// screen or wider comes back unchanged.
std::string centred_footer(const std::string& text) {
  if (text.size() >= static_cast<std::size_t>(platform::kCols)) return text;
  return std::string((platform::kCols - text.size()) / 2, ' ') + text;
}

void MRODAPE(int k, bool simplified_model, bool monthly_tax_paid) {
  write_footer(footer_text(k, simplified_model, monthly_tax_paid));
}

// MRODA and MRODA1 complete a fixed key list with the caller's Tab target.
void MRODA(const std::string& text) { write_footer("INS=Inclui DEL=Elimina TAB=" + text); }
void MRODA1(const std::string& text) { write_footer("Alt U=valor mensal TAB=" + text); }
void MRODA2(const std::string& text) { write_footer(text); }

}  // namespace entry
