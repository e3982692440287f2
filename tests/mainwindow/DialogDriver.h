#pragma once

#include "ui/FormInputQuery.h"
#include "ui/controls/KuvoControls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Answers the modal dialogs a piece of code opens, one step per dialog, in
// order: each step runs once its dialog is the active modal window.
class TDialogDriver {
public:
  using TStep = std::function<void(QWidget& dialog)>;

  void Then(TStep step) {
    m_steps.push_back(std::move(step));
    if (m_steps.size() == 1) {
      Arm();
    }
  }

  // Types into the input dialog and presses OK (or Cancel), recording its
  // caption, prompt and the text it held.
  void Answer(const QString& text, bool ok = true) {
    Then([this, text, ok](QWidget& dialog) {
      auto* edit = dialog.findChild<TKuvoEdit*>(QStringLiteral("EditInput"));
      ASSERT_NE(edit, nullptr);
      captions.append(dialog.windowTitle());
      prompts.append(dialog.findChild<QLabel*>(QStringLiteral("LabelPrompt"))->text());
      heldTexts.append(edit->text());
      masked.append(edit->echoMode() == QLineEdit::Password);
      edit->setText(text);
      dialog
          .findChild<QPushButton*>(ok ? QStringLiteral("OKButton") : QStringLiteral("CancelButton"))
          ->click();
    });
  }

  bool Done() const { return m_steps.empty(); }

  QStringList captions;
  QStringList prompts;
  QStringList heldTexts;
  QList<bool> masked;

private:
  void Arm() {
    // The context ends the polling when the driver goes away.
    QTimer::singleShot(0, &m_context, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) {
        Arm();  // not open yet
        return;
      }
      TStep step = std::move(m_steps.front());
      m_steps.pop_front();
      if (!m_steps.empty()) {
        Arm();
      }
      step(*dialog);
    });
  }

  std::deque<TStep> m_steps;
  QObject m_context;
};
