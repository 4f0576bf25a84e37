#pragma once
// Screen 2, the monthly self-employed tax ("Carnê Leão") of the holder (sub-screen 21) or
// of a dependant picked from a list (22): the grid of the twelve months over REC_MENSAL,
// its four entry modes (Alt-A), paid or due (Alt-N), and the detail lists the grid is
// rebuilt from in modes 1 and 3. The computation is the tax layer's (tax/self_employed.h).
#include "entry/browse.h"
#include "entry/entry_context.h"
#include "entry/grid.h"

namespace entry::screens {

// `JANPFIS`: the frame and labels of screen 2.
void JANPFIS(EntryContext& context);
// `RENDPF`: runs screen 2 for the sub-screen in OPCIR_1.
void RENDPF(EntryContext& context);

// The month grid's cells from REC_MENSAL (13 rows, columns 1-8) and back.
GridCells leao_grid_cells(const decl::Declaration& d);
void store_leao_grid_cells(decl::Declaration& d, const GridCells& cells);

// The detail lists of the grid: kind "F", "E", "L" (mode 1, `EDITA(17)`; mode 3 dated,
// `EDITA(18)`) and the one-row lists "P" and "I" (`EDITA(24)`).
BrowseDesc leao_detail_list(EntryContext& context, int mode, int grid_column);

}  // namespace entry::screens
