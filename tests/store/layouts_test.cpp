// Layouts of the declaration and office tables and the table-number catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "store/field.h"
#include "store/key_expression.h"
#include "store/layouts.h"
#include "store/table.h"
#include "store_test_util.h"

namespace store {

// Readable failures: "VAL_USA12 N 10,4".
void PrintTo(const FieldLayout& f, std::ostream* os) {
  *os << f.name << ' ' << f.type << ' ' << f.length << ',' << f.decimals;
}

namespace {

const std::vector<int> kOfficeCreated{42, 43, 44, 50, 52, 53, 54, 56, 57, 63,
                                      67, 68, 70, 72, 73, 74, 77, 78, 80};
const std::vector<int> kSupplied{45, 46, 47, 48, 49, 51, 55, 58, 59, 60,
                                 61, 62, 64, 65, 66, 69, 75, 76, 79, 94};

std::vector<int> numbers_with_layout() {
  std::vector<int> out;
  for (int n = 1; n <= 21; ++n) out.push_back(n);
  out.insert(out.end(), kOfficeCreated.begin(), kOfficeCreated.end());
  return out;
}

// Bytes of a record: the deletion flag and every field.
int record_length(const std::vector<FieldLayout>& fields) {
  int total = 1;
  for (const FieldLayout& f : fields) total += f.length;
  return total;
}

int index_of(const std::vector<FieldLayout>& fields, const std::string& name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> names_from(const std::vector<FieldLayout>& fields, const std::string& first,
                                    std::size_t count) {
  std::vector<std::string> out;
  int i = index_of(fields, first);
  if (i < 0) return out;
  for (std::size_t k = static_cast<std::size_t>(i); k < fields.size() && out.size() < count; ++k)
    out.push_back(fields[k].name);
  return out;
}

// The field names that follow `first` in file order must be exactly `expected`
// (which starts with `first`).
void expect_run(int table, const std::vector<std::string>& expected) {
  SCOPED_TRACE("table " + std::to_string(table) + " from " + expected.front());
  EXPECT_EQ(names_from(layout_of(table), expected.front(), expected.size()), expected);
}

FieldLayout field(int table, const std::string& name) {
  const auto& fields = layout_of(table);
  int i = index_of(fields, name);
  return i < 0 ? FieldLayout{} : fields[static_cast<std::size_t>(i)];
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Field names used by a key expression: identifiers not followed by "(" (those are
// functions, which must be among the ones index keys use).
std::vector<std::string> key_fields(const std::string& key, std::vector<std::string>* functions) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < key.size()) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (std::isalpha(c) || c == '_') {
      std::size_t j = i;
      while (j < key.size() && (std::isalnum(static_cast<unsigned char>(key[j])) || key[j] == '_'))
        ++j;
      std::string word = upper(key.substr(i, j - i));
      std::size_t k = j;
      while (k < key.size() && key[k] == ' ') ++k;
      if (k < key.size() && key[k] == '(')
        functions->push_back(word);
      else
        out.push_back(word);
      i = j;
    } else if (std::isdigit(c)) {
      while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i]))) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<FieldDesc> descs(const std::vector<FieldLayout>& fields) {
  std::vector<FieldDesc> out;
  int offset = 1;
  for (const FieldLayout& f : fields) {
    out.push_back({f.name, f.type, f.length, f.decimals, offset});
    offset += f.length;
  }
  return out;
}

struct Size {
  int table;
  int fields;
  int record_length;  // with the deletion flag
};

// Counts and sums made by hand from the written layouts, group by group
// ("n x w" = n fields of width w). Every record length adds 1 for the deletion flag.
const Size kSizes[] = {
    // 01: CPF 11; I3_01..I3_26 with I4_01..I4_12 38x15 = 570; eight I3_04 parts 8x15 = 120;
    // DESPINST 1 DESPALIM 1 RELDEPEN 20 INDSOBRE/INDPES/INDSFIM 3 = 25; two estate sets
    // (CPFINVENT 11 NOMINVENT 40 ENDINVENT 70 two dates 16 NROPROCES 25 VARACIVIL 4
    // COMARCA 25 UFPROCES 2 = 193) 386; ANOOBITO 4 DECFINAL 1 DECSAIDA 1 DATASAIDA 8 = 14;
    // two deed sets (DECJUDI 1 DATALAVRA 8 NOMECARTO 80 CNPJCARTO 14 MUNICARTO 30 LIVRCARTO 7
    // FOLHCARTO 7 = 147) 294; MORTE2/INVCONJ/MEEIRO 3; I13_01..I13_51 51x15 = 765;
    // 29 amounts from IR_EXTER to ISENTNAO 435; QTD_QUOTA 1 TIPO_PF 1 INDALERTA 2 CAL_AUTO 1
    // SO_REC 1 NOVREG 1 = 7.  Fields 1+38+8+6+18+4+14+3+51+29+6 = 178; bytes 2630 + 1.
    {1, 178, 2631},
    // 02: CPF..I1_3 90; I1_4..I1_7 60; I1_8 11 TIPOCR 1 DT_LC 8 = 20; I1_9, I1_10 30; I1_11 1;
    // I1_12..I1_20 135; I1_21 5; I1_22 11; I1_23..I1_34 180; I1_35 50; I1_36 2; I1_37..I1_39 45;
    // I1_40 11; I1_41 1; I1_42..I1_44 45; NEW1 1; REFBEM 4; monthly 36x15 = 540.
    // Fields 49 + 36 = 85; bytes 1231 + 1.
    {2, 85, 1232},
    // 03: 11+41+3+8+11+2+18+11+1+6+1+1+11+40+11 = 176.
    {3, 15, 177},
    // 04: CPF..I7_10 587 (12); address ENDEIMO..CODMIMO 140 (8); MATRICU/LIVRORG/CARTORIO 120;
    // AREAIMO..CODNEGO 22 fields, 195.  587+140+120+195 = 1042.
    {4, 45, 1043},
    // 05: 11+4+3+512+15+15+3+15+15 = 593.
    {5, 9, 594},
    // 06: 11+50+18+2+15+15+2+15+250 = 378; I6_401..I6_412 12x14 = 168.
    {6, 21, 547},
    // 07: CPF..ESPC_BEM 474 (14); RUAIMO..CODIMO 132 (9); two dates 16; NOME_SOCIE..EST_SOCIE 78
    // (4); IND_ALI 11; VAL_ALI..IMPPAGO 150 (10); four flags 4; CODNATUR..USA_ART31 36 (6);
    // VAL_PARTE..IMP_PAGEX 45; PERART31 10 TIPOPART 1 FR1 18 FR2 18 = 47; REDUCAO..IMP_DIFE
    // 135 (9); FOIDIFE..CAUSA 25 (7); GANHOAN..VALALIUS 31 (3); DOLARAQU/DOLARVEN 20;
    // AQUI_US..GCAP_BR 90 (6); CODEXTE/BEMBRASIL 4; CORR_ANTE/APLI_ANTE 30; CM_PONDER 15
    // MOV_ACAO 9 = 24; monthly grid 12 x (8x15 + 2 + 10) = 1584 (120).  2936 bytes, 210 fields.
    {7, 210, 2937},
    // 08: 11+2+2+1 + 30 + 8 + 10 + 3 + 11+11 + 12 + 30 + 14 + 15 + 9 + 9 + 15 + 18 + 1+1 + 17 = 230.
    {8, 23, 231},
    // 09: CPF..CODEMB 211 (14); DDDTEL..EMAIL 112 (5); NASCIMENTO..DESCRAT 171 (7);
    // NRORECIBO..DENTREGA 79 (7); EMPRESA..PROCBRASIL 86 (9); EBRASIL..SOMAG 34 (12);
    // I9_2..CONJPAD 175 (16); IMPPGRE, seven I13_, EXGSUSP 135 (9); QTD_QUOTA 1;
    // I13_1C..I13_5C 75 (5); NUSUAT/SO_SIMPLES/NOVO 4; three phones 27; two dates 16;
    // NROBEN1/2 22; SENGOV 40; NRQUOTA..DFRVARIV 67 (8); TRIB_EX..DIVPG_BR 150 (10);
    // NOMEAG/DATAFIM/HORAFIM 38.  117 fields, 1443 bytes.
    {9, 117, 1444},
    {10, 5, 80},   // 11+3+25+15+25
    {11, 9, 175},  // 11+75+2+2+75+1+3+3+2
    // 12: CPF 11 CPFDEPEN 11; 13 months x 7 columns = 91 x 15 = 1365.
    {12, 93, 1388},
    {13, 11, 176},  // 11+4+60+13+3+18+1+2+2+11+50
    {14, 3, 67},    // 11+40+15
    // 15: CPF/ATV_BRASIL 12; I3_mmOR/OD 24x15 = 360; I4R_01..07 105; I5_08..I6_10 60; OPT_20,
    // OPT_20E 2; herd 25x6 = 150; I7_V1 22 SO_TOTAL 1 TIPO_LANCA 1 NOME_CONT 50 CPFCNPJ_CO 18
    // CRC_CONT 15 EMAIL_CONT 80 FONE_CONT 11 = 198.  72 fields, 887 bytes.
    {15, 72, 888},
    // 16: CPF..I2R_07 156 (10); VALITR..OPC20RS 100 (8); CAEPF..CEP_IMR 131 (8);
    // TIPO_CONTR..CPF_NOME 286 (6).
    {16, 32, 674},
    {17, 10, 571},  // 11+1+4+3+5+512+15+3+1+15
    {18, 9, 592},   // 11+1+4+3+512+4x15
    {19, 12, 122},  // 11+1+8+41+14+2+1+1+18+1+3+20
    // 20: CPF..PARCELAN 640 (14); address ENDEIMO..CODMIMO 140 (8); MATRICU/LIVRORG/CARTORIO
    // 120; AREAIMO..CODB 143 (13).
    {20, 38, 1044},
    {21, 8, 72},  // 11+1+3+3+30+4+16+3
    // 42: NRO_TERM 2 + nine folders 720; QUEIMP..COMPAGA 18 (11); five print flags 5;
    // ULT_TER..OPCFIM 51 (11).
    {42, 37, 797},
    // 43: VCTO1..VCTO8 64; VAL_SEG..VAL_DOLAR 39 (8); BOL_ 80 (8); mail 146 (4); four flags 4;
    // STATRAVA 2; GERENTE, CCT2 100; CORRURAL 1.
    {43, 36, 437},
    {44, 8, 134},   // 11+53+8+15+1+15+15+15
    {50, 2, 82},    // 1+80
    {52, 2, 516},   // 512+3
    {53, 3, 71},    // 50+18+2
    {54, 4, 66},    // 2+60+1+2
    {56, 18, 110},  // 2 + 9x3 + 8x10
    {57, 5, 127},   // 2+60+60+2+2
    // 63: CPF..CNPJFONTE 116 (4); RENDIMENT..DECIMO3RO 12x15 = 180; three texts 120;
    // VALOUTRO..VALMOLRRA 9x15 = 135; QTDMES 5.
    {63, 29, 557},
    {67, 6, 78},   // 5+8+8+15+30+11
    {68, 4, 74},   // 40+15+9+9
    {70, 6, 257},  // 11+40+180+12+12+1
    {72, 5, 97},   // 22+5+60+8+1
    {73, 7, 119},  // 22+11+53+8+8+8+8
    {74, 2, 69},   // 50+18
    {77, 6, 71},   // 30+18+3+4+13+2
    // 78: CPF..CODB 561 (8); ENDEIMO..UFIMO 136 (7); I7_8..REGISTRO 53 (7); MATRICU/LIVRORG/
    // CARTORIO 120; REG_AVI..CPF_CNPJ 108 (7).
    {78, 32, 979},
    // 80: CPF 11 ANOBASE 4 NOMECONTR 53 COMPLETA 1 RESULTAD 1 = 70; TOTIMPOS..ABATIMEN 105;
    // ALIQEFET 5; BENSANA..VALIRPF 75.
    {80, 18, 256},
};

TEST(Layouts, FieldCountAndRecordLengthOfEveryTable) {
  std::set<int> seen;
  for (const Size& s : kSizes) {
    SCOPED_TRACE("table " + std::to_string(s.table));
    seen.insert(s.table);
    EXPECT_EQ(static_cast<int>(layout_of(s.table).size()), s.fields);
    EXPECT_EQ(record_length(layout_of(s.table)), s.record_length);
  }
  for (int n : numbers_with_layout()) EXPECT_TRUE(seen.count(n)) << "no size checked for " << n;
}

TEST(Layouts, FieldsAreValidDbfFieldsWithUniqueNames) {
  for (int n : numbers_with_layout()) {
    SCOPED_TRACE("table " + std::to_string(n));
    const auto& fields = layout_of(n);
    ASSERT_FALSE(fields.empty());
    std::set<std::string> names;
    for (const FieldLayout& f : fields) {
      SCOPED_TRACE(f.name);
      EXPECT_FALSE(f.name.empty());
      EXPECT_LE(f.name.size(), 10u);
      EXPECT_EQ(f.name, upper(f.name));
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
      EXPECT_TRUE(std::all_of(f.name.begin(), f.name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      }));
      EXPECT_TRUE(names.insert(f.name).second) << "duplicate field " << f.name;
      switch (f.type) {
        case 'C': EXPECT_TRUE(f.length >= 1 && f.length <= 512 && f.decimals == 0); break;
        case 'N': EXPECT_TRUE(f.length >= 1 && f.length <= 20 && f.decimals >= 0 &&
                              (f.decimals == 0 || f.decimals <= f.length - 2)); break;
        case 'D': EXPECT_EQ(f.length, 8); break;
        case 'L': EXPECT_EQ(f.length, 1); break;
        default: ADD_FAILURE() << "type " << f.type;
      }
    }
    // Every declaration table starts with the taxpayer's CPF.
    if (n <= 21) {
      EXPECT_EQ(fields.front(), (FieldLayout{"CPF", 'C', 11, 0}));
    }
  }
}

