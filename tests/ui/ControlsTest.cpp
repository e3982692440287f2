#include "tests/support/TestSupport.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// Counts the emissions of a signal.
template <typename Sender, typename Signal>
std::shared_ptr<int> Count(Sender* sender, Signal signal) {
  auto count = std::make_shared<int>(0);
  QObject::connect(sender, signal, [count] { ++*count; });
  return count;
}

// Turns the wheel over a widget (positive delta: up).
void Wheel(QWidget* widget, int delta) {
  QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
}

// A page as the program builds them: a scroll box whose page is a panel
// holding a group box and controls of every kind, taller than the box.
class Page : public testing::Test {
protected:
  void SetUp() override {
    box.resize(300, 200);
    auto* page = new TKuvoPanel;
    page->setFixedSize(280, 1200);
    box.setWidget(page);
    edit = new TKuvoEdit(page);
    edit->setText(QStringLiteral("Virtanen"));
    date = new TKuvoDateEdit(page);
    date->SetDate(TDateTime::FromDate(2024, 3, 5));
    group = new TKuvoGroupBox(QStringLiteral("Ryhmä"), page);
    group->setGeometry(0, 100, 280, 200);
    radio = new TKuvoRadioGroup(QStringLiteral("Sukupuoli"), group);
    radio->SetItems({QStringLiteral("-"), QStringLiteral("nainen"), QStringLiteral("mies")});
    radio->SetItemIndex(1);
    memo = new TKuvoMemo(page);
    memo->setGeometry(0, 400, 200, 60);
    QStringList lines;
    for (int i = 0; i < 50; ++i) {
      lines.append(QStringLiteral("rivi %1").arg(i));
    }
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->moveCursor(QTextCursor::Start);
    box.show();
    Bar()->setValue(300);
  }

  QScrollBar* Bar() const { return box.verticalScrollBar(); }

  TKuvoScrollBox box;
  TKuvoEdit* edit = nullptr;
  TKuvoDateEdit* date = nullptr;
  TKuvoGroupBox* group = nullptr;
  TKuvoRadioGroup* radio = nullptr;
  TKuvoMemo* memo = nullptr;
};

/// The wheel over an edit, a date field, a radio group (inside a group box)
/// or the page scrolls the page by 30 pixels a notch and changes no value.
TEST_F(Page, WheelOverControlsScrollsThePage) {
  const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  for (QWidget* control : std::initializer_list<QWidget*>{edit, date, radio, group, box.widget()}) {
    SCOPED_TRACE(control->metaObject()->className());
    Bar()->setValue(300);
    Wheel(control, -120);
    EXPECT_EQ(Bar()->value(), 300 + 10 * lines);
    Wheel(control, 240);
    EXPECT_EQ(Bar()->value(), 300 - 10 * lines);
  }
  EXPECT_EQ(S(edit->text()), "Virtanen");
  EXPECT_EQ(date->Date(), TDateTime::FromDate(2024, 3, 5));
  EXPECT_EQ(radio->ItemIndex(), 1);
}

/// A choice list without the focus hands the wheel to the page; once it has
/// the focus the wheel turns it.
TEST_F(Page, ChoiceListTurnsOnlyWithTheFocus) {
  auto* combo = new TKuvoComboBox(box.widget());
  combo->addItems(
      {QStringLiteral("Avoin"), QStringLiteral("Lähetetty"), QStringLiteral("Maksettu")});
  combo->setGeometry(0, 320, 150, 24);
  combo->setCurrentIndex(1);
  combo->show();
  const auto changes = Count(combo, &QComboBox::currentIndexChanged);
  EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
  Wheel(combo, -120);
  EXPECT_GT(Bar()->value(), 300);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(*changes, 0);

  box.activateWindow();
  combo->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(combo->hasFocus());
  const int scrolled = Bar()->value();
  Wheel(combo, -120);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(Bar()->value(), scrolled);
}

