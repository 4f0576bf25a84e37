// The program's main window on the offscreen platform: its size and the grid's scaling,
// and the main menu driven by real clicks and key presses.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <future>
#include <memory>

#include "../platform/qt_test_support.h"
#include "platform/keys.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/menu/main_menu.h"
#include "shell/startup/startup.h"
#include "shell/screen/window_layer.h"

namespace {

using qt_test::app;
using qt_test::main_window;
using qt_test::on_gui;

QAction* find_action(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* found = find_action(a->menu(), text)) return found;
  }
  return nullptr;
}

// What the main window shows: its size, the grid's cells and place, the letters' shape.
struct WindowLook {
  QSize window, available, desk, grid;
  QRect placed, screen_room;  // the window's place and the screen's available area
  int cell_width = 0, cell_height = 0;
  int margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  double glyph_height_per_width = 0;  // of the font the cells are painted with
};

WindowLook look() {
  WindowLook l;
  on_gui([&] {
    QMainWindow* w = main_window();
    ASSERT_NE(w, nullptr);
    QWidget* desk = w->findChild<QWidget*>("desk");
    QWidget* grid = w->findChild<QWidget*>("cells");
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(grid, nullptr);
    l.window = w->size();
    l.available = w->screen()->availableGeometry().size();
    l.placed = w->geometry();
    l.screen_room = w->screen()->availableGeometry();
    l.desk = desk->size();
    l.grid = grid->size();
    l.cell_width = grid->width() / 80;
    l.cell_height = grid->height() / 25;
    l.margin_left = grid->x();
    l.margin_top = grid->y();
    l.margin_right = desk->width() - grid->x() - grid->width();
    l.margin_bottom = desk->height() - grid->y() - grid->height();
    auto* cells = dynamic_cast<platform::qt::GridView*>(grid);
    ASSERT_NE(cells, nullptr);
    const QFontMetrics fm(cells->cell_font().font);
    l.glyph_height_per_width = double(fm.ascent()) / fm.horizontalAdvance(QLatin1Char('M'));
  });
  return l;
}

// The main window as the program's start makes it: largest font, status line, menu bar.
void start_main_window() {
  shell::start_window_layer();
  shell::LWindowMain& main = shell::LWindowMain::load();
  main.setFont("Ms Sans Serif", 30, 50);
  shell::LMAXSCREEN();
  shell::LSBDRAW({std::string(250, ' ')});
  static shell::LMenu* menu = nullptr;
  delete menu;
  menu = new shell::LMenu(&main);
  menu->subMenu("&Declaração");
  menu->menuItem("&Terminar", [](shell::LMenuItem&, shell::LDialog&) {});
  menu->endMenu();
  menu->create();
}

int run_program(std::function<int()> body) {
  static char name[] = "main_menu_qt_tests";
  char* argv[] = {name, nullptr};
  return platform::run_qt_front_end(1, argv, [&](platform::Console& console) {
    shell::reset_globals();
    shell::set_console(&console);
    int result = body();
    shell::reset_window_layer();
    shell::set_console(nullptr);
    return result;
  });
}

void expect_natural_letters(const WindowLook& l) {
  EXPECT_GE(2 * l.cell_height, 3 * l.cell_width) << l.cell_width << "x" << l.cell_height;
  EXPECT_LE(2 * l.cell_height, 5 * l.cell_width) << l.cell_width << "x" << l.cell_height;
  // Capital letters of a monospace font stand about 1.2 to 1.5 times as high as wide.
  EXPECT_GT(l.glyph_height_per_width, 1.0);
  EXPECT_LE(l.glyph_height_per_width, 2.0);
}

}  // namespace