TEST(Layouts, TableOneInterleavesExemptAndExclusiveLines) {
  const auto& t = layout_of(1);
  EXPECT_EQ(t[1].name, "I3_01");
  expect_run(1, {"I3_01", "I4_01", "I3_02", "I4_02", "I3_03"});
  expect_run(1, {"I3_11", "I4_11", "I3_12", "I4_12", "I3_13", "I3_14"});
  expect_run(1, {"I3_25", "I3_26", "I3_04GCPV"});
  EXPECT_EQ(index_of(t, "I4_13"), -1);
  expect_run(1, {"I3_04EXTRC", "DESPINST", "DESPALIM"});
  expect_run(1, {"MEEIRO", "I13_01", "I13_02"});
  expect_run(1, {"I13_50", "I13_51", "IR_EXTER"});
  EXPECT_EQ(t.back().name, "NOVREG");
  EXPECT_EQ(field(1, "I4_12"), (FieldLayout{"I4_12", 'N', 15, 2}));
  EXPECT_EQ(field(1, "DESPALIM"), (FieldLayout{"DESPALIM", 'N', 1, 0}));
  EXPECT_EQ(field(1, "DATAPARTI2"), (FieldLayout{"DATAPARTI2", 'D', 8, 0}));
  EXPECT_EQ(field(1, "SO_REC"), (FieldLayout{"SO_REC", 'L', 1, 0}));
}

