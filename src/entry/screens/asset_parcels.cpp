/*
 * Lists and edits the sale parcels of a property: rows of the heirs' shares table that `is_parcel`
 * accepts and whose `REFEREN` equals the asset's number. `asset_parcels` accepts only group 01
 * rows with a code above 00 and asks first. It gives the asset a number when it has none, opens
 * the shares table if needed, and shows `parcels_list` in a window. New rows get the asset number
 * and an unchecked "Ok", so they stay in the filtered view.
 */
#include "entry/screens/asset_parcels.h"

#include <cstdlib>

#include "entry/screens/asset_detail.h"
#include "entry/screens/heirs.h"
#include "entry/screens/list_rows.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"

namespace entry::screens {

BrowseDesc parcels_list(int asset_number) {
  return BrowseDesc{
      .number = 27,
      .table = kHeirSharesSlot,
      .columns = {{.heading = "Data", .field = "DATPARCE", .picture = "@D"},
                  {.heading = "Valor", .field = "VALPARCE", .picture = "@E 999,999,999,999.99",
                   .footing = [](Browse& b) { return column_total(b, "VALPARCE"); }},
                  {.heading = "Observacao", .field = "DESCRBEM", .picture = "@S40", .width = 40},
                  {.heading = "Ok", .field = "PARCELAN", .picture = "!"}},
      .in_view =
          [asset_number](const store::Table& t) {
            // Both tests are needed: the asset number alone would also take the heirs' share rows
            // of that asset.
            return static_cast<int>(t.get_number("REFEREN")) == asset_number && is_parcel(t);
          },
      .new_row =
          [asset_number](EntryContext&, store::Table& t) {
            // Without `REFEREN` a new row would fall outside the view's filter.
            t.put_number("REFEREN", asset_number);
            t.put_logical("PARCELAN", false);
          },
      .insert = InsertRule::kNone,
  };
}

bool asset_parcels(EntryContext& context, std::uint32_t recno) {
  store::Table* assets = store::slot(kAssetsSlot);
  if (assets == nullptr || recno == 0) return false;
  assets->go_to(recno);
  const int group = std::atoi(assets->get_text("GRPO").c_str());
  const int code = std::atoi(assets->get_text("CODB").c_str());
  // `atoi` gives 0 for a blank field, so group*100+code <= 100 rejects a blank or 00 code. For
  // example "01"/"14" gives 114 and passes, while "01"/"" gives 100 and is refused.
  if (group != 1 || group * 100 + code <= 100) return false;
  // Any answer other than "S" still consumes the key, hence true.
  if (shell::AVISOSN(u8"Deseja lançar parcelas nesse imóvel?"_cp, 2, {}, "Parcelas") != "S") return true;
  // The number ties the parcels to the asset, so one is assigned under the row's lock first.
  if (assets->get_number("I7_6") == 0) {
    const int given = next_asset_number();
    change_row(kAssetsSlot, recno, [given](store::Table& row) { row.put_number("I7_6", given); });
  }
  assets->go_to(recno);
  const int number = static_cast<int>(assets->get_number("I7_6"));
  // If the shares table cannot be opened, the key is consumed without a window.
  if (store::slot(kHeirSharesSlot) == nullptr && !store::ABERTURA(kHeirSharesSlot)) return true;
  const BrowseDesc parcels = parcels_list(number);
  MOSTRA(context, 6, 8, 18, 72, 2, parcels);
  // The assets table is put back on the row after the window.
  assets->go_to(recno);
  return true;
}

}  // namespace entry::screens
