#pragma once
// What the tests of the real window share: the one QApplication, running a step on the
// GUI thread from the program's thread, and finding the program's main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace qt_test {

inline QApplication& app() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "rendax_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

// Runs f on the GUI thread and waits for it (from the program's thread).
inline void on_gui(std::function<void()> f) {
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  QMetaObject::invokeMethod(
      &app(),
      [f, done] {
        f();
        done->set_value();
      },
      Qt::QueuedConnection);
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the GUI thread did not answer";
}

inline QMainWindow* main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "rendax_main_window") return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

}  // namespace qt_test