TEST(Layouts, MonthlyRulesAtTheirBoundaries) {
  // Table 02: income, tax and social security per month, after REFBEM.
  expect_run(2, {"REFBEM", "I1_401", "I1_501", "I1_601", "I1_402", "I1_502"});
  expect_run(2, {"I1_611", "I1_412", "I1_512", "I1_612"});
  EXPECT_EQ(layout_of(2).back().name, "I1_612");
  // Table 06: N 14,2 monthly amounts.
  expect_run(6, {"I6_9", "I6_401", "I6_402"});
  EXPECT_EQ(layout_of(6).back(), (FieldLayout{"I6_412", 'N', 14, 2}));
  // Table 07: ten columns per month after MOV_ACAO.
  expect_run(7, {"MOV_ACAO", "REC_MES01", "VAL_TRI01", "DIA_REC01", "IMP_DEV01", "IMP_PAG01",
                 "IMP_LEI01", "REC_USA01", "VAL_USA01", "VAL_COR01", "VAL_A3101", "REC_MES02"});
  EXPECT_EQ(layout_of(7).back().name, "VAL_A3112");
  EXPECT_EQ(field(7, "DIA_REC05"), (FieldLayout{"DIA_REC05", 'N', 2, 0}));
  EXPECT_EQ(field(7, "VAL_USA12"), (FieldLayout{"VAL_USA12", 'N', 10, 4}));
  // Table 12: month by month, seven columns each, thirteen rows.
  expect_run(12, {"CPFDEPEN", "I2_101", "I2_201", "I2_301", "I2_401", "I2_501", "I2_601",
                  "I2_701", "I2_102"});
  expect_run(12, {"I2_712", "I2_113"});
  EXPECT_EQ(layout_of(12).back().name, "I2_713");
  // Table 43: due dates first.
  expect_run(43, {"VCTO1", "VCTO2", "VCTO3", "VCTO4", "VCTO5", "VCTO6", "VCTO7", "VCTO8",
                  "VAL_SEG"});
  EXPECT_EQ(layout_of(43).front().name, "VCTO1");
  EXPECT_EQ(field(43, "VCTO8").type, 'D');
}

