/*
 * Hosts the program's text screen in a Qt main window. A refresh timer polls the shared
 * ScreenBuffer every 30 ms, diffs a snapshot against the previous one and asks each GridView to
 * repaint only the bounding box of changed cells; it also follows cursor moves, the blink phase
 * and palette changes read from the Channel. Dialogs are DialogFrames whose GridView shows a
 * rectangle of the same cell array, and opening one freezes the cells beneath it in every existing
 * view until it closes. windows_ maps handles to views, menus, status bars and timers (0 is the
 * main window), stack_ orders the dialogs with active_ on top, and user actions go back to the
 * program as posted Events.
 */
#include "platform/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "platform/keys.h"
#include "platform/qt/key_map.h"
#include "util/codepage.h"

namespace platform::qt {
namespace {

// Windows-1252 text of the program -> the toolkit's text.
QString native_text(std::string_view cp1252) { return QString::fromStdString(util::cp1252_to_utf8(cp1252)); }

// Rectangles are inclusive row and column ranges inside the kRows x kCols screen; reversed or
// out-of-range ones are rejected by open_window and the control constructors.
bool valid_rect(const Rect& r) {
  return r.top >= 0 && r.left >= 0 && r.bottom < kRows && r.right < kCols && r.top <= r.bottom && r.left <= r.right;
}

// Inclusive overlap; when the rectangles do not meet, the result is reversed, which empty()
// detects.
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
              std::min(a.right, b.right)};
}
bool empty(const Rect& r) { return r.top > r.bottom || r.left > r.right; }

// The refresh tick is also the blink clock: 16 ticks of 30 ms make 480 ms per blink phase.
constexpr int kRefreshMs = 30;
constexpr int kBlinkTicks = 16;  // about half a second

}  // namespace

// ---------------------------------------------------------------- GridView

GridView::GridView(MainWindow& owner, const Rect& region, QWidget* parent)
    : QWidget(parent), owner_(owner), region_(region) {
  // paintEvent fills every cell's background itself, so Qt need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Input-method commits reach inputMethodEvent only with this attribute; StrongFocus lets the
  // view take key focus by click or Tab.
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
  // Committed input-method text becomes one Key event per code page byte, the same codes that
  // typed text produces.
  for (int code : text_key_codes(event->commitString())) owner_.post(Event{EventKind::Key, code});
  event->accept();
}

QVariant GridView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return true;
    // Places an input method's candidate window at the program's cursor cell.
    case Qt::ImCursorRectangle: return cell_rect(owner_.cursor_row(), owner_.cursor_col());
    case Qt::ImHints: return static_cast<int>(Qt::ImhNoPredictiveText);
    default: return QWidget::inputMethodQuery(query);
  }
}

void GridView::set_font(const CellFont& font) {
  font_ = font;
  // The size is fixed to the region times the cell size: a region 40 columns wide with 10-pixel
  // cells is 400 pixels wide.
  setFixedSize((region_.right - region_.left + 1) * font.width, (region_.bottom - region_.top + 1) * font.height);
  update();
}

QRect GridView::cell_rect(int row, int col) const {
  // Pixel rectangle relative to this view; the region's top-left cell is at 0,0.
  return QRect((col - region_.left) * font_.width, (row - region_.top) * font_.height, font_.width, font_.height);
}

QRect GridView::cells_rect(const Rect& cells) const {
  return cell_rect(cells.top, cells.left).united(cell_rect(cells.bottom, cells.right));
}

bool GridView::covered(int row, int col) const {
  for (const Rect& r : covered_)
    if (row >= r.top && row <= r.bottom && col >= r.left && col <= r.right) return true;
  return false;
}

// Snapshots the cells under a new dialog, so this view keeps showing what was there while the
// program writes the dialog's content into the same cells. Cells already covered keep their
// earlier snapshot, so nested dialogs unwind to the right layer. The whole rectangle, not the
// clipped part, is recorded.
void GridView::cover(const Rect& cells, const std::array<Cell, kRows * kCols>& now) {
  const Rect part = intersect(cells, region_);
  for (int row = part.top; row <= part.bottom; ++row)
    for (int col = part.left; col <= part.right; ++col)
      if (!covered(row, col)) frozen_[row * kCols + col] = now[row * kCols + col];
  covered_.push_back(cells);
}

void GridView::uncover(const Rect& cells) {
  // Removes the most recently added equal rectangle, so two dialogs over the same cells unwind in
  // reverse order. Their frozen cells stay in frozen_ but are no longer read.
  auto it = std::find(covered_.rbegin(), covered_.rend(), cells);
  if (it != covered_.rend()) covered_.erase(std::next(it).base());
  update();
}

