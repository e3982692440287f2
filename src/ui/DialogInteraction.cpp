/*
 * Shows messages, errors and yes/no questions as modal Qt message boxes over the active window,
 * and keeps at most one frameless progress window. That window is built on the first non-empty
 * text, then relabelled, resized, recentred and repainted on each later call, and an empty text
 * deletes it.
 */
#include "ui/DialogInteraction.h"

#include "ui/DialogPlacement.h"
#include "ui/main/KuvoStyle.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {
QWidget* Parent() {
  return QApplication::activeWindow();
}
}  // namespace

void TDialogInteraction::ShowMessage(const QString& text) {
  QMessageBox::information(Parent(), QApplication::applicationName(), text);
}

void TDialogInteraction::ShowErrorBox(const QString& title, const QString& text) {
  QMessageBox::critical(Parent(), title, text);
}

bool TDialogInteraction::AskYesNo(const QString& title, const QString& text) {
  return QMessageBox::question(Parent(), title, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TDialogInteraction::ShowProgress(const QString& text) {
  if (text.isEmpty()) {
    // Deleting through the QPointer is harmless when no window exists, because a null pointer
    // makes the delete a no-op.
    delete m_progress;
    return;
  }
  if (!m_progress) {
    auto* window = new QFrame(Parent(), Qt::Dialog | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("FormProgress"));
    window->setStyleSheet(
        QStringLiteral("#FormProgress { background: white; border: 1px solid %1; }")
            .arg(KuvoStyle::Border().name()));
    // If the window is closed some other way, it deletes itself, the QPointer turns null, and the
    // next call builds a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(window);
    label->setObjectName(QStringLiteral("LabelProgress"));
    label->setMinimumWidth(280);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(label);
    m_progress = window;
  }
  m_progress->findChild<QLabel*>()->setText(text);
  m_progress->adjustSize();
  CentreOnOwner(*m_progress);
  m_progress->show();
  // Painted at once rather than on the next pass of the event loop, since the step that follows
  // blocks it.
  m_progress->repaint();
  // Only painting: input waits until the step is over.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