TEST(Layouts, RuralTotalsRules) {
  expect_run(15, {"ATV_BRASIL", "I3_01OR", "I3_01OD", "I3_02OR"});
  expect_run(15, {"I3_12OR", "I3_12OD", "I4R_01"});
  expect_run(15, {"I4R_07", "I5_08", "I5_09", "I5_10", "I6_10", "OPT_20", "OPT_20E", "I7_1A"});
  expect_run(15, {"I7_1A", "I7_1B", "I7_1C", "I7_1S", "I7_1V1", "I7_2A"});
  expect_run(15, {"I7_5S", "I7_5V1", "I7_V1", "SO_TOTAL"});
  EXPECT_EQ(field(15, "I7_3V1"), (FieldLayout{"I7_3V1", 'N', 6, 0}));
  EXPECT_EQ(field(15, "I7_V1"), (FieldLayout{"I7_V1", 'C', 22, 0}));
  EXPECT_EQ(layout_of(15).back().name, "FONE_CONT");
}

TEST(Layouts, RegisterKeepsTheLongRuralAbroadFlagToTenCharacters) {
  expect_run(9, {"ATV_BRASIL", "AGRIX_EXTE", "E_INVALIDO"});
  EXPECT_EQ(field(9, "AGRIX_EXTE"), (FieldLayout{"AGRIX_EXTE", 'C', 1, 0}));
}

TEST(Layouts, UpgradeMarkersBelongToTheNewestLayouts) {
  EXPECT_EQ(field(1, "I3_25").type, 'N');
  EXPECT_EQ(field(2, "I1_44").type, 'N');
  EXPECT_EQ(field(4, "BOLSA").type, 'C');
  EXPECT_EQ(field(9, "SENGOV").type, 'C');
  EXPECT_EQ(field(43, "GERENTE").type, 'C');
}

TEST(Layouts, WorkCopiesShareTheirTablesLayout) {
  for (int n = 2; n <= 21; ++n) EXPECT_EQ(layout_of(n + 20), declaration_layout(n)) << n;
  EXPECT_EQ(layout_of(24), declaration_layout(4));
  EXPECT_EQ(layout_of(41), declaration_layout(21));
  // Slot 21 opens table 21 by number; the work copy of table 01 there is a file copy.
  EXPECT_EQ(layout_of(21), declaration_layout(21));
  for (int n : {0, 71, 81, 93, 95, -3}) EXPECT_TRUE(layout_of(n).empty()) << n;
  for (int n : kSupplied) EXPECT_EQ(layout_of(n), reference_layout(n)) << n;
  EXPECT_TRUE(declaration_layout(22).empty());
  EXPECT_TRUE(office_layout(9).empty());
}

