// Footer hints on the message line.
#include "entry/footer.h"

#include "entry_fixture.h"

namespace {

// The expected leading blanks match centring in 80 columns: (80 - 76) / 2 = 2, (80 - 48) / 2 = 16
// and (80 - 30) / 2 = 25. Only the leading blanks are checked; the message line is read back from
// CP1252.
TEST_F(EntryTest, FooterHintsAreCentredOnTheMessageLine) {
  entry::MRODAPE(18);
  const std::string hint = "Anote informações. INS=Inclui ALT L inclui n linhas. Ctrl Enter vai p/ erro.";
  // 76 characters: two blanks before them.
  EXPECT_EQ(util::cp1252_to_utf8(console.status_text()), "  " + hint);
  entry::MRODAPE(9);  // 48 characters
  EXPECT_EQ(util::cp1252_to_utf8(console.status_text()),
            std::string(16, ' ') + "INS=Inclui DEL=Elimina TAB=Volta Alt L=n linhas ");
  entry::MRODA1("Proxima");  // 30 characters
  EXPECT_EQ(util::cp1252_to_utf8(console.status_text()), std::string(25, ' ') + "Alt U=valor mensal TAB=Proxima");
}

// The text depends on the screen number and the flags; screens 0 and 21 give an empty hint.
TEST(FooterTexts, HintsThatDependOnTheDeclaration) {
  EXPECT_EQ(entry::footer_text(7, true), "Ctrl S=Muda para completo");
  EXPECT_EQ(entry::footer_text(7, false),
            "Ctrl S=Muda p/simplificado [Ctrl Enter]=Preenche valores mensais [ESC] Tela inicial ");
  const std::string start = "Alt A ou mouse no Número() Muda o modo de preenchimento - Alt N ou mouse no * Muda o "
                            "pagamento para ";
  // These hints are CP850, unlike the CP1252 message line. Both endings are 11 characters, so the
  // hint keeps one length whichever payment is shown.
  EXPECT_EQ(util::cp850_to_utf8(entry::footer_text(12, false, true)), start + "LEÃO PAGO  ");
  EXPECT_EQ(util::cp850_to_utf8(entry::footer_text(12, false, false)), start + "LEÃO DEVIDO");
  EXPECT_EQ(entry::footer_text(21), "");
  EXPECT_EQ(entry::footer_text(0), "");
}

}  // namespace