void GridView::paintEvent(QPaintEvent* event) {
  // Nothing can be drawn before set_font gives a cell size, and the divisions below need it to be
  // non-zero.
  if (font_.width <= 0 || font_.height <= 0) return;
  QPainter p(this);
  p.setFont(font_.font);
  const QRect area = event->rect();
  // The exposed pixel rectangle becomes the range of cells it touches, clipped to the region;
  // QRect's bottom and right are inclusive, so a partly exposed last cell is included.
  const int first_row = region_.top + std::max(0, area.top() / font_.height);
  const int last_row = std::min(region_.bottom, region_.top + area.bottom() / font_.height);
  const int first_col = region_.left + std::max(0, area.left() / font_.width);
  const int last_col = std::min(region_.right, region_.left + area.right() / font_.width);
  const auto& cells = owner_.cells();
  for (int row = first_row; row <= last_row; ++row)
    for (int col = first_col; col <= last_col; ++col) {
      // Covered cells show their frozen snapshot; the others read the owner's live cells.
      const Cell& c = covered(row, col) ? frozen_[row * kCols + col] : cells[row * kCols + col];
      // The attribute's low nibble selects the foreground colour and its high nibble the
      // background.
      paint_cell(p, cell_rect(row, col), util::cp850_code_point(c.ch), owner_.colour(c.attr & 0x0F),
                 owner_.colour(c.attr >> 4), font_);
    }
  // The cursor, where it lies in this view.
  const int row = owner_.cursor_row(), col = owner_.cursor_col();
  // No cursor is drawn when it is hidden, in its off blink phase, outside this view or under a
  // dialog.
  if (owner_.cursor_shape() == CursorShape::Hidden || !owner_.cursor_visible() || row < region_.top ||
      row > region_.bottom || col < region_.left || col > region_.right || covered(row, col))
    return;
  const Cell& c = cells[row * kCols + col];
  const QRect r = cell_rect(row, col);
  if (owner_.cursor_shape() == CursorShape::Block) {
    // A block cursor repaints its cell with foreground and background swapped.
    paint_cell(p, r, util::cp850_code_point(c.ch), owner_.colour(c.attr >> 4), owner_.colour(c.attr & 0x0F), font_);
  } else {
    // An underline cursor fills the bottom eighth of the cell, at least 2 pixels, in the cell's
    // foreground colour: 20-pixel cells get rows 18 and 19.
    const int h = std::max(2, font_.height / 8);
    p.fillRect(QRect(r.left(), r.bottom() + 1 - h, r.width(), h), owner_.colour(c.attr & 0x0F));
  }
}

bool GridView::cell_at(const QPointF& pos, int& row, int& col) const {
  // Negative positions are rejected before dividing, since integer division truncates toward zero
  // and would map -5 pixels to the first cell.
  if (font_.width <= 0 || font_.height <= 0 || pos.x() < 0 || pos.y() < 0) return false;
  row = region_.top + static_cast<int>(pos.y()) / font_.height;
  col = region_.left + static_cast<int>(pos.x()) / font_.width;
  // Only the far edges remain to check; positions past the last cell lie in no cell.
  return row <= region_.bottom && col <= region_.right;
}

void GridView::mousePressEvent(QMouseEvent* event) {
  int row = 0, col = 0;
  if (!cell_at(event->position(), row, col)) return;
  if (event->button() == Qt::LeftButton)
    owner_.post(Event{EventKind::Key, keys::kMouseLeftDown, row, col});
  else if (event->button() == Qt::RightButton)
    owner_.post(Event{EventKind::Key, keys::kMouseRightDown, row, col});
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  int row = 0, col = 0;
  if (!cell_at(event->position(), row, col)) return;
  // Qt reports a quick second click as a double-click instead of a press, so a right double-click
  // is posted as another right press and is not lost.
  if (event->button() == Qt::LeftButton)
    owner_.post(Event{EventKind::Key, keys::kMouseLeftDoubleClick, row, col});
  else if (event->button() == Qt::RightButton)
    owner_.post(Event{EventKind::Key, keys::kMouseRightDown, row, col});
}

// ---------------------------------------------------------------- Desk

Desk::Desk(MainWindow& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  // The black background shows in the margins around the centred, scaled grid.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
}

QSize Desk::sizeHint() const { return owner_.natural_grid_size(); }

// The smallest size allowed is 3x6-pixel cells, the same floors that fit_grid applies.
QSize Desk::minimumSizeHint() const { return QSize(kCols * 3, kRows * 6); }

void Desk::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every size change rescales and re-centres the grid and repositions the dialogs.
  owner_.fit_grid();
}

// ---------------------------------------------------------------- DialogFrame

DialogFrame::DialogFrame(MainWindow& owner, int handle, const WindowDesc& desc, QWidget* parent)
    : QFrame(parent), owner_(owner), handle_(handle), description_(desc) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);
  // The background comes from the dialog's colour attribute; recolour runs again whenever the
  // palette changes.
  recolour();
  if (desc.caption) {
    title_bar_ = new QWidget(this);
    title_bar_->setAutoFillBackground(true);
    QPalette tp = title_bar_->palette();
    // The title bar takes the active highlight colours of the current style.
    tp.setColor(QPalette::Window, tp.color(QPalette::Active, QPalette::Highlight));
    tp.setColor(QPalette::WindowText, tp.color(QPalette::Active, QPalette::HighlightedText));
    title_bar_->setPalette(tp);
    auto* layout = new QHBoxLayout(title_bar_);
    layout->setContentsMargins(6, 2, 2, 2);
    title_ = new QLabel(native_text(desc.title), title_bar_);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_, 1);
    if (desc.close_box) {
      close_ = new QToolButton(title_bar_);
      close_->setObjectName(QStringLiteral("close_box"));
      close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
      close_->setAutoRaise(true);
      // NoFocus keeps a click on the close box from taking the keyboard away from the dialog's
      // grid.
      close_->setFocusPolicy(Qt::NoFocus);
      layout->addWidget(close_);
      // The close box closes nothing itself: it posts a Close event with this dialog's handle, and
      // the program decides.
      QObject::connect(close_, &QToolButton::clicked, this,
                       [this] { owner_.post(Event{EventKind::Close, handle_}); });
    }
  }
  // The body shows the dialog's rectangle of the shared cells; it gets its size only when
  // open_window calls set_font on it.
  body_ = new GridView(owner, desc.cells, this);
  setObjectName(QStringLiteral("window_%1").arg(handle));
}