// Every key of the catalogue names only fields of its table, through the functions
// index keys use, and parses with the store's own key-expression engine.
TEST(TableCatalog, IndexKeysReferToFieldsOfTheirTable) {
  const std::set<std::string> kFunctions{"STR", "UPPER", "DTOS", "DTOC", "STRZERO"};
  std::vector<int> numbers = numbers_with_layout();
  for (int n = 22; n <= 41; ++n) numbers.push_back(n);
  numbers.insert(numbers.end(), kSupplied.begin(), kSupplied.end());
  for (int n : numbers) {
    CatalogEntry desc = catalog_entry(n, "23", "04");
    if (desc.number == 0) continue;
    const auto& fields = layout_of(n);
    for (const IndexFileEntry& index : desc.indexes) {
      SCOPED_TRACE("table " + std::to_string(n) + " key " + index.key);
      std::vector<std::string> functions;
      std::vector<std::string> used = key_fields(index.key, &functions);
      EXPECT_FALSE(used.empty());
      for (const std::string& name : used) EXPECT_GE(index_of(fields, name), 0) << name;
      for (const std::string& fn : functions) EXPECT_TRUE(kFunctions.count(fn)) << fn;
      EXPECT_NO_THROW(KeyExpression::parse(index.key, descs(fields)));
    }
  }
}

TEST(TableCatalog, KeyLengthsOfTheDeclarationTables) {
  struct Case {
    int table;
    std::size_t index;
    int length;
  };
  const Case cases[] = {{4, 0, 15}, {5, 0, 15}, {6, 0, 13}, {9, 1, 53}, {15, 0, 12},
                        {19, 0, 20}, {20, 1, 29}, {21, 1, 30}};
  for (const Case& c : cases) {
    CatalogEntry desc = catalog_entry(c.table, "23", "01");
    ASSERT_LT(c.index, desc.indexes.size());
    auto key = KeyExpression::parse(desc.indexes[c.index].key, descs(layout_of(c.table)));
    EXPECT_EQ(key.type(), KeyType::kCharacter) << c.table;
    EXPECT_EQ(key.length(), c.length) << c.table;
  }
}

TEST(TableCatalog, DeclarationTables) {
  CatalogEntry reg = catalog_entry(9, "23", "04");
  EXPECT_EQ(reg.number, 9);
  EXPECT_EQ(reg.file, "IMP0923");
  EXPECT_EQ(reg.mode, CatalogOpen::Shared);
  EXPECT_TRUE(reg.in_data_folder);
  EXPECT_FALSE(reg.in_work_folder);
  EXPECT_FALSE(reg.supplied);
  ASSERT_EQ(reg.indexes.size(), 3u);
  EXPECT_EQ(reg.indexes[0].file, "IMP0923");
  EXPECT_EQ(reg.indexes[0].key, "CPF");
  EXPECT_EQ(reg.indexes[1].file, "IMP0923B");
  EXPECT_EQ(reg.indexes[1].key, "UPPER(NOMECONTR)");
  EXPECT_EQ(reg.indexes[2].file, "IMP0923C");
  EXPECT_EQ(reg.indexes[2].key, "ESTATUS");
  EXPECT_EQ(reg.created_message, "Criando IMP0923.DBF");

  struct Case {
    int table;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {1, {"CPF"}},  {2, {"CPF"}},  {3, {"CPF"}},
      {4, {"CPF+str(I7_0,4)"}},     {5, {"CPF+STR(I8_0,4)"}},     {6, {"CPF+str(I6_3,2)"}},
      {7, {"CPF"}},  {8, {"CPF"}},  {10, {"CPF"}}, {11, {"CPF"}}, {12, {"CPF"}}, {13, {"CPF"}},
      {14, {"CPF"}}, {15, {"CPF+ATV_BRASIL"}}, {16, {"CPF+ATV_BRASIL"}}, {17, {"CPF+ATV_BRASIL"}},
      {18, {"CPF+ATV_BRASIL"}},     {19, {"CPF+ATV_BRASIL+DTOS(DT_LC)"}},
      {20, {"CPF", "CPF+CPFHERDE"}}, {21, {"CPF", "NOM_BANCO", "COD_CONTA"}},
  };
  for (const Case& c : cases) {
    CatalogEntry desc = catalog_entry(c.table, "22", "01");
    SCOPED_TRACE(desc.file);
    std::string nn = (c.table < 10 ? "0" : "") + std::to_string(c.table);
    EXPECT_EQ(desc.file, "IMP" + nn + "22");
    ASSERT_EQ(desc.indexes.size(), c.keys.size());
    const char* letters[] = {"", "B", "C"};
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(desc.indexes[i].key, c.keys[i]);
      EXPECT_EQ(desc.indexes[i].file, desc.file + letters[i]);
    }
  }
  // Tables 10 and 21 announce their creation without the year.
  EXPECT_EQ(catalog_entry(10, "23", "01").created_message, "Criando IMP10.DBF");
  EXPECT_EQ(catalog_entry(21, "23", "01").created_message, "Criando IMP21.DBF");
  EXPECT_EQ(catalog_entry(20, "23", "01").created_message, "Criando IMP2023.DBF");
}

