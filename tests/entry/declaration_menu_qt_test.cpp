// The declaration menu as the native menu bar of the real window: items picked with the
// mouse reach the dispatcher, and the exit item leaves the declaration.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <vector>

#include "../platform/qt_test_support.h"
#include "declaration/declaration.h"
#include "entry/declaration_menu.h"
#include "platform/qt/qt_front_end.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/window_layer.h"

namespace {

using qt_test::app;
using qt_test::main_window;

// Runs the steps in order on a 20 ms timer owned by the application, so they only start once the
// front end's event loop runs. A step is retried on every tick until it returns true, and then the
// shared index moves to the next step. After the last step the timer stops and deletes itself. The
// index lives in a shared_ptr because the lambda holding it is stored as a copy by connect.
void drive(std::vector<std::function<bool()>> steps) {
  auto* timer = new QTimer(&app());
  auto index = std::make_shared<std::size_t>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, index, steps] {
    if (*index < steps.size() && steps[*index]()) ++*index;
    if (*index == steps.size()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(20);
}

QMenuBar* declaration_menu_bar() {
  QMainWindow* w = main_window();
  // Null while there is no main window or it is not active, so a step waits rather than clicking a
  // window that cannot take input.
  if (!w || !w->isActiveWindow()) return nullptr;
  auto* bar = w->findChild<QMenuBar*>();
  // Only a bar whose first top item is the declaration's first list is accepted; any other bar on
  // the window makes the step wait.
  if (!bar || bar->actions().isEmpty() || bar->actions()[0]->text() != "Rend. P.&Jur.(F1)") return nullptr;
  return bar;
}

QAction* top_action(QMenuBar* bar, const QString& text) {
  for (QAction* a : bar->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Opens the bar's list `title` and clicks its item `item`; false until the moment has come.
std::function<bool()> pick(QString title, QString item) {
  // This state sits behind shared pointers so that it survives from one timer tick to the next
  // inside the copied lambda.
  auto opened = std::make_shared<bool>(false);
  auto waited = std::make_shared<int>(0);
  return [=] {
    if (!*opened) {
      QMenuBar* bar = declaration_menu_bar();
      // Wait while any popup is still open, so that the click lands on the bar and not on a list
      // left open by the previous step.
      if (!bar || QApplication::activePopupWidget()) return false;
      QAction* top = top_action(bar, title);
      EXPECT_NE(top, nullptr) << title.toStdString();
      // A missing list has already been recorded as a failure; returning true ends the step so the
      // run moves on instead of spinning forever.
      if (!top) return true;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
      *opened = true;
      *waited = 0;
      // False so that the next tick looks for the popup the click should have opened.
      return false;
    }
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Only the visible popup titled like the list counts. After 25 ticks without it, about half a
    // second, the step clicks the bar again.
    if (!popup || !popup->isVisible() || popup->title() != title) {
      // A click that reached a bar being rebuilt opened nothing: click again.
      if (++*waited > 25) *opened = false;
      return false;
    }
    for (QAction* a : popup->actions())
      if (a->text() == item) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
        return true;
      }
    ADD_FAILURE() << "no item " << item.toStdString();
    return true;
  };
}

// The first step opens the assets-and-debts list and picks its item, which should run screen 5.
// The second step picks the exit item from the first list. Together they end menu.run().
TEST(DeclarationMenuInTheRealWindow, PickedItemsReachTheDispatcherAndTheExitLeaves) {
  app();
  drive({pick(QString::fromUtf8("&Bens e dívidas(F5)"), QString::fromUtf8("decl. &Bens e dívidas (F5)")),
         pick(QString::fromUtf8("Rend. P.&Jur.(F1)"), QString::fromUtf8("&Fim da declaração"))});
  std::vector<int> opened, leaves;
  static char name[] = "declaration_menu_qt_tests";
  char* argv[] = {name, nullptr};
  int result = platform::run_qt_front_end(1, argv, [&](platform::Console& console) {
    shell::reset_globals();
    shell::set_console(&console);
    shell::start_window_layer();
    shell::LWindowMain::load();
    {
      decl::Declaration declaration;
      declaration.vars.set_text("TEMRURAL", "N");
      entry::EntryContext context(declaration);
      // Setting LSAI is what makes menu.run() return once the exit item is dispatched.
      context.leave_declaration = [&](int code) {
        leaves.push_back(code);
        declaration.session.LSAI = true;
      };
      entry::ScreenTable screens;
      // Only screen 5 is registered, so any other screen the dispatcher chose would not be
      // recorded as opened.
      screens.add({.screen = 5, .run = [](entry::EntryContext&) {}});
      entry::DeclarationMenu menu(context);
      menu.services.screens = &screens;
      menu.services.count_dependants = [] { return 0; };
      menu.services.run_screens = [&] { opened.push_back(declaration.nav.TELA); };
      shell::G().OPCIRPF = "J";
      menu.run();
    }
    shell::reset_window_layer();
    shell::set_console(nullptr);
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(opened, std::vector<int>{5});
  EXPECT_EQ(leaves, std::vector<int>{17});
}

}  // namespace
