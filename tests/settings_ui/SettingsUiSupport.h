#pragma once

#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

inline std::string S(const QString& text) { return text.toStdString(); }

// Types into an edit as the user does (replacing what it holds) and ends
// the edit with Enter.
inline void TypeAndEnter(QLineEdit& edit, const QString& text) {
  edit.selectAll();
  if (text.isEmpty()) {
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&edit, &erase);
  }
  for (const QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&edit, &key);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&edit, &enter);
}

// Types into an edit without ending the edit.
inline void TypeOnly(QLineEdit& edit, const QString& text) {
  edit.selectAll();
  edit.insert(text);
  edit.setModified(true);
}

// Replaces a multi-line field's text as the user does, then leaves it.
inline void TypeAndLeave(QPlainTextEdit& memo, const QString& text) {
  memo.selectAll();
  memo.insertPlainText(text);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&memo, &out);
}

// A main window on a new practice in a folder of the test's own, with a
// passphrase of its own for the protected mail password.
class TMainWindowFixture : public ::testing::Test {
protected:
  TMainWindowFixture()
      : m_oldPassphrase(qgetenv("KUVO_PASSPHRASE")),
        m_hadPassphrase(qEnvironmentVariableIsSet("KUVO_PASSPHRASE")) {
    qputenv("KUVO_PASSPHRASE", "passphrase of the settings page tests");
  }

  ~TMainWindowFixture() override {
    m_form.reset();
    if (m_hadPassphrase) {
      qputenv("KUVO_PASSPHRASE", m_oldPassphrase);
    } else {
      qunsetenv("KUVO_PASSPHRASE");
    }
  }

  TFormMain& Form() {
    if (!m_form) {
      TMainFormOptions options;
      options.dataFolder = m_folder.Path();
      m_form = std::make_unique<TFormMain>(options);
      // The front page's messages of a new database are not of interest.
      m_ui.messages.clear();
    }
    return *m_form;
  }

  // Closes the window (writing the settings file) and opens a new one on
  // the same folder: a later run of the program.
  TFormMain& Reopen() {
    m_form.reset();
    return Form();
  }

  template <typename T>
  T& Find(const char* name) {
    T* widget = Form().findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) {
      ADD_FAILURE() << "no control " << name;
      throw std::runtime_error(name);
    }
    return *widget;
  }

  TTempFolder m_folder;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2024, 3, 15, 9, 0, 0)};
  std::unique_ptr<TFormMain> m_form;

private:
  QByteArray m_oldPassphrase;
  bool m_hadPassphrase;
};