void DialogFrame::recolour() {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, owner_.colour(description_.colour >> 4));
  setPalette(pal);
}

void DialogFrame::set_title(const QString& title) {
  if (title_) title_->setText(title);
  // The stored description keeps the title in the program's Windows-1252 form.
  description_.title = util::utf8_to_cp1252(title.toStdString());
}

void DialogFrame::set_menu_bar(QMenuBar* bar) {
  // Any previous bar is deleted, and the frame takes ownership of the new one; place then resizes
  // the frame around it.
  delete menu_;
  menu_ = bar;
  if (bar) {
    bar->setParent(this);
    bar->show();
  }
  place();
}

void DialogFrame::set_status_bar(QStatusBar* bar) {
  delete status_;
  status_ = bar;
  if (bar) {
    bar->setParent(this);
    bar->show();
  }
  place();
}

// Sizes the frame around the body and stacks title bar, menu bar, body and status bar from top to
// bottom, each as wide as the body.
void DialogFrame::place() {
  const int b = frameWidth();
  const int title_h = title_bar_ ? title_bar_->sizeHint().height() : 0;
  const int menu_h = menu_ ? menu_->sizeHint().height() : 0;
  const int status_h = status_ ? status_->sizeHint().height() : 0;
  const QSize body = body_->size();
  const int width = body.width() + 2 * b;
  const int height = body.height() + title_h + menu_h + status_h + 2 * b;
  // The body is centred on its rectangle of the main grid (exactly over it when the
  // dialog uses the main grid's cell size), and the whole frame is kept in the window.
  GridView* grid = owner_.grid();
  // The target is the dialog's cells on the main grid, in main-window coordinates, so the frame
  // follows the grid when fit_grid moves it.
  const QRect target(grid->mapTo(&owner_, grid->cells_rect(description_.cells).topLeft()),
                     grid->cells_rect(description_.cells).size());
  int x = target.left() + (target.width() - body.width()) / 2 - b;
  int y = target.top() + (target.height() - body.height()) / 2 - b - title_h - menu_h;
  const QRect room = owner_.rect();
  // Clamps the frame into the main window; max() pins it to the left or top edge when it is larger
  // than the window. Example: with a window 800 wide and a frame 300 wide, x = 600 becomes 500.
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - width));
  y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - height));
  setGeometry(x, y, width, height);
  int top = b;
  if (title_bar_) {
    title_bar_->setGeometry(b, top, body.width(), title_h);
    top += title_h;
  }
  if (menu_) {
    menu_->setGeometry(b, top, body.width(), menu_h);
    top += menu_h;
  }
  body_->move(b, top);
  top += body.height();
  if (status_) status_->setGeometry(b, top, body.width(), status_h);
}

// ---------------------------------------------------------------- MainWindow

MainWindow::MainWindow(ScreenBuffer& screen, Channel& channel) : screen_(screen), channel_(channel) {
  setObjectName(QStringLiteral("rendax_main_window"));
  setWindowTitle(QStringLiteral("Rendax2023"));
  // Holds the palette last painted; refresh compares it with the Channel's palette to notice
  // changes.
  for (int i = 0; i < 16; ++i) painted_palette_[i] = channel_.palette(i);
  // Starts from the current screen, so the first refresh diffs against real content.
  cells_ = screen_.snapshot();
  desk_ = new Desk(*this, this);
  desk_->setObjectName(QStringLiteral("desk"));
  grid_ = new GridView(*this, Rect{}, desk_);
  grid_->setObjectName(QStringLiteral("cells"));
  setCentralWidget(desk_);
  Window main;
  // Handle 0 is the main window, framed by the MainWindow itself; close_window refuses to remove
  // it.
  main.frame = this;
  main.view = grid_;
  main.cells = Rect{};
  windows_[0] = main;
  // The largest cell of 2:1 proportion up to 10x20 that fits the screen.
  int height = 20;
  while (height > 8 && !fits_screen(kCols * (height / 2), kRows * height)) --height;
  // The height steps down from 20 but never below 8, and the width is always half of it: height 17
  // gives 8x17 cells. The search stops at 8 even if that size does not fit.
  apply_main_font(height / 2, height, QString());
  grid_->setFocus();
  // The refresh timer drives repaints, cursor blinking and palette changes; nothing else polls the
  // screen.
  refresh_timer_ = new QTimer(this);
  QObject::connect(refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
  refresh_timer_->start(kRefreshMs);
}

MainWindow::~MainWindow() = default;

MainWindow::Window* MainWindow::find(int handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

// Only the low four bits select a palette entry, so any index is in range.
QColor MainWindow::colour(int index) const { return QColor::fromRgb(painted_palette_[index & 15]); }

void MainWindow::refresh() {
  const QPoint grid_at = grid_->pos();
  // fit_grid or a menu bar change can move the grid; dialogs are placed relative to it, so they
  // are moved with it here.
  if (grid_at != grid_position_) {
    grid_position_ = grid_at;
    for (int h : stack_)
      if (auto* frame = dynamic_cast<DialogFrame*>(windows_[h].frame.data())) frame->place();
  }
  bool palette_changed = false;
  // The Channel's palette may be changed by another thread at any time; painted_palette_ records
  // what is currently on screen.
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = channel_.palette(i);
    if (rgb != painted_palette_[i]) {
      painted_palette_[i] = rgb;
      palette_changed = true;
    }
  }
  std::vector<GridView*> views;
  for (auto& [handle, w] : windows_)
    if (w.view) views.push_back(w.view);
  auto update_cells = [&](const Rect& changed) {
    for (GridView* v : views) {
      const Rect part = intersect(changed, v->region());
      if (!empty(part)) v->update(v->cells_rect(part));
    }
  };
  // take_dirty tells whether the program wrote anything since the last tick; only then is a
  // snapshot taken and compared.
  if (screen_.take_dirty()) {
    const auto now = screen_.snapshot();
    // Starts reversed, which counts as empty. Each differing cell widens it to the bounding box of
    // all changes, so changes at row 2, column 5 and at row 10, column 1 repaint rows 2..10 and
    // columns 1..5.
    Rect changed{kRows, kCols, -1, -1};
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col)
        if (!(now[row * kCols + col] == cells_[row * kCols + col])) {
          changed.top = std::min(changed.top, row);
          changed.bottom = std::max(changed.bottom, row);
          changed.left = std::min(changed.left, col);
          changed.right = std::max(changed.right, col);
        }
    cells_ = now;
    if (!empty(changed)) update_cells(changed);
    const int row = screen_.cursor_row(), col = screen_.cursor_col();
    const CursorShape shape = screen_.cursor_shape();
    // On a cursor move or shape change both the old and the new cell are repainted, and the blink
    // restarts in the on phase so the cursor shows at once.
    if (row != cursor_row_ || col != cursor_col_ || shape != cursor_shape_) {
      update_cells(Rect{cursor_row_, cursor_col_, cursor_row_, cursor_col_});
      cursor_row_ = row;
      cursor_col_ = col;
      cursor_shape_ = shape;
      cursor_on_ = true;
      blink_ticks_ = 0;
      update_cells(Rect{row, col, row, col});
    }
  }
  // Blinking advances on every tick, even when the screen did not change.
  if (cursor_shape_ != CursorShape::Hidden && ++blink_ticks_ >= kBlinkTicks) {
    blink_ticks_ = 0;
    cursor_on_ = !cursor_on_;
    update_cells(Rect{cursor_row_, cursor_col_, cursor_row_, cursor_col_});
  }
  // A palette change repaints every view and every frame background after the partial updates.
  if (palette_changed) repaint_all();
}