/// Half a notch does not scroll; the second half completes the notch.
TEST_F(Page, PartialNotches) {
  const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  Wheel(edit, -60);
  EXPECT_EQ(Bar()->value(), 300);
  Wheel(edit, -60);
  EXPECT_EQ(Bar()->value(), 300 + 10 * lines);
  Wheel(edit, 60);
  Wheel(edit, -60);  // a change of direction starts over
  EXPECT_EQ(Bar()->value(), 300 + 10 * lines);
}

/// A memo scrolls its own text while it can; at its top and bottom the
/// wheel scrolls the page.
TEST_F(Page, MemoPassesWheelAtItsEnds) {
  QScrollBar* memoBar = memo->verticalScrollBar();
  ASSERT_GT(memoBar->maximum(), 0);
  ASSERT_EQ(memoBar->value(), 0);
  Wheel(memo->viewport(), 120);  // up at the top: the page
  EXPECT_LT(Bar()->value(), 300);
  EXPECT_EQ(memoBar->value(), 0);

  Bar()->setValue(300);
  Wheel(memo->viewport(), -120);  // down: the memo
  EXPECT_GT(memoBar->value(), 0);
  EXPECT_EQ(Bar()->value(), 300);

  memoBar->setValue(memoBar->maximum());
  Wheel(memo->viewport(), -120);  // down at the bottom: the page
  EXPECT_GT(Bar()->value(), 300);
  EXPECT_EQ(memoBar->value(), memoBar->maximum());
}

/// Outside the program's containers the wheel is dropped.
TEST(Controls, WheelOutsideOwnContainersIsDropped) {
  QScrollArea area;
  auto* plain = new QWidget;
  plain->setFixedSize(200, 1000);
  area.setWidget(plain);
  auto* edit = new TKuvoEdit(plain);
  area.resize(200, 100);
  area.show();
  area.verticalScrollBar()->setValue(100);
  Wheel(edit, -120);
  EXPECT_EQ(area.verticalScrollBar()->value(), 100);
}

/// Fill-to-bottom: the memo reaches 8 pixels above the container's bottom
/// (at least 55 pixels), and switching the mode off restores its height.
TEST(Controls, MemoFillToBottom) {
  TKuvoPanel panel;
  panel.resize(300, 400);
  auto* memo = new TKuvoMemo(&panel);
  memo->setGeometry(10, 100, 200, 80);
  memo->SetFillToBottom(true);
  EXPECT_EQ(memo->height(), 400 - 100 - 8);
  panel.resize(300, 160);  // top 60 pixels above the bottom
  memo->FitToBottom();
  EXPECT_EQ(memo->height(), 55);
  memo->SetFillToBottom(true);  // no change
  EXPECT_EQ(memo->height(), 55);
  memo->SetFillToBottom(false);
  EXPECT_EQ(memo->height(), 80);
  memo->FitToBottom();  // mode off: nothing
  EXPECT_EQ(memo->height(), 80);
  EXPECT_EQ(memo->LineHeight(), memo->fontMetrics().lineSpacing());
  EXPECT_GT(memo->LineHeight(), 0);
}

// Runs the action on the enlarged editor once it is open.
void OnEditor(const std::function<void(QDialog&, TKuvoMemo&)>& action) {
  QTimer::singleShot(0, [action] {
    auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    auto* memo = editor->findChild<TKuvoMemo*>();
    ASSERT_NE(memo, nullptr);
    action(*editor, *memo);
  });
}

