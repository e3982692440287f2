/*
 * Shows a fixed-size prompt dialog with a label, one line edit and an OK/Cancel row, placed by
 * absolute geometry rather than a layout. AskText sets the title, prompt, echo mode and starting
 * text, centres the dialog and runs it modally. It writes the edit's text back and reports whether
 * OK closed it. The free AskText reuses one dialog across calls, created on first use with the
 * then-active window as its parent.
 */
#include "ui/FormInputQuery.h"

#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 116;
// A 335 px field starting at x = 8 leaves 7 px on the right of the 350 px dialog.
constexpr int kFieldWidth = 335;
constexpr int kLeft = 8;

}  // namespace

TFormInputQuery::TFormInputQuery(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_labelPrompt(new QLabel(this)),
      m_editInput(new TKuvoEdit(this)),
      m_buttonPanel(new QWidget(this)),
      m_okButton(new QPushButton(tr("OK"), m_buttonPanel)),
      m_cancelButton(new QPushButton(tr("Peruuta"), m_buttonPanel)) {
  setObjectName(QStringLiteral("FormInputQuery"));
  setWindowTitle(QStringLiteral("Kuvo"));
  setFixedSize(kWidth, kHeight);
  m_labelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
  m_editInput->setObjectName(QStringLiteral("EditInput"));
  m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel1"));
  m_okButton->setObjectName(QStringLiteral("OKButton"));
  m_cancelButton->setObjectName(QStringLiteral("CancelButton"));

  m_labelPrompt->setGeometry(kLeft, 12, kFieldWidth, m_labelPrompt->sizeHint().height());
  m_editInput->setGeometry(kLeft, 40, kFieldWidth, m_editInput->sizeHint().height());
  // An edit hint of 22 px puts the panel at 40 + 22 + 6 = 68, leaving it 116 − 68 = 48 px high.
  const int panelTop = 40 + m_editInput->sizeHint().height() + 6;
  m_buttonPanel->setGeometry(0, panelTop, kWidth, kHeight - panelTop);
  auto* buttons = new QHBoxLayout(m_buttonPanel);
  // The right margin of 350 − 8 − 335 = 7 lines the buttons' right edge up with the field's.
  buttons->setContentsMargins(kLeft, 0, kWidth - kLeft - kFieldWidth, 6);
  buttons->addStretch();
  buttons->addWidget(m_okButton);
  buttons->addWidget(m_cancelButton);
  m_okButton->setDefault(true);

  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormInputQuery::AskText(const QString& title, const QString& prompt, QString& text,
                              bool password) {
  setWindowTitle(title);
  m_labelPrompt->setText(prompt);
  m_editInput->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  // Masked with "*" rather than the style's own bullet.
  m_editInput->setStyleSheet(password ? QStringLiteral("lineedit-password-character: 42;")
                                      : QString());
  m_editInput->setText(text);
  CentreOnOwner(*this);
  const bool ok = exec() == QDialog::Accepted;
  // The text is copied back even on Cancel, so callers must check the result first.
  text = m_editInput->text();
  return ok;
}

// On every showing the text gets focus and is fully selected, so typing replaces the offered
// value.
void TFormInputQuery::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_editInput->setFocus();
  m_editInput->selectAll();
}

bool AskText(const QString& title, const QString& prompt, QString& text, bool password) {
  // If the dialog is destroyed, for instance with its parent, the QPointer clears and a new one is
  // built. Otherwise its parent stays the window active at first use.
  static QPointer<TFormInputQuery> form;
  if (!form) {
    form = new TFormInputQuery(QApplication::activeWindow());
  }
  return form->AskText(title, prompt, text, password);
}