void MainWindow::repaint_all() {
  for (auto& [handle, w] : windows_) {
    if (w.view) w.view->update();
    if (auto* frame = dynamic_cast<DialogFrame*>(w.frame.data())) frame->recolour();
  }
}

// A fixed allowance for the window manager's frame: its real size is known only once
// the window is shown, and the window's size must not depend on when that happens.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

// Estimates the menu and status bar heights before they are shown, each at least a line of the
// window font plus 10. The status bar also fits its 80 percent font: 20-pixel cells give 20*8/10 +
// 12 = 28.
QSize MainWindow::chrome(int cell_height) const {
  const int bar = QFontMetrics(font()).height() + 10;
  const int menu = std::max(bar, menuBar() ? menuBar()->sizeHint().height() : 0);
  const int status = std::max(bar, cell_height * 8 / 10 + 12);  // parts in 80 % of the cell font
  return QSize(kFrameAllowanceWidth, menu + status + kFrameAllowanceHeight);
}

bool MainWindow::fits_screen(int width, int height) const {
  const QScreen* s = screen();
  // Without a screen, any size is accepted.
  if (!s) return true;
  const QRect avail = s->availableGeometry();
  // The cell height is recovered from the grid height, which is kRows cells tall.
  const QSize extra = chrome(height / kRows);
  return width + extra.width() <= avail.width() && height + extra.height() <= avail.height();
}

void MainWindow::fit_window() {
  // Activating the layout first makes sizeHint include a menu or status bar that was just set.
  if (QLayout* l = layout()) l->activate();
  // A maximised window keeps the screen; the grid scales into it.
  if (isMaximized() || isFullScreen()) return;
  // Not adjustSize(): it keeps a window within two thirds of the screen.
  resize(sizeHint());
  keep_on_screen();
}

void MainWindow::keep_on_screen() {
  // New windows are centred; a window that grew keeps its place as long as it stays on
  // the screen, else it moves back just enough (the frame counted with the allowance).
  const QScreen* s = screen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QSize outer = size() + QSize(kFrameAllowanceWidth, kFrameAllowanceHeight);
  // The first placement centres the window in the available area; later ones start from the
  // current position. Example: on an area 1920 wide, a window 800 wide plus the 16 allowance lands
  // at about x = 960 - 408 = 552.
  QPoint at = placed_ ? pos() : avail.center() - QPoint(outer.width() / 2, outer.height() / 2);
  // Clamped so that the window plus the frame allowance stays within the available area, or sits
  // at its top-left corner when larger.
  at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.left() + avail.width() - outer.width())));
  at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.top() + avail.height() - outer.height())));
  placed_ = true;
  if (at != pos()) move(at);
}

void MainWindow::fit_grid() {
  if (base_width_ <= 0 || !desk_) return;
  const QSize room = desk_->size();
  // One scale for both axes keeps the cell's proportions: the grid fills the desk in the tighter
  // direction and is centred in the other. Example: base cells of 10x20 and a desk twice the
  // natural size both ways give 20x40 cells.
  const double scale = std::min(room.width() / double(kCols * base_width_), room.height() / double(kRows * base_height_));
  const int width = std::max(3, static_cast<int>(base_width_ * scale));
  const int height = std::max(6, static_cast<int>(base_height_ * scale));
  const CellFont& now = grid_->cell_font();
  // A new CellFont is made only when the cell size changes, and the main grid's buttons are then
  // refitted to their cell rectangles.
  if (now.width != width || now.height != height) {
    grid_->set_font(make_cell_font(base_family_, width, height));
    place_controls(0);
  }
  // Centred in the desk, never at a negative position.
  const QPoint at((room.width() - grid_->width()) / 2, (room.height() - grid_->height()) / 2);
  grid_->move(std::max(0, at.x()), std::max(0, at.y()));
  for (auto& [handle, w] : windows_)
    if (auto* frame = dynamic_cast<DialogFrame*>(w.frame.data())) frame->place();
}

