#pragma once
// Screen 1, income from companies and income received accumulatedly, and what it shares
// with the other income screens: the four lists of the income table (sub-screens 11 holder,
// 12 holder's accumulated income, 13 dependants, 14 dependants' accumulated income), the
// monthly-values window of a money column, the all-fields form of a row and the summary of
// the totals under the lists.
#include <string>
#include <vector>

#include "entry/browse.h"
#include "entry/entry_context.h"
#include "tax/income_totals.h"

namespace entry::screens {

constexpr int kIncomeCopy = 22;    // work copy of the income table (02)
constexpr int kPeopleCopy = 23;    // work copy of the people (03)
constexpr int kPaymentsCopy = 26;  // work copy of the payments (06)

// EDITA(1), EDITA(2), EDITA(20): the list of a sub-screen (11, 12, 13 or 14), with its
// columns, checks and keys. The columns depend on the declaration (the departure date).
BrowseDesc income_list(EntryContext& context, int sub_screen);

// FI1_T over the work copies; with `draw` the summary of screen 1 is redrawn.
tax::IncomeTotals refresh_income_totals(EntryContext& context, bool draw);
void draw_income_summary(const EntryContext& context, const tax::IncomeTotals& totals);

// What the monthly window shows beside the value in reais: its value in dollars at the
// month's rate, or (payments of code 50, domestic employees) the employer's share.
enum class MonthlyBeside { kDollars, kEmployerShare };
// The monthly-values window of the money column `field` (I1_4, I1_6 or I1_5 of an income
// list, I6_4 of the payments list) of the row the browse stands on; the twelve months,
// their sum into the column, the totals recomputed.
void monthly_values_window(Browse& browse, const std::string& field, MonthlyBeside beside = MonthlyBeside::kDollars);
// The last month whose values count: the month of the partilha in a final declaration of an
// estate (the sobrepartilha's when there is one), else 12.
int limit_month(const decl::Variables& vars);
// The warning shown when the window opens in a final declaration of an estate.
std::vector<std::string> estate_limit_warning(int month);

// Alt-=: every column of the current row in one form, with the columns' checks.
void all_fields_form(Browse& browse);

// The dependants (codes below 98) or the alimony beneficiaries (98, 99) of the work copy:
// CPF and name.
struct PersonChoice {
  std::string cpf;
  std::string name;
};
std::vector<PersonChoice> people_of(bool alimony_beneficiaries);
// A list of people to pick one from; the chosen CPF, or "" for Esc.
std::string pick_person(const std::vector<PersonChoice>& people);
int count_dependants();

void draw_income_screen(EntryContext& context);
void run_income_screen(EntryContext& context);

}  // namespace entry::screens
