#pragma once
// The folders a batch command that saves declarations works in: the data folder it was
// given (also as base folder) and a work folder of its own for the terminal's work copies,
// removed when the command ends. Store messages go to standard error; a lock wait gives up
// instead of waiting for an answer nobody can give.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "store/catalog.h"
#include "util/codepage.h"

namespace app {

class BatchStoreUi : public store::StoreUi {
 public:
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>& lines, const std::string&) override { print(lines); }
  void error(const std::vector<std::string>& lines, const std::string&) override { print(lines); }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return false; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

 private:
  static void print(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::cerr << "rendax2023: " << util::cp850_to_utf8(l) << "\n";
  }
};

class ScratchWorkFolder {
 public:
  ScratchWorkFolder(const std::string& data_folder, const std::string& terminal) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rendax_batch_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) work_ = tmpl;
    auto& s = store::catalog_settings();
    s.data_folder = s.base_folder = std::filesystem::absolute(data_folder).string();
    s.work_folder = work_.empty() ? s.data_folder : work_;
    s.terminal = terminal;
    s.year = "23";
    store::set_store_ui(&ui_);
  }
  ~ScratchWorkFolder() {
    store::close_all_slots();
    store::set_store_ui(nullptr);
    std::error_code ec;
    if (!work_.empty()) std::filesystem::remove_all(work_, ec);
  }
  ScratchWorkFolder(const ScratchWorkFolder&) = delete;
  ScratchWorkFolder& operator=(const ScratchWorkFolder&) = delete;

 private:
  std::string work_;
  BatchStoreUi ui_;
};

}  // namespace app