void MainWindow::apply_main_font(int width, int height, const QString& family) {
  // Records the main window's base cell size and family; fit_grid scales from them on every desk
  // resize.
  windows_[0].font_name = family.toStdString();
  base_width_ = width;
  base_height_ = height;
  base_family_ = family;
  desk_->updateGeometry();
  // The window is resized first, so the desk already has its new size when fit_grid scales the
  // grid into it.
  fit_window();
  fit_grid();
  Window& main = windows_[0];
  // Status parts are sized from the cell font, so the bar is rebuilt from its stored descriptions.
  if (main.status) {
    const QFont f = status_font(main);
    for (auto& label : main.parts)
      if (label) label->setFont(f);
    const std::vector<StatusPart> parts = main.part_descriptions;
    set_status_bar(0, parts);
  }
}

// ---- windows

int MainWindow::open_window(const WindowDesc& desc) {
  // An invalid rectangle yields -1, and no window is made.
  if (!valid_rect(desc.cells)) return -1;
  // Handles only count up, so a closed window's handle is never given to a new one.
  const int handle = next_handle_++;
  const auto now = screen_.snapshot();
  // Every existing view freezes the cells under the new dialog before the dialog exists, so the
  // new view is not covered by itself.
  for (auto& [h, open] : windows_)
    if (open.view) open.view->cover(desc.cells, now);
  auto* frame = new DialogFrame(*this, handle, desc, this);
  Window w;
  w.frame = frame;
  w.view = frame->body();
  w.cells = desc.cells;
  w.font_name = desc.font_name;
  const CellFont& main_font = grid_->cell_font();
  // The dialog's body uses its own font family at the main grid's current cell size.
  frame->body()->set_font(make_cell_font(QString::fromStdString(desc.font_name), main_font.width, main_font.height));
  windows_[handle] = w;
  stack_.push_back(handle);
  // The new dialog goes on top of the stack, becomes the active window and takes keyboard focus.
  active_ = handle;
  frame->place();
  frame->show();
  frame->raise();
  frame->body()->setFocus();
  return handle;
}