TEST(TheProgramsMainWindow, HasTheSameSizeEveryRunFitsTheScreenAndScalesWhenResized) {
  app();
  std::vector<WindowLook> runs;
  for (int n = 0; n < 2; ++n) {
    run_program([&] {
      start_main_window();
      runs.push_back(look());
      return 0;
    });
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].window, runs[1].window);
  const WindowLook& first = runs[0];
  // Menu bar, grid and status bar within the screen, with room for a window frame.
  EXPECT_LE(first.window.width() + 16, first.available.width());
  EXPECT_LE(first.window.height() + 48, first.available.height());
  // Placed on the screen, frame included, whatever size the window came to.
  EXPECT_TRUE(first.screen_room.contains(first.placed.adjusted(0, 0, 16, 48)))
      << first.placed.x() << "," << first.placed.y() << " " << first.placed.width() << "x" << first.placed.height();
  EXPECT_EQ(first.grid, QSize(80 * first.cell_width, 25 * first.cell_height));
  expect_natural_letters(first);

  // Made larger (or maximised) by the user: larger cells, the grid centred.
  run_program([&] {
    start_main_window();
    const WindowLook before = look();
    const QSize bigger = before.window * 2;
    // The window system delivers the new size through the event loop.
    on_gui([&] {
      main_window()->resize(bigger);
      EXPECT_TRUE(QTest::qWaitFor([&] { return main_window()->size() == bigger; }, 5000));
    });
    WindowLook after = look();
    EXPECT_EQ(after.window, bigger);
    EXPECT_GT(after.cell_width, before.cell_width);
    EXPECT_GT(after.cell_height, before.cell_height);
    expect_natural_letters(after);
    EXPECT_LE(std::abs(after.margin_left - after.margin_right), 1);
    EXPECT_LE(std::abs(after.margin_top - after.margin_bottom), 1);
    // Back to the natural size, the grid fills the window again.
    on_gui([&] {
      main_window()->resize(before.window);
      EXPECT_TRUE(QTest::qWaitFor([&] { return main_window()->size() == before.window; }, 5000));
    });
    after = look();
    EXPECT_EQ(after.cell_width, before.cell_width);
    EXPECT_EQ(after.cell_height, before.cell_height);
    return 0;
  });
}

// Runs the steps on the GUI thread one after the other, each as soon as it reports
// that its moment had come (true), polling while the program works.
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

QMenuBar* ready_menu_bar() {
  QMainWindow* w = main_window();
  if (!w || !w->isActiveWindow()) return nullptr;
  auto* bar = w->findChild<QMenuBar*>();
  if (!bar || bar->actions().isEmpty() || bar->actions()[0]->text() != QString::fromUtf8("&Declaração")) return nullptr;
  return bar;
}

QMenu* open_menu(const QString& title) {
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return popup && popup->isVisible() && popup->title() == title ? popup : nullptr;
}

// The main menu of the program, with its keys bound as the program's start binds them.
int run_main_menu() {
  static char name[] = "main_menu_qt_tests";
  char* argv[] = {name, nullptr};
  return platform::run_qt_front_end(1, argv, [](platform::Console& console) {
    shell::reset_globals();
    shell::set_console(&console);
    shell::start_window_layer();
    shell::key_bindings().set(platform::keys::kAltT, [] { shell::MENUSELECT(91); });
    int result = 0;
    try {
      shell::MENUCOMMAND(0);
    } catch (const shell::ProgramExit&) {
      result = 42;  // left through ROTSAIDA
    }
    shell::reset_main_menu();
    shell::reset_window_layer();
    shell::set_console(nullptr);
    return result;
  });
}

TEST(MainMenuInTheRealWindow, ClickingTerminarLeavesTheProgram) {
  app();
  auto opened = std::make_shared<bool>(false);
  drive({[] {
           QMenuBar* bar = ready_menu_bar();
           if (!bar) return false;
           QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
           return true;
         },
         [opened] {
           QMenu* declaration = open_menu(QString::fromUtf8("&Declaração"));
           if (!declaration) return false;
           *opened = true;
           QAction* leave = find_action(declaration, "&Terminar (Alt T)");
           EXPECT_NE(leave, nullptr);
           if (leave) QTest::mouseClick(declaration, Qt::LeftButton, {}, declaration->actionGeometry(leave).center());
           return true;
         }});
  EXPECT_EQ(run_main_menu(), 42);
  EXPECT_TRUE(*opened);
}

TEST(MainMenuInTheRealWindow, AltLetterOpensItsMenuAndTheBoundAltTLeaves) {
  app();
  auto opened = std::make_shared<bool>(false);
  drive({[] {
           if (!ready_menu_bar()) return false;
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
           return true;
         },
         [opened] {
           QMenu* declaration = open_menu(QString::fromUtf8("&Declaração"));
           if (!declaration) return false;
           *opened = true;
           QTest::keyClick(declaration, Qt::Key_Escape);
           return true;
         },
         [] {
           if (QApplication::activePopupWidget()) return false;
           // Escape left the menu bar in its keyboard mode; a second one gives the keys back.
           if (qobject_cast<QMenuBar*>(QApplication::focusWidget()))
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
           return true;
         },
         [] {
           // "Confirma saída do programa?": Yes.
           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
           if (!box || !box->isVisible()) return false;
           QTest::keyClick(box, Qt::Key_Return);
           return true;
         }});
  EXPECT_EQ(run_main_menu(), 42);
  EXPECT_TRUE(*opened);
}
