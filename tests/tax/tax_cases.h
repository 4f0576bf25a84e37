#pragma once
// Declarations whose lines were computed by hand, shared by the library tests and the
// tests of the batch command. Amounts of base year 2022.
#include <map>
#include <string>
#include <vector>

#include "tax_fixture.h"

namespace tax_test {

struct TaxCase {
  const char* what;
  Taxpayer taxpayer;
  std::map<std::string, std::string> expected;  // variable -> value with two decimals
  std::string model = "";                        // "S" or "N" after the computation, when checked
};

inline std::vector<TaxCase> hand_computed_cases() {
  return {
      // The first bracket's limit pays nothing; one cent more is in the 7.5 % bracket and
      // still pays 0.00 once cut to cents.
      {"limit of the exempt bracket",
       {"10000000001", "LIMITE ISENTO", {{"USAPADRAO", "N"}, {"I13_01", "22847.76"}}},
       {{"I13_08", "22847.76"}, {"I13_20", "22847.76"}, {"I13_21", "0.00"}, {"IMPPGRE", "0.00"}}},
      {"one cent above the exempt bracket",
       {"10000000002", "UM CENTAVO", {{"USAPADRAO", "N"}, {"I13_01", "22847.77"}}},
       {{"I13_21", "0.00"}, {"I13_26", "0.00"}, {"QTD_QUOTA", "0.00"}}},
      // 33,919.81 x 15 % - 4,257.57 = 830.4015: cut to 830.40 like the bracket below.
      {"second bracket edge",
       {"10000000003", "SEGUNDA FAIXA", {{"USAPADRAO", "N"}, {"I13_01", "33919.81"}}},
       {{"I13_21", "830.40"}}},
      // 55,976.17 x 27.5 % - 10,432.32 = 4,961.12675 -> rounded 4,961.1268 -> cut 4,961.12.
      {"last bracket edge",
       {"10000000004", "ULTIMA FAIXA", {{"USAPADRAO", "N"}, {"I13_01", "55976.17"}}},
       {{"I13_21", "4961.12"}}},
      // 60,000.00 gives 6,067.68; 7,000.00 withheld: refund of 932.32, no quotas.
      {"refund",
       {"10000000005", "RESTITUI", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}, {"I13_27", "7000.00"}}},
       {{"I13_21", "6067.68"}, {"I13_26", "6067.68"}, {"I13_35", "7000.00"}, {"IMPPGRE", "-932.32"},
        {"I13_36", "0.00"}, {"I13_38", "932.32"}, {"QTD_QUOTA", "0.00"}, {"I13_37", "0.00"}}},
      // Simplified: the discount stops at 16,754.34; 83,245.66 x 27.5 % - 10,432.32 =
      // 12,460.2365 -> 12,460.23; 460.23 to pay in 8 quotas of 57.52875 cut to 57.52.
      {"simplified discount at its limit",
       {"10000000006", "SIMPLES TETO", {{"USAPADRAO", "S"}, {"I13_01", "100000.00"}, {"I13_27", "12000.00"}}},
       {{"DESPADRAO", "16754.34"}, {"I13_20", "83245.66"}, {"I13_21", "12460.23"}, {"I13_23", "12460.23"},
        {"I13_26", "12460.23"}, {"I13_36", "460.23"}, {"QTD_QUOTA", "8.00"}, {"I13_37", "57.52"}},
       "S"},
      // Simplified under the limit: 20 % of 50,000.00; 40,000.00 x 15 % - 4,257.57.
      {"simplified discount under its limit",
       {"10000000007", "SIMPLES", {{"USAPADRAO", "S"}, {"I13_01", "50000.00"}}},
       {{"DESPADRAO", "10000.00"}, {"I13_20", "40000.00"}, {"I13_21", "1742.43"}, {"I13_36", "1742.43"},
        {"QTD_QUOTA", "8.00"}, {"I13_37", "217.80"}},
       "S"},
      // Education per person: 3,000 + 3,000 for dependant 1 stop at 3,561.50; 3,000 for
      // dependant 2; 4,000 of the holder stop at 3,561.50; number 7 is nobody. Two
      // dependants: 4,550.16. Base 80,000 - 14,673.16 = 65,326.84 -> 7,532.561 -> 7,532.56.
      {"education per person and dependants",
       {"10000000008",
        "EDUCACAO",
        {{"USAPADRAO", "N"}, {"I13_01", "80000.00"}},
        {},
        {{1, 11, "20000000001"}, {2, 21, "20000000002"}},
        {{1, 1, "3000.00"}, {1, 1, "3000.00"}, {2, 2, "3000.00"}, {1, 0, "4000.00"}, {1, 7, "500.00"}}},
       {{"I13_12", "4550.16"}, {"I13_13", "10123.00"}, {"I13_19", "14673.16"}, {"I13_20", "65326.84"},
        {"I13_21", "7532.56"}}},
      // Private pension: 15,000 (code 36) + 1,000 (38) + 2,000 beyond the sponsor's 3,000
      // (37) = 18,000 paid, limited to 12 % of 100,000.05 = 12,000.006 cut to 12,000.00.
      // Official social security: 1,000 on company income + the sponsor's 3,000.
      // Base 100,000.05 - 16,000.00 -> 12,667.69375 -> 12,667.69.
      {"private pension at 12 %",
       {"10000000009",
        "PREVIDENCIA",
        {{"USAPADRAO", "N"}, {"I13_01", "100000.05"}},
        {},
        {},
        {{36, 0, "15000.00"}, {38, 0, "1000.00"}, {37, 0, "5000.00", "3000.00"}},
        {{"J", "1000.00"}}},
       {{"I13_09", "4000.00"}, {"I13_11T", "18000.00"}, {"I13_11", "12000.00"}, {"I13_19", "16000.00"},
        {"I13_21", "12667.69"}}},
      // Medical net of reimbursement: 5,000 - 1,500; a stored reimbursement above the paid
      // amount counts as none. Base 60,000 - 3,700 -> 5,050.18.
      {"medical net of reimbursement",
       {"10000000010",
        "MEDICO",
        {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}},
        {},
        {},
        {{10, 0, "5000.00", "1500.00"}, {9, 0, "200.00", "300.00"}}},
       {{"I13_14", "3700.00"}, {"I13_14D", "1500.00"}, {"I13_19", "3700.00"}, {"I13_21", "5050.18"}}},
      // Incentive rooms on a tax of 10,000.00 (74,299.36 x 27.5 % - 10,432.32 = 10,000.004):
      // 6 % = 600 for codes 41 (400) and 40 (100), then the direct donations with what is
      // left (100) within 3 % each: 39 gives 100, 49 nothing; codes 45 and 46 have 100 each:
      // 45 gives 100 of 120, 46 its 80. Total 780.
      {"incentive rooms in order",
       {"10000000011",
        "INCENTIVOS",
        {{"USAPADRAO", "N"}, {"I13_01", "74299.36"}},
        {},
        {},
        {{41, 0, "400.00"}, {39, 0, "300.00"}, {49, 0, "150.00"}, {45, 0, "120.00"}, {46, 0, "80.00"},
         {40, 0, "100.00"}}},
       {{"I13_21", "10000.00"}, {"I13_22", "780.00"}, {"I13_23", "9220.00"}, {"I13_26", "9220.00"}}},
      // The same tax: 400 to code 41 leaves the direct donation of 300 only 200.
      {"direct donation after the year's donations",
       {"10000000012",
        "DOACAO DIRETA",
        {{"USAPADRAO", "N"}, {"I13_01", "74299.36"}},
        {},
        {},
        {{41, 0, "400.00"}, {39, 0, "300.00"}}},
       {{"I13_22", "600.00"}, {"I13_23", "9400.00"}}},
      // Income from abroad 20,000: with it 11,567.68, without it 6,067.68, limit 5,500.00.
      // Tax paid abroad 3,000 is below the limit and is the credit.
      {"foreign tax below the limit",
       {"10000000013",
        "EXTERIOR MENOR",
        {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}, {"CAL_AUTO", "2"}, {"SO_REC", "T"}, {"I2_201", "20000.00"}, {"IR_EXTER", "3000.00"}}},
       {{"I13_08", "80000.00"}, {"I13_21", "11567.68"}, {"I13_32", "3000.00"}, {"I13_35", "3000.00"},
        {"I13_36", "8567.68"}, {"QTD_QUOTA", "8.00"}, {"I13_37", "1070.96"}}},
      {"foreign tax above the limit",
       {"10000000014",
        "EXTERIOR MAIOR",
        {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}, {"CAL_AUTO", "2"}, {"SO_REC", "T"}, {"I2_201", "20000.00"}, {"IR_EXTER", "7000.00"}}},
       {{"I13_32", "5500.00"}, {"I13_36", "6067.68"}, {"I13_37", "758.46"}}},
      // Simplified: with 7,167.68 (64,000 base), without 3,166.49 (48,000 base).
      {"foreign tax in the simplified model",
       {"10000000015",
        "EXTERIOR SIMPLES",
        {{"USAPADRAO", "S"}, {"I13_01", "60000.00"}, {"CAL_AUTO", "2"}, {"SO_REC", "T"}, {"I2_201", "20000.00"}, {"IR_EXTER", "9000.00"}}},
       {{"I13_21", "7167.68"}, {"I13_32", "4001.19"}, {"I13_36", "3166.49"}, {"I13_37", "395.81"}},
       "S"},
      // Final declaration, judicial partilha final in March: three months of the monthly
      // table, complete model, one quota. 20,000 x 27.5 % - 3 x 869.36 = 2,891.92.
      {"final declaration prorated by the partilha",
       {"10000000016",
        "ESPOLIO",
        {{"USAPADRAO", "S"}, {"DECFINAL", "S"}, {"DECJUDI", "S"}, {"DATAPARTI", "20220110"},
         {"DATADECIS", "20220315"}, {"INDSOBRE", "N"}, {"I13_01", "20000.00"}, {"QTD_QUOTA", "5"}}},
       {{"I13_21", "2891.92"}, {"I13_36", "2891.92"}, {"QTD_QUOTA", "1.00"}, {"I13_37", "2891.92"}},
       "N"},
      // Without a date: 12 months, the same as the annual table.
      {"final declaration without dates",
       {"10000000017", "ESPOLIO SEM DATA", {{"DECFINAL", "S"}, {"I13_01", "60000.00"}}},
       {{"I13_21", "6067.68"}, {"QTD_QUOTA", "1.00"}},
       "N"},
      // Departure in June: six months. 30,000 x 27.5 % - 6 x 869.36 = 3,033.84.
      {"departure prorated by its date",
       {"10000000018", "SAIDA", {{"DECSAIDA", "S"}, {"DATASAIDA", "20220610"}, {"I13_01", "30000.00"}}},
       {{"I13_21", "3033.84"}, {"QTD_QUOTA", "1.00"}, {"I13_37", "3033.84"}},
       "N"},
      // Departure in June, non-resident from April: 6 - 4 + 1 = 3 months.
      {"departure with the non-resident date",
       {"10000000019",
        "SAIDA NAO RESIDENTE",
        {{"DECSAIDA", "S"}, {"DATASAIDA", "20220610"}, {"DATADECIS", "20220401"}, {"I13_01", "30000.00"}}},
       {{"I13_21", "5641.92"}}},
      // Tax to pay of 120.00 (tax on accumulated income only): at most 2 quotas of 60.00.
      {"quotas of 120.00",
       {"10000000020", "QUOTAS", {{"USAPADRAO", "N"}, {"I13_25", "120.00"}}},
       {{"I13_26", "120.00"}, {"I13_36", "120.00"}, {"QTD_QUOTA", "2.00"}, {"I13_37", "60.00"}}},
      // 49.99 to pay: one quota.
      {"quota below the minimum",
       {"10000000021", "QUOTA MINIMA", {{"USAPADRAO", "N"}, {"I13_25", "49.99"}, {"QTD_QUOTA", "3"}}},
       {{"QTD_QUOTA", "1.00"}, {"I13_37", "49.99"}}},
      // 1,000.00 with 3 quotas typed: the typed number stays (333.333 cut to 333.33).
      {"typed number of quotas",
       {"10000000022", "QUOTAS DIGITADAS", {{"USAPADRAO", "N"}, {"I13_25", "1000.00"}, {"QTD_QUOTA", "3"}}},
       {{"QTD_QUOTA", "3.00"}, {"I13_37", "333.33"}}},
  };
}

}  // namespace tax_test