void MainWindow::close_window(int handle) {
  // The main window cannot be closed this way.
  if (handle == 0) return;
  Window* w = find(handle);
  if (!w) return;
  // The dialog's buttons and text boxes are deleted and removed from controls_, so their ids stop
  // working.
  for (auto it = controls_.begin(); it != controls_.end();) {
    if (it->second.window == handle) {
      delete it->second.widget.data();
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
  delete w->timer.data();
  delete w->frame.data();
  // The rectangle is copied before the entry is erased; every remaining view then uncovers it.
  const Rect cells = w->cells;
  windows_.erase(handle);
  for (auto& [h, open] : windows_)
    if (open.view) open.view->uncover(cells);
  std::erase(stack_, handle);
  // The next dialog down, or the main window, becomes active and takes the focus.
  active_ = stack_.empty() ? 0 : stack_.back();
  focus_active_window();
}

void MainWindow::set_window_title(int handle, const std::string& title) {
  if (handle == 0) {
    setWindowTitle(native_text(title));
  } else if (Window* w = find(handle)) {
    if (auto* frame = dynamic_cast<DialogFrame*>(w->frame.data())) frame->set_title(native_text(title));
  }
}

void MainWindow::activate_window(int handle) {
  Window* w = find(handle);
  if (!w) return;
  // Dialogs move to the top of the stack and are raised; the main window only takes focus.
  if (handle != 0) {
    std::erase(stack_, handle);
    stack_.push_back(handle);
    if (w->frame) w->frame->raise();
  }
  active_ = handle;
  if (w->view) w->view->setFocus();
}

int MainWindow::active_window() const { return active_; }

bool MainWindow::set_font(int handle, const std::string& name, int height, int width) {
  Window* w = find(handle);
  // Cells must be 3..100 pixels wide and 6..200 high.
  if (!w || height < 6 || width < 3 || height > 200 || width > 100) return false;
  const QString family = QString::fromStdString(name);
  if (handle == 0) {
    // The main window also needs a cell size accepted by natural_cell and a grid that fits the
    // screen with its bars and frame.
    if (!natural_cell(width, height) || !fits_screen(kCols * width, kRows * height)) return false;
    apply_main_font(width, height, family);
    return true;
  }
  // A dialog's cells must fit inside the main window, with its frame.
  const int rows = w->cells.bottom - w->cells.top + 1, cols = w->cells.right - w->cells.left + 1;
  auto* frame = dynamic_cast<DialogFrame*>(w->frame.data());
  if (!frame) return false;
  // The dialog's chrome is measured from its current frame: frame size minus body size.
  const int chrome_w = frame->width() - frame->body()->width();
  const int chrome_h = frame->height() - frame->body()->height();
  // The dialog with the new cells and its chrome must fit inside the main window's current size.
  if (cols * width + chrome_w > this->width() || rows * height + chrome_h > this->height()) return false;
  w->font_name = name;
  frame->body()->set_font(make_cell_font(family, width, height));
  frame->place();
  place_controls(handle);
  if (w->status) {
    const std::vector<StatusPart> parts = w->part_descriptions;
    set_status_bar(handle, parts);
  }
  return true;
}

// ---- menus

QMenuBar* MainWindow::build_menu(Window& w, const std::vector<MenuNode>& menu) {
  // Built without a parent; set_menu hands it to the main window or to the dialog frame.
  // setNativeMenuBar(false) keeps it inside the window.
  auto* bar = new QMenuBar;
  bar->setNativeMenuBar(false);
  bar->setObjectName(QStringLiteral("menu"));
  w.items.clear();
  auto add_action = [&](QAction* action, const MenuNode& node) {
    action->setEnabled(node.enabled);
    // Items with id 0 are not registered, so they cannot be enabled by id; with a repeated id only
    // the last action is kept.
    if (node.id != 0) {
      action->setData(node.id);
      w.items[node.id] = action;
    }
  };
  std::function<void(QMenu*, const std::vector<MenuNode>&)> fill = [&](QMenu* m, const std::vector<MenuNode>& nodes) {
    for (const MenuNode& node : nodes) {
      // Nodes with children become submenus; only leaves post Menu events when triggered.
      if (!node.children.empty()) {
        QMenu* sub = m->addMenu(native_text(node.text));
        add_action(sub->menuAction(), node);
        fill(sub, node.children);
      } else {
        QAction* a = m->addAction(native_text(node.text));
        add_action(a, node);
        const int id = node.id;
        QObject::connect(a, &QAction::triggered, this, [this, id] { post(Event{EventKind::Menu, id}); });
      }
      if (node.separator_after) m->addSeparator();
    }
  };
  for (const MenuNode& node : menu) {
    if (!node.children.empty()) {
      QMenu* m = bar->addMenu(native_text(node.text));
      add_action(m->menuAction(), node);
      fill(m, node.children);
    } else {
      QAction* a = bar->addAction(native_text(node.text));
      add_action(a, node);
      const int id = node.id;
      QObject::connect(a, &QAction::triggered, this, [this, id] { post(Event{EventKind::Menu, id}); });
    }
  }
  return bar;
}

void MainWindow::set_menu(int handle, const std::vector<MenuNode>& menu) {
  Window* w = find(handle);
  if (!w) return;
  QMenuBar* bar = build_menu(*w, menu);
  w->menu = bar;
  if (handle == 0) {
    setMenuBar(bar);  // deletes the earlier one
    bar->show();
    // The bar changes the window's height; the dialogs are placed again since the grid may have
    // moved.
    fit_window();
    for (int h : stack_)
      if (auto* frame = dynamic_cast<DialogFrame*>(windows_[h].frame.data())) frame->place();
  } else if (auto* frame = dynamic_cast<DialogFrame*>(w->frame.data())) {
    frame->set_menu_bar(bar);
  }
}

void MainWindow::enable_menu_item(int handle, int id, bool enabled) {
  Window* w = find(handle);
  if (!w) return;
  auto it = w->items.find(id);
  // Unknown ids and actions already deleted are ignored.
  if (it != w->items.end() && it->second) it->second->setEnabled(enabled);
}

void MainWindow::remove_menu(int handle) {
  Window* w = find(handle);
  // Nothing happens when the window has no menu.
  if (!w || !w->menu) return;
  w->items.clear();
  w->menu = nullptr;
  if (handle == 0) {
    setMenuWidget(nullptr);  // hides and deletes the bar
    fit_window();
    for (int h : stack_)
      if (auto* frame = dynamic_cast<DialogFrame*>(windows_[h].frame.data())) frame->place();
  } else if (auto* frame = dynamic_cast<DialogFrame*>(w->frame.data())) {
    frame->set_menu_bar(nullptr);
  }
}

// ---- status bars

QFont MainWindow::status_font(const Window& w) const {
  // Status parts use 80 percent of the window's cell size, at least 3x6: 10x20 cells give 8x16.
  const CellFont& cf = w.view ? w.view->cell_font() : grid_->cell_font();
  return make_cell_font(QString::fromStdString(w.font_name), std::max(3, cf.width * 8 / 10),
                        std::max(6, cf.height * 8 / 10))
      .font;
}

QStatusBar* MainWindow::build_status_bar(Window& w, const std::vector<StatusPart>& parts) {
  auto* bar = new QStatusBar;
  bar->setObjectName(QStringLiteral("status"));
  bar->setSizeGripEnabled(false);
  const QFont font = status_font(w);
  // Part widths are counted in widths of the digit '0'.
  const int char_w = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
  w.parts.clear();
  w.part_descriptions = parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const StatusPart& part = parts[i];
    auto* label = new QLabel(native_text(part.text));
    label->setObjectName(QStringLiteral("part_%1").arg(i));
    label->setFont(font);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    if (!part.tooltip.empty()) label->setToolTip(native_text(part.tooltip));
    // The width in characters falls back to the text length, and pixels add both frame edges plus
    // 4: 10 characters of 8 pixels with a 1-pixel frame give 86.
    const int chars = part.width > 0 ? part.width : static_cast<int>(part.text.size());
    const int pixels = chars * char_w + 2 * label->frameWidth() + 4;
    const bool last = i + 1 == parts.size();
    if (last) {
      // The last part takes the room that is left: its text (the program writes 250
      // blanks there) must not widen the window beyond the grid.
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      label->setMinimumWidth(0);
    } else {
      label->setFixedWidth(pixels);
    }
    bar->addWidget(label, last ? 1 : 0);
    w.parts.push_back(label);
  }
  return bar;
}

void MainWindow::set_status_bar(int handle, const std::vector<StatusPart>& parts) {
  Window* w = find(handle);
  if (!w) return;
  QStatusBar* bar = build_status_bar(*w, parts);
  w->status = bar;
  if (handle == 0) {
    setStatusBar(bar);  // deletes the earlier one
    bar->show();
    fit_window();
  } else if (auto* frame = dynamic_cast<DialogFrame*>(w->frame.data())) {
    frame->set_status_bar(bar);
  }
}

void MainWindow::set_status_text(int handle, int part, const std::string& text) {
  Window* w = find(handle);
  // Part numbers out of range are ignored.
  if (!w || part < 0 || part >= static_cast<int>(w->parts.size())) return;
  // The description is updated too, so a rebuild after a font change keeps the text.
  w->part_descriptions[part].text = text;
  if (QLabel* label = w->parts[part]) label->setText(native_text(text));
}

void MainWindow::remove_status_bar(int handle) {
  Window* w = find(handle);
  if (!w || !w->status) return;
  w->parts.clear();
  w->part_descriptions.clear();
  w->status = nullptr;
  if (handle == 0) {
    setStatusBar(nullptr);
    fit_window();
  } else if (auto* frame = dynamic_cast<DialogFrame*>(w->frame.data())) {
    frame->set_status_bar(nullptr);
  }
}

// ---- push buttons and text boxes

void MainWindow::place_controls(int window) {
  Window* w = find(window);
  if (!w || !w->view) return;
  for (auto& [id, c] : controls_) {
    if (c.window != window || !c.widget) continue;
    c.widget->setGeometry(w->view->cells_rect(c.cells));
    // Buttons follow the cell font; text boxes keep their own.
    if (qobject_cast<QPushButton*>(c.widget.data())) c.widget->setFont(w->view->cell_font().font);
  }
}

int MainWindow::create_button(int window, const Rect& cells, const std::string& caption) {
  Window* w = find(window);
  if (!w || !w->view || !valid_rect(cells)) return -1;
  // Buttons and text boxes share one id counter, so ids are unique across both kinds.
  const int id = next_control_++;
  // As a child of the view it moves with it and is deleted with it; its geometry is the pixel
  // rectangle of its cells.
  auto* button = new QPushButton(native_text(caption), w->view);
  button->setObjectName(QStringLiteral("button_%1").arg(id));
  button->setFont(w->view->cell_font().font);
  button->setGeometry(w->view->cells_rect(cells));
  QObject::connect(button, &QPushButton::clicked, this, [this, id] { post(Event{EventKind::Button, id}); });
  button->show();
  controls_[id] = Control{window, cells, button};
  return id;
}

void MainWindow::destroy_button(int id) {
  auto it = controls_.find(id);
  // An id that belongs to a text box is left alone.
  if (it == controls_.end() || !qobject_cast<QPushButton*>(it->second.widget.data())) return;
  delete it->second.widget.data();
  controls_.erase(it);
}

void MainWindow::focus_button(int id) {
  auto it = controls_.find(id);
  if (it != controls_.end() && it->second.widget) it->second.widget->setFocus();
}

void MainWindow::enable_button(int id, bool enabled) {
  auto it = controls_.find(id);
  if (it != controls_.end() && it->second.widget) it->second.widget->setEnabled(enabled);
}

int MainWindow::create_text_box(int window, const Rect& cells, const std::string& text) {
  Window* w = find(window);
  if (!w || !w->view || !valid_rect(cells)) return -1;
  const int id = next_control_++;
  auto* box = new QPlainTextEdit(w->view);
  box->setObjectName(QStringLiteral("text_box_%1").arg(id));
  box->setReadOnly(true);
  // Read-only and never focused, so the keyboard stays with the grid.
  box->setFocusPolicy(Qt::NoFocus);
  box->setPlainText(native_text(text));
  box->setGeometry(w->view->cells_rect(cells));
  box->show();
  controls_[id] = Control{window, cells, box};
  return id;
}

void MainWindow::destroy_text_box(int id) {
  auto it = controls_.find(id);
  if (it == controls_.end() || !qobject_cast<QPlainTextEdit*>(it->second.widget.data())) return;
  delete it->second.widget.data();
  controls_.erase(it);
}

// ---- message boxes, timers

MessageAnswer MainWindow::message_box(const std::string& text, const std::string& title, MessageIcon icon,
                                      MessageButtons buttons) {
  QMessageBox::Icon qicon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::None: qicon = QMessageBox::NoIcon; break;
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    case MessageIcon::Warning: qicon = QMessageBox::Warning; break;
    case MessageIcon::Error: qicon = QMessageBox::Critical; break;
  }
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == MessageButtons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == MessageButtons::YesNoCancel) set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  // Held in a QPointer, so after exec the code can tell whether the box was deleted while it ran.
  QPointer<QMessageBox> box = new QMessageBox(qicon, native_text(title), native_text(text), set, this);
  box->setObjectName(QStringLiteral("message_box"));
  // The program speaks Portuguese; so do its boxes, whatever the desktop's language.
  if (auto* b = box->button(QMessageBox::Ok)) b->setText(QStringLiteral("OK"));
  if (auto* b = box->button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
  if (auto* b = box->button(QMessageBox::No)) b->setText(QString::fromUtf8("&N\u00e3o"));
  if (auto* b = box->button(QMessageBox::Cancel)) b->setText(QStringLiteral("Cancelar"));
  box->setTextFormat(Qt::PlainText);
  // Esc and the close box answer "closed", apart from any button: a hidden button of
  // the reject role stands for them.
  QPushButton* closed = box->addButton(QStringLiteral("closed"), QMessageBox::RejectRole);
  closed->setObjectName(QStringLiteral("closed"));
  closed->hide();
  box->setEscapeButton(closed);
  // Enter picks OK, or Yes when the box offers a choice.
  box->setDefaultButton(static_cast<QPushButton*>(
      box->button(buttons == MessageButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes)));
  // Centred on the main window (placed by hand: without a window manager the toolkit's
  // own placement may put it anywhere).
  box->adjustSize();
  box->move(frameGeometry().center() - QPoint(box->width() / 2, box->height() / 2));
  // exec runs a nested event loop until the box closes; the refresh timer and the window timers
  // keep running meanwhile.
  box->exec();
  if (!box) return MessageAnswer::Closed;  // the window went away under it
  QAbstractButton* clicked = box->clickedButton();
  MessageAnswer answer = MessageAnswer::Closed;
  // The hidden closed button, or no button at all, gives Closed.
  if (clicked && clicked != closed) {
    switch (box->standardButton(clicked)) {
      case QMessageBox::Ok: answer = MessageAnswer::Ok; break;
      case QMessageBox::Yes: answer = MessageAnswer::Yes; break;
      case QMessageBox::No: answer = MessageAnswer::No; break;
      case QMessageBox::Cancel: answer = MessageAnswer::Cancel; break;
      default: break;
    }
  }
  delete box.data();
  // Focus returns to the active window's grid.
  focus_active_window();
  return answer;
}