/// Ctrl+Enter opens the enlarged editor with the text and caret; Ctrl+Enter
/// in it closes it as Ok and the edit comes back with a change
/// notification; plain Enter there is a line break.
TEST(Controls, EnlargedEditorOk) {
  TKuvoPanel panel;
  auto* memo = new TKuvoMemo(&panel);
  memo->setPlainText(QStringLiteral("Alku"));
  memo->moveCursor(QTextCursor::End);
  panel.show();
  const auto changes = Count(memo, &QPlainTextEdit::textChanged);
  bool sawEditor = false;
  OnEditor([&](QDialog& editor, TKuvoMemo& big) {
    sawEditor = true;
    EXPECT_EQ(editor.size(), QSize(600, 400));
    EXPECT_TRUE(big.InEnlargedEditor());
    EXPECT_EQ(S(big.toPlainText()), "Alku");
    EXPECT_EQ(big.textCursor().position(), 4);
    EXPECT_FALSE(big.textCursor().hasSelection());
    Press(&big, Qt::Key_Return, Qt::NoModifier);
    big.insertPlainText(QStringLiteral("lisää"));
    Press(&big, Qt::Key_Return, Qt::ControlModifier);
  });
  Press(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(sawEditor);
  EXPECT_EQ(S(memo->toPlainText()), "Alku\nlisää");
  EXPECT_EQ(memo->textCursor().position(), 10);
  EXPECT_GE(*changes, 1);
}

/// Cancelling the enlarged editor leaves the memo and raises nothing.
TEST(Controls, EnlargedEditorCancel) {
  TKuvoPanel panel;
  auto* memo = new TKuvoMemo(&panel);
  memo->setPlainText(QStringLiteral("Alku"));
  panel.show();
  const auto changes = Count(memo, &QPlainTextEdit::textChanged);
  OnEditor([](QDialog&, TKuvoMemo& big) {
    big.setPlainText(QStringLiteral("muutettu"));
    auto* cancel = big.window()->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(S(cancel->text()), "Peruuta");
    cancel->click();
  });
  Press(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(S(memo->toPlainText()), "Alku");
  EXPECT_EQ(*changes, 0);
}

/// A read-only memo is shown enlarged for reading: its editor is read-only
/// and Ok brings nothing back.
TEST(Controls, EnlargedEditorOfReadOnlyMemo) {
  TKuvoPanel panel;
  auto* memo = new TKuvoMemo(&panel);
  memo->setPlainText(QStringLiteral("Terapiakatu 1"));
  memo->setReadOnly(true);
  panel.show();
  const auto changes = Count(memo, &QPlainTextEdit::textChanged);
  bool sawEditor = false;
  OnEditor([&](QDialog& editor, TKuvoMemo& big) {
    sawEditor = true;
    EXPECT_TRUE(big.isReadOnly());
    EXPECT_EQ(S(big.toPlainText()), "Terapiakatu 1");
    big.setPlainText(QStringLiteral("muutettu"));  // as no key can
    editor.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
  });
  Press(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(sawEditor);
  EXPECT_EQ(S(memo->toPlainText()), "Terapiakatu 1");
  EXPECT_EQ(*changes, 0);
}

/// The date field reads typed dates in the short format (also with a
/// two-digit year), empties on an empty text and keeps its date when the
/// text is no date.
TEST(Controls, DateEditTyping) {
  TKuvoDateEdit date;
  const auto changes = Count(&date, &TKuvoDateEdit::DateChanged);
  EXPECT_TRUE(date.IsEmpty());
  EXPECT_EQ(S(date.Text()), "");

  const struct {
    const char* typed;
    TDateTime expected;
    const char* shown;
  } cases[] = {
      {"5.3.2024", TDateTime::FromDate(2024, 3, 5), "5.3.2024"},
      {" 29.2.24 ", TDateTime::FromDate(2024, 2, 29), "29.2.2024"},
      {"2023-12-31", TDateTime::FromDate(2023, 12, 31), "31.12.2023"},
      {"31.2.2024", TDateTime::FromDate(2023, 12, 31), "31.12.2023"},  // no such day: kept
      {"eilen", TDateTime::FromDate(2023, 12, 31), "31.12.2023"},
      {"", kNoDate, ""},
  };
  for (const auto& c : cases) {
    date.LineEdit()->setText(QString::fromUtf8(c.typed));
    emit date.LineEdit()->editingFinished();
    EXPECT_EQ(date.Date(), c.expected) << c.typed;
    EXPECT_EQ(S(date.Text()), c.shown) << c.typed;
  }
  EXPECT_EQ(*changes, 4);
}

/// Choosing a day from the calendar sets the date.
TEST(Controls, DateEditCalendar) {
  TClockGuard clock(TDateTime::FromDate(2024, 6, 15));
  TKuvoDateEdit date;
  date.show();
  const auto changes = Count(&date, &TKuvoDateEdit::DateChanged);
  date.ShowCalendar();
  EXPECT_EQ(date.Calendar()->selectedDate(), QDate(2024, 6, 15));
  emit date.Calendar()->clicked(QDate(2024, 6, 20));
  EXPECT_EQ(date.Date(), TDateTime::FromDate(2024, 6, 20));
  EXPECT_EQ(S(date.Text()), "20.6.2024");
  EXPECT_EQ(*changes, 1);
  EXPECT_FALSE(date.Calendar()->window()->isVisible());
}

/// Radio groups report the user's choice and can be cleared.
TEST(Controls, RadioGroupChoice) {
  TKuvoRadioGroup radio;
  radio.SetItems({QStringLiteral("a"), QStringLiteral("b")});
  QList<int> chosen;
  QObject::connect(&radio, &TKuvoRadioGroup::ItemIndexChanged,
                   [&chosen](int index) { chosen.append(index); });
  EXPECT_EQ(radio.ItemIndex(), -1);
  radio.Button(1)->click();
  EXPECT_EQ(radio.ItemIndex(), 1);
  EXPECT_EQ(chosen, QList<int>{1});
  radio.SetItemIndex(0);
  EXPECT_EQ(chosen, QList<int>{1});
  radio.SetItemIndex(-1);
  EXPECT_EQ(radio.ItemIndex(), -1);
  EXPECT_EQ(radio.Items(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// A row of buttons in a flow layout: on one line while they fit, those
// after the stretch at the right end; in a narrower room the row wraps onto
// more lines, each button keeps its full width, and the row asks for the
// height of its lines; a hidden button takes no room.
TEST(Controls, FlowLayoutWraps) {
  QWidget row;
  auto* flow = new TFlowLayout(&row, 8);
  std::vector<QPushButton*> buttons;
  for (const char* caption : {"Näytä käynti", "Lisää käynti", "Peru muutokset", "Tulosta..."}) {
    buttons.push_back(new QPushButton(QString::fromUtf8(caption), &row));
  }
  auto* hidden = new QPushButton(QStringLiteral("Piilossa"), &row);
  hidden->hide();
  flow->addWidget(buttons[0]);
  flow->addWidget(buttons[1]);
  flow->addWidget(hidden);
  flow->addWidget(buttons[2]);
  flow->AddStretch();
  flow->addWidget(buttons[3]);
  int oneLine = 0;
  for (QPushButton* button : buttons) {
    oneLine += button->sizeHint().width();
  }
  oneLine += 3 * 8;
  const int lineHeight = buttons[0]->sizeHint().height();
  const struct {
    int width;
    int lines;
  } cases[] = {
      {oneLine + 200, 1}, {oneLine, 1}, {oneLine - 1, 2}, {buttons[2]->sizeHint().width(), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const int height = flow->heightForWidth(c.width);
    EXPECT_EQ(height, c.lines * lineHeight + (c.lines - 1) * 8);
    flow->setGeometry(QRect(0, 0, c.width, height));
    QSet<int> tops;
    for (QPushButton* button : buttons) {
      EXPECT_EQ(button->width(), button->sizeHint().width()) << S(button->text());
      EXPECT_LE(button->geometry().right(), c.width - 1) << S(button->text());
      tops.insert(button->y());
    }
    EXPECT_EQ(tops.size(), c.lines);
    if (c.lines == 1) {
      // The stretch puts the last button at the right end.
      EXPECT_EQ(buttons[3]->geometry().right(), c.width - 1);
    }
  }
}

}  // namespace
