/*
 * Writes the summary labels and amounts under a screen's list. Each row is offset from the frame's
 * first row, which is that screen's ALJ minus one. The console is presented when the pen is
 * destroyed, so a batch of writes appears at once.
 */
#include "entry/screens/summary_pen.h"

#include "entry/field_edit.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"

namespace entry::screens {

SummaryPen::SummaryPen(const EntryContext& context, int screen)
    : top_(context.declaration.nav.ALJ[static_cast<std::size_t>(screen)] - 1),
      label_colour_(shell::attribute_of(shell::G().COR_1_CLI)),
      value_colour_(shell::attribute_of(shell::G().COR_SAY)) {}

SummaryPen::~SummaryPen() { shell::console().present(); }

void SummaryPen::label(int row, int col, const std::string& cp850) const {
  shell::console().screen().write(top_ + row, col, cp850, label_colour_);
}

void SummaryPen::amount(int row, int col, util::Decimal value) const {
  // Shown as a numeric edit value of width 12 with 2 decimals.
  const EditValue v{'N', "", value, false, 12, 2};
  shell::console().screen().write(top_ + row, col, shown_value(v, "@Ez 9,999,999.99"), value_colour_);
}

}  // namespace entry::screens