void MainWindow::set_timer(int handle, int seconds) {
  Window* w = find(handle);
  if (!w) return;
  // Any earlier timer of the window is deleted first, so a window has at most one; zero or
  // negative seconds only cancel it.
  delete w->timer.data();
  w->timer = nullptr;
  if (seconds <= 0) return;
  auto* timer = new QTimer(this);
  // Each timeout posts a Timer event carrying the window's handle.
  QObject::connect(timer, &QTimer::timeout, this, [this, handle] { post(Event{EventKind::Timer, handle}); });
  timer->start(seconds * 1000);
  w->timer = timer;
}

// ---- keys and closing

bool MainWindow::handle_key(QKeyEvent* event) {
  const QString text = event->text();
  const int code = map_key(event->key(), event->modifiers(), text);
  if (code != keys::kNone) {
    // Text of several characters from one press, such as a composed sequence, is posted as one Key
    // per byte; otherwise the single mapped code is posted.
    if (is_text_key(event->key(), event->modifiers(), text) && text.size() > 1) {
      for (int c : text_key_codes(text)) post(Event{EventKind::Key, c});
    } else {
      post(Event{EventKind::Key, code});
    }
  }
  // Every press in this window belongs to the program, including those that make no
  // key (a modifier alone): nothing else (menu bar, focus chain) may act on them.
  return true;
}