TEST(TableCatalog, WorkCopies) {
  CatalogEntry assets = catalog_entry(24, "23", "04");
  EXPECT_EQ(assets.number, 24);
  EXPECT_EQ(assets.file, "TMP_0404");
  EXPECT_TRUE(assets.in_work_folder);
  EXPECT_FALSE(assets.in_data_folder);
  EXPECT_EQ(assets.mode, CatalogOpen::Exclusive);
  ASSERT_EQ(assets.indexes.size(), 1u);
  EXPECT_EQ(assets.indexes[0].file, "TMP_0404");
  EXPECT_EQ(assets.indexes[0].key, "str(I7_0)");
  EXPECT_TRUE(assets.created_message.empty());

  EXPECT_EQ(catalog_entry(29, "23", "12").file, "TMP_0912");
  EXPECT_EQ(catalog_entry(27, "23", "12").indexes.at(0).key,
            "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE");
  EXPECT_EQ(catalog_entry(31, "23", "12").indexes.at(0).key, "codERR");
  EXPECT_EQ(catalog_entry(35, "23", "12").indexes.at(0).key, "cpf+ATV_BRASIL");
  // Table 13 is edited in place: no work copy.
  EXPECT_EQ(catalog_entry(33, "23", "04").number, 0);
  EXPECT_EQ(work_copy_entry(13, "04").number, 0);
  // Work copies of 01 and 21 live in slots 21 and 41.
  CatalogEntry first = work_copy_entry(1, "04");
  EXPECT_EQ(first.number, 21);
  EXPECT_EQ(first.file, "TMP_0104");
  EXPECT_EQ(first.indexes.at(0).key, "cpf");
  CatalogEntry last = work_copy_entry(21, "04");
  EXPECT_EQ(last.number, 41);
  EXPECT_EQ(last.file, "TMP_2104");
  for (int n = 2; n <= 20; ++n) {
    if (n == 13) continue;
    CatalogEntry a = catalog_entry(n + 20, "23", "07");
    CatalogEntry b = work_copy_entry(n, "07");
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.file, b.file);
  }
  for (int n : {0, 22, -1}) EXPECT_EQ(work_copy_entry(n, "04").number, 0);
}

TEST(TableCatalog, SlotFortyOneOpensTheFileTheCallerNames) {
  CatalogEntry desc = catalog_entry(41, "23", "04");
  EXPECT_EQ(desc.number, 41);
  EXPECT_TRUE(desc.caller_names_file);
  EXPECT_TRUE(desc.file.empty());
  EXPECT_EQ(desc.mode, CatalogOpen::AsAsked);
  ASSERT_EQ(desc.indexes.size(), 3u);
  EXPECT_EQ(desc.indexes[0].key, "CPF");
  EXPECT_EQ(desc.indexes[1].key, "NOM_BANCO");
  EXPECT_EQ(desc.indexes[2].key, "COD_CONTA");
  EXPECT_FALSE(catalog_entry(21, "23", "04").caller_names_file);
}

