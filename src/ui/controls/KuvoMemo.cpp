/*
 * Extends QPlainTextEdit with three behaviours. The wheel scrolls the text until an end is
 * reached, then goes to the container through PassWheelToContainer. Fill-to-bottom sizing resizes
 * the memo to its parent's client area, restoring a saved height when switched off. Ctrl+Enter
 * opens a modal dialog holding a second TKuvoMemo flagged m_inEnlargedEditor, where Ctrl+Enter
 * accepts. After Ok, the dialog's text and caret are copied back into this memo.
 */
#include "ui/controls/KuvoMemo.h"

#include "ui/controls/KuvoControls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The enlarged editor's button texts belong to the controls and are not
// translated.
const char* const kOk = "Ok";
const char* const kCancel = "Peruuta";

constexpr int kEditorWidth = 600;
constexpr int kEditorHeight = 400;
constexpr int kButtonPanelHeight = 38;
constexpr int kButtonWidth = 104;
constexpr int kButtonGap = 8;

void PlaceCaret(QPlainTextEdit& memo, int position) {
  QTextCursor cursor = memo.textCursor();
  // characterCount includes the final paragraph separator, so the last caret position is count -
  // 1. Example: an empty text has count 1, so the caret goes to 0.
  cursor.setPosition(std::clamp(position, 0, memo.document()->characterCount() - 1));
  memo.setTextCursor(cursor);
}

}  // namespace

TKuvoMemo::TKuvoMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TKuvoMemo::SetFillToBottom(bool fill) {
  if (fill == m_fillToBottom) {
    return;
  }
  m_fillToBottom = fill;
  if (fill) {
    // The height is saved only while m_savedHeight is 0, so the first height saved is the one
    // restored by every later switch-off.
    if (m_savedHeight == 0) {
      m_savedHeight = height();
    }
    FitToBottom();
  } else {
    resize(width(), m_savedHeight);
  }
}

void TKuvoMemo::FitToBottom() {
  if (!m_fillToBottom || !parentWidget()) {
    return;
  }
  // contentsRect().bottom() is inclusive, hence the +1. Example: bottom 499 and y 300 give 500 -
  // 300 - 8 = 192; a result under 55 becomes 55.
  const int clientBottom = parentWidget()->contentsRect().bottom() + 1;
  resize(width(), std::max(kMinimumFittedHeight, clientBottom - y() - 8));
}

int TKuvoMemo::LineHeight() const { return fontMetrics().lineSpacing(); }

void TKuvoMemo::wheelEvent(QWheelEvent* event) {
  const QScrollBar* bar = verticalScrollBar();
  const int delta = event->angleDelta().y();
  const bool scrollable = bar->maximum() > bar->minimum();
  const bool upAtTop = delta > 0 && bar->value() <= bar->minimum();
  const bool downAtBottom = delta < 0 && bar->value() >= bar->maximum();
  // The wheel goes to the container when nothing scrolls, or when the text is already at the end
  // in the wheel's direction. A delta of 0 counts as neither end, so a scrollable memo keeps it.
  if (scrollable && !upAtTop && !downAtBottom) {
    QPlainTextEdit::wheelEvent(event);
  } else {
    PassWheelToContainer(this, event);
  }
}

void TKuvoMemo::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad flag is removed so that keypad Enter counts too. Only Ctrl alone qualifies;
  // Ctrl+Shift+Enter is passed through.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (!enter || modifiers != Qt::ControlModifier) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (m_inEnlargedEditor) {
    // In the enlarged editor, the window is the dialog; accepting it ends exec with Accepted.
    if (auto* editor = qobject_cast<QDialog*>(window())) {
      editor->accept();
    }
    return;
  }
  OpenEnlargedEditor();
}

void TKuvoMemo::OpenEnlargedEditor() {
  // The dialog lives on the stack; exec blocks, and the dialog and its children are destroyed when
  // this method returns.
  QDialog editor(window());
  editor.setWindowTitle(QString());
  editor.resize(kEditorWidth, kEditorHeight);

  auto* memo = new TKuvoMemo(&editor);
  memo->m_inEnlargedEditor = true;
  memo->setFont(font());
  memo->setPlainText(toPlainText());
  // The caret opens at the same place, clamped to the copied text.
  PlaceCaret(*memo, textCursor().position());
  memo->setTabChangesFocus(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A field the user may not change is shown enlarged for reading only.
  memo->setReadOnly(isReadOnly());

  auto* panel = new TKuvoPanel(&editor);
  panel->setFixedHeight(kButtonPanelHeight);
  auto* ok = new TKuvoButton(QString::fromUtf8(kOk), panel);
  auto* cancel = new TKuvoButton(QString::fromUtf8(kCancel), panel);
  ok->setObjectName(QStringLiteral("ButtonOk"));
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  for (TKuvoButton* button : {ok, cancel}) {
    button->setFixedWidth(kButtonWidth);
    // With auto-default off on both buttons, only Ok is the default button.
    button->setAutoDefault(false);
  }
  ok->setDefault(true);
  // Right-aligned: Ok at width - 224, Peruuta at width - 112.
  auto* buttons = new QHBoxLayout(panel);
  buttons->setContentsMargins(0, 0, kButtonGap, 0);
  buttons->setSpacing(kButtonGap);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&editor);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(memo);
  layout->addWidget(panel);
  connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &editor, &QDialog::reject);

  // Centred over the window that owns this memo.
  editor.move(window()->geometry().center() - editor.rect().center());
  memo->setFocus();
  // Cancel, closing the dialog or a read-only memo leaves this memo untouched.
  if (editor.exec() != QDialog::Accepted || isReadOnly()) {
    return;
  }
  const QString text = memo->toPlainText();
  const int caret = memo->textCursor().position();
  // Replacing through one selecting cursor makes a single undo step.
  if (text != toPlainText()) {
    // One edit step, so that undo brings the previous text back.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.insertText(text);
  } else {
    // An unchanged text still raises textChanged, so listeners treat Ok as an edit.
    emit textChanged();
  }
  PlaceCaret(*this, caret);
}