bool MainWindow::menu_bar_reachable() const {
  const Window* main = &windows_.at(0);
  // The menu bar can be reached only while the main window is active and its bar has actions.
  return active_ == 0 && main->menu && !main->menu->actions().isEmpty();
}

bool MainWindow::opens_menu(const QKeyEvent* event) const {
  if (!menu_bar_reachable()) return false;
  const int code = map_key(event->key(), event->modifiers(), event->text());
  // Only Alt+letter chords can open a menu.
  if (event->key() < Qt::Key_A || event->key() > Qt::Key_Z || code != keys::alt_letter('A' + (event->key() - Qt::Key_A)))
    return false;
  // A key that the program has bound goes to the program instead of the menu.
  if (channel_.key_bound(code)) return false;
  const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(event->key())));
  // The chord opens a menu only if it matches the mnemonic of an enabled top-level item.
  for (const QAction* a : windows_.at(0).menu->actions())
    if (a->isEnabled() && QKeySequence::mnemonic(a->text()) == pressed) return true;
  return false;
}

bool MainWindow::focuses_menu(const QKeyEvent* event) const {
  // Only F10 alone counts (the keypad flag is ignored), and only while the bar is reachable and
  // the program has not bound F10.
  return event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
         menu_bar_reachable() && !channel_.key_bound(keys::kF10);
}

void MainWindow::focus_menu_bar() {
  // As on the window system where the program was born, F10 takes the keyboard to the
  // menu bar: its first menu opens, the arrows move along the bar, Esc comes back.
  QMenuBar* bar = windows_.at(0).menu;
  // The first enabled top-level action becomes active; when none is enabled, nothing happens.
  for (QAction* a : bar->actions()) {
    if (!a->isEnabled()) continue;
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(a);
    return;
  }
}

void MainWindow::menu_bar_key_pressed(const QKeyEvent* event) {
  // Esc on the bar itself leaves it; reached by F10 rather than Alt, the bar does not
  // know where the keyboard was, so the program's window takes it back.
  if (event->key() != Qt::Key_Escape) return;
  // Deferred with a zero timer, so the check runs after the bar has handled Esc. If the bar still
  // has focus but no open item, the grid takes the keyboard back.
  QTimer::singleShot(0, this, [this] {
    QMenuBar* bar = windows_.at(0).menu;
    if (bar && bar->hasFocus() && !bar->activeAction()) focus_active_window();
  });
}

void MainWindow::focus_active_window() {
  if (Window* top = find(active_); top && top->view) top->view->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // closing_allowed_ lets the close go through.
  if (closing_allowed_) {
    event->accept();
    return;
  }
  // The close box asks; the program decides.
  event->ignore();
  // The request goes to the program as a Close event with handle 0, the main window.
  post(Event{EventKind::Close, 0});
}

}  // namespace platform::qt