TEST(TableCatalog, OfficeTables) {
  struct Case {
    int number;
    std::string file;
    CatalogOpen mode;
    std::vector<std::pair<std::string, std::string>> indexes;  // file, key
  };
  const CatalogOpen S = CatalogOpen::Shared, X = CatalogOpen::Exclusive,
                    A = CatalogOpen::AsAsked;
  const Case cases[] = {
      {42, "CONFIG", S, {{"CONFIG", "NRO_TERM"}}},
      {43, "DEFINE", S, {}},
      {44, "IMPCORRIG", X, {{"IMPCORRIG", "CPF"}, {"IMPCORRIGB", "UPPER(NOMECONTR)"}}},
      {45, "VEXATXT", S, {{"VEXATXT", "UPPER(NOME)"}}},
      {46, "CODBENS", S, {{"CODBENS", "GRUBEM"}}},
      {47, "CODEPEN", S, {{"CODEPEN", "CODDEP"}}},
      {48, "CODDIVI", S, {{"CODDIVI", "CODDIV"}}},
      {49, "DESPESA", S, {{"DESPESA", "CODDES"}}},
      {50, "DIRET07", X, {{"DIRET07", "upper(DIRETOR)"}}},
      {51, "UFIRM", S, {{"UFIRM", "ANOMES"}}},
      {52, "AUXBENS", S, {{"AUXBENS", "upper(DESCRICAO)"}}},
      {53, "AUXPAG", S, {{"AUXPAG", "upper(NOME)"}, {"AUXPAGB", "CGCCPF"}, {"AUXPAGC", "CODIGO"}}},
      {54, "LisErro", S, {{"LisErro", "CODERR"}}},
      {55, "BANCOS", S,
       {{"BANCOS", "NUMBAN"}, {"BANCOSB", "upper(NOMEBAN)"}, {"BANCOSC", "CNPJBAN"}}},
      {56, "CORES", S, {{"CORES", "NRO_TERM"}}},
      {57, "ListaIMP", S, {{"ListaIMP", "NRO_TERM"}}},
      {58, "OCUPACAO", S, {{"OCUPACAO", "CDPRO"}, {"OCUPACAB", "upper(OCUPACAO)"}}},
      {59, "CODNATUR", S, {{"CODNATUR", "CODAT"}, {"CODNATB", "UPPER(DESCRAT)"}}},
      {60, "TABPAIS", S, {{"TABPAIS", "CODPAIS"}}},
      {61, "TABEMBA", S, {{"TABEMBA", "CD_EX"}}},
      {62, "CONTAS", S, {{"CONTAS", "CDCONTA"}}},
      {63, "FOLHAPG", A, {{"FOLHAPG", "CPF"}}},
      {64, "TABMUNI", S, {}},
      {65, "TABLOGR", S, {{"TABLOGR", "upper(nomelogra)"}}},
      {66, "STATUS", A, {{"STATUS", "cod"}}},
      {67, "BOLETO", A, {{"BOLETO", "NOSSONRO"}}},
      {68, "DETALH07", X, {}},
      {69, "CODABENS", S, {{"CODABENS", "CODBEM"}}},
      {70, "LISNOME", X, {{"LISNOME", "NOMECONTR"}, {"LISNOMEB", "CPF"}}},
      {72, "AGENDA", S,
       {{"AGENDA", "NOMEAG"}, {"AGENDAB", "HORAG+DTOC(DATAG)"}, {"AGENDAC", "ANOTAG"}}},
      {73, "USOLOG", S, {{"USOLOG", "NOMEAG"}, {"USOLOGB", "CPF"}}},
      {74, "AUXFON", A, {{"AUXFON", "UPPER(NOME)"}}},
      {75, "IDOCIDAD", S, {{"IDOCIDAD", "NOME"}}},
      {76, "PRINTS", S, {}},
      {77, "AuxBanco", A,
       {{"AuxBanco", "CNPJ"}, {"AUXBANCOB", "NOME"}, {"AUXBANCOC", "CONTABAN"}}},
      {78, "DECBENS", X, {{"DECBENS", "CPF"}}},
      {79, "NOVO", X, {{"NOVO", "orig"}}},
      {80, "ULTANOS", X, {{"ULTANOS", "CPF+ANOBASE"}}},
      {94, "TAB_MUNI", S, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("table " + std::to_string(c.number));
    CatalogEntry desc = catalog_entry(c.number, "23", "07");
    EXPECT_EQ(desc.number, c.number);
    EXPECT_EQ(desc.file, c.file);
    EXPECT_EQ(desc.mode, c.mode);
    EXPECT_FALSE(desc.in_data_folder);
    EXPECT_FALSE(desc.in_work_folder);
    ASSERT_EQ(desc.indexes.size(), c.indexes.size());
    for (std::size_t i = 0; i < c.indexes.size(); ++i) {
      EXPECT_EQ(desc.indexes[i].file, c.indexes[i].first);
      EXPECT_EQ(desc.indexes[i].key, c.indexes[i].second);
    }
    EXPECT_EQ(desc.created_message, c.number == 50 ? "Criando DIRETOR.DBF" : "");
    EXPECT_EQ(desc.only_when_present, c.number == 45);
  }
  EXPECT_EQ(catalog_entry(75, "23", "07", 44).file, "ECACIDAD");
  EXPECT_EQ(catalog_entry(75, "23", "07", 43).file, "IDOCIDAD");
  EXPECT_EQ(catalog_entry(50, "23", "04").file, "DIRET04");
  for (int n : {0, 71, 81, 93, 95, 100, -1}) EXPECT_EQ(catalog_entry(n, "23", "04").number, 0) << n;
}

// A table either comes with the program (and has its reference layout, filled from the
// shipped data) or has an office layout the program creates it with.
TEST(TableCatalog, SuppliedTablesHaveAReferenceLayoutAndNoOfficeLayout) {
  for (int n : kSupplied) {
    SCOPED_TRACE("table " + std::to_string(n));
    CatalogEntry desc = catalog_entry(n, "23", "01");
    EXPECT_TRUE(desc.supplied);
    EXPECT_TRUE(office_layout(n).empty());
    ASSERT_FALSE(reference_layout(n).empty());
    EXPECT_EQ(layout_of(n), reference_layout(n));
    std::set<std::string> names;
    for (const FieldLayout& f : reference_layout(n)) {
      EXPECT_TRUE(names.insert(f.name).second) << "duplicate field " << f.name;
      EXPECT_LE(f.name.size(), 10u);
      EXPECT_TRUE(f.type == 'C' || f.type == 'N' || (f.type == 'M' && f.length == 10)) << f.name;
      if (f.type == 'C') {
        EXPECT_TRUE(f.length >= 1 && f.length <= 254) << f.name;
      }
    }
  }
  for (int n : numbers_with_layout()) {
    EXPECT_FALSE(catalog_entry(n, "23", "01").supplied) << n;
    EXPECT_TRUE(reference_layout(n).empty()) << n;
  }
  for (int n = 42; n <= 94; ++n) {
    CatalogEntry desc = catalog_entry(n, "23", "01");
    if (desc.number == 0) continue;
    EXPECT_NE(desc.supplied, !office_layout(n).empty()) << n;
  }
}

// Widths of the supplied tables' fields that receive or give values elsewhere: a code is as
// wide as the declaration field it goes into, a name no wider than the widest receiver.
TEST(Layouts, ReferenceFieldsMatchTheFieldsTheyFill) {
  struct Case {
    int table;
    const char* field;
    FieldLayout expected;
  };
  const Case cases[] = {
      {64, "NROMUNI", {"NROMUNI", 'C', 4, 0}},     {64, "MUNICIPIO", {"MUNICIPIO", 'C', 30, 0}},
      {94, "UF", {"UF", 'C', 2, 0}},               {60, "CODPAIS", {"CODPAIS", 'C', 3, 0}},
      {55, "NUMBAN", {"NUMBAN", 'C', 3, 0}},       {55, "NOMEBAN", {"NOMEBAN", 'C', 60, 0}},
      {55, "CNPJBAN", {"CNPJBAN", 'C', 18, 0}},    {58, "CDPRO", {"CDPRO", 'C', 3, 0}},
      {58, "OCUPACAO", {"OCUPACAO", 'C', 69, 0}},  {59, "DESCRAT", {"DESCRAT", 'C', 58, 0}},
      {46, "GRUBEM", {"GRUBEM", 'C', 4, 0}},       {46, "TIPO", {"TIPO", 'N', 1, 0}},
      {47, "CODDEP", {"CODDEP", 'N', 2, 0}},       {49, "CODDES", {"CODDES", 'N', 2, 0}},
      {51, "ANOMES", {"ANOMES", 'C', 6, 0}},       {51, "TJM", {"TJM", 'N', 6, 2}},
      {62, "CDCONTA", {"CDCONTA", 'C', 4, 0}},     {62, "DESCONTA", {"DESCONTA", 'C', 60, 0}},
      {65, "NOMELOGRA", {"NOMELOGRA", 'C', 11, 0}}, {66, "COD", {"COD", 'N', 2, 0}},
      {61, "CD_EX", {"CD_EX", 'C', 3, 0}},         {75, "CNPJ", {"CNPJ", 'C', 18, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(field(c.table, c.field), c.expected) << c.table << " " << c.field;
}

// Writes the tables as real files and lists their fields as an independent DBF reader
// sees them; `expected` gets the same list from the layouts.
std::string fields_read_back(const std::vector<int>& numbers, std::string* expected) {
  store_test::TempDir dir;
  std::string files;
  for (int n : numbers) {
    std::string path = dir / ("T" + std::to_string(n) + ".DBF");
    Table::create(path, descs(layout_of(n)));
    files += " " + path;
    for (const FieldLayout& f : layout_of(n))
      *expected += std::to_string(n) + " " + f.name + " " + f.type + " " +
                   std::to_string(f.length) + " " + std::to_string(f.decimals) + "\n";
  }
  const std::string script = dir / "fields.py";
  store_test::write_file(script, R"(
import sys
from dbfread import DBF
for path in sys.argv[1:]:
    n = path.rsplit('/', 1)[1][1:-4]
    for f in DBF(path, load=False).fields:
        print(n, f.name, f.type, f.length, f.decimal_count)
)");
  int status = -1;
  std::string out = store_test::run("/usr/bin/python3 " + script + files + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

bool has_wide_text(int n) {
  const auto& fields = layout_of(n);
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldLayout& f) { return f.type == 'C' && f.length > 254; });
}

// Every layout written as a real table reads back with the same fields in an
// independent DBF reader.
TEST(Layouts, CreatedTablesReadTheSameInAnIndependentReader) {
  std::vector<int> numbers;
  for (int n : numbers_with_layout())
    if (!has_wide_text(n)) numbers.push_back(n);
  std::string expected;
  EXPECT_EQ(fields_read_back(numbers, &expected), expected);
}

// Tables 04, 05, 17, 18, 20, 52 and 78 carry 512-character text fields, which DBF keeps
// with the width's high byte in the decimals byte. The table store reads such tables
// but does not create them yet (text width 1 to 254 on creation); enable this when it does.
TEST(Layouts, TablesWithWideTextReadTheSameInAnIndependentReader) {
  std::vector<int> numbers;
  for (int n : numbers_with_layout())
    if (has_wide_text(n)) numbers.push_back(n);
  EXPECT_EQ(numbers, (std::vector<int>{4, 5, 17, 18, 20, 52, 78}));
  std::string expected;
  EXPECT_EQ(fields_read_back(numbers, &expected), expected);
}

}  // namespace
}  // namespace store
