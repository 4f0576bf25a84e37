#pragma once
// BUSCAREC: receipt numbers, delivery date and the authority's messages read from the
// official program's transmitted declaration (".DEC") and receipt (".REC") of a CPF.
#include <string>

#include "register/receipts.h"

namespace registry {

struct ReceiptLookup {
  DecReceipts numbers;  // from the ".DEC"
  bool rec_read = false;
  RecContents rec;      // from the ".REC" (when rec_read)
};

// kind 1: this year's transmissions, 2: the year before the base year. Mode 2 also writes
// the numbers (and delivery date, rectification count) into the register record of the
// CPF under its record lock, and the messages into the observations table when the
// taxpayer already has rows there; mode 1 leaves them in `out` for the open declaration.
// True when a transmitted declaration was read. Nothing is written when a file is damaged.
bool BUSCAREC(const std::string& cpf, int kind, int mode, ReceiptLookup* out = nullptr);

// At the start of the declaration command: every taxpayer of the register with a delivery
// date and no receipt is looked up (kind 1, mode 2). The count of receipts read.
int lookup_missing_receipts();

}  // namespace registry
