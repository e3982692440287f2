#pragma once

#include <QPlainTextEdit>

class QKeyEvent;
class QWheelEvent;

// The multi-line text field of the program's pages.
//
// The wheel scrolls the text only while there is text to scroll in that
// direction; at the top or the bottom it goes to the container as with the
// other controls, so a long note first scrolls to its end and then the page
// moves.
//
// Ctrl+Enter opens the text in an enlarged editor window (600 x 400, "Ok"
// and "Peruuta"); Ctrl+Enter inside it closes it as Ok. Ok copies the text
// and caret back and raises textChanged (so autosaving sees the edit);
// Peruuta changes nothing. A read-only memo opens the editor read-only, and
// its Ok changes nothing either.
class TKuvoMemo : public QPlainTextEdit {
  Q_OBJECT

public:
  static constexpr int kMinimumFittedHeight = 55;

  explicit TKuvoMemo(QWidget* parent = nullptr);

  // Fill-to-bottom mode: the height follows the container. Switching it on
  // saves the current height (once) and fits the memo; switching it off
  // puts the saved height back.
  bool FillToBottom() const { return m_fillToBottom; }
  void SetFillToBottom(bool fill);
  // In fill-to-bottom mode: height := the container's client bottom - top
  // - 8, at least 55 pixels. Call it when the container changes size.
  void FitToBottom();
  // The height of one line of text in the memo's font, in pixels.
  int LineHeight() const;

  // Whether this memo is the one inside an enlarged editor window.
  bool InEnlargedEditor() const { return m_inEnlargedEditor; }

protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void OpenEnlargedEditor();

  int m_savedHeight = 0;
  bool m_fillToBottom = false;
  bool m_inEnlargedEditor = false;
};
