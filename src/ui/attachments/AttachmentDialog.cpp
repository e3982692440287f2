/*
 * Lets the user edit an attachment's file name and description in one fixed-size modal dialog. The
 * constructor builds the form and wires the buttons. Execute then loads the texts, shows the
 * dialog and copies the edited texts back only when the user accepts. The browse button fills the
 * file field through a replaceable chooser function.
 */
#include "ui/attachments/AttachmentDialog.h"

#include "foundation/Guarded.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Wide enough for a long path beside the browse button, with room under it for several lines of
// description.
constexpr QSize kDialogSize{520, 250};

}  // namespace

// The dialog may be shown many times, so the constructor sets nothing that depends on one
// attachment; Execute sets that on each call.
TAttachmentDialog::TAttachmentDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_editFileName(new TKuvoEdit(this)),
      m_buttonBrowse(new QToolButton(this)),
      m_memoDescription(new TKuvoMemo(this)),
      m_buttonSave(new QPushButton(tr("Tallenna"), this)),
      m_buttonCancel(new QPushButton(tr("Peruuta"), this)),
      m_chooseFile([](QWidget* owner, const QString& startFolder) {
        // Returns an empty string when the user cancels, which ButtonBrowseClick treats as "leave
        // the field as it is".
        return QFileDialog::getOpenFileName(owner, QString(), startFolder);
      }) {
  setObjectName(QStringLiteral("AttachmentDialog"));
  setWindowTitle(tr("Liitetiedosto"));
  setModal(true);
  setFixedSize(kDialogSize);

  m_editFileName->setObjectName(QStringLiteral("EditFileName"));
  m_buttonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
  m_buttonBrowse->setText(QStringLiteral("..."));
  m_buttonBrowse->setToolTip(tr("Valitse tiedosto"));
  m_memoDescription->setObjectName(QStringLiteral("MemoDescription"));
  // Without this, Tab would type a tab into the description instead of moving on to the buttons.
  m_memoDescription->setTabChangesFocus(true);
  m_buttonSave->setObjectName(QStringLiteral("ButtonSave"));
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  for (QPushButton* button : {m_buttonSave, m_buttonCancel}) {
    button->setMinimumWidth(96);
  }
  // Save is the only default button and Cancel is not auto-default, so Enter in the file field
  // saves rather than cancels.
  m_buttonSave->setDefault(true);
  m_buttonCancel->setAutoDefault(false);

  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(4);
  fileRow->addWidget(m_editFileName, 1);
  fileRow->addWidget(m_buttonBrowse);

  auto* labelFile = new QLabel(tr("Tiedosto"), this);
  labelFile->setBuddy(m_editFileName);
  auto* labelDescription = new QLabel(tr("Kuvaus"), this);
  labelDescription->setBuddy(m_memoDescription);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(m_buttonSave);
  buttons->addWidget(m_buttonCancel);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->addWidget(labelFile, 0, 0);
  grid->addLayout(fileRow, 0, 1);
  grid->addWidget(labelDescription, 1, 0, Qt::AlignTop);
  grid->addWidget(m_memoDescription, 1, 1);
  // Row 1 and column 1 take the spare room, so the description grows and the labels keep their
  // width.
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  // The button row spans both grid columns; its leading stretch pushes the two buttons to the
  // right edge.
  grid->addLayout(buttons, 2, 0, 1, 2);

  connect(m_buttonBrowse, &QToolButton::clicked, this, Guarded([this] { ButtonBrowseClick(); }));
  connect(m_buttonSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog is reused, so every call resets the file field's read-only state, focus policy,
// browse button and both texts. On cancel, fileName and description are left as the caller passed
// them.
bool TAttachmentDialog::Execute(QString& fileName, QString& description, bool fileReadOnly) {
  m_editFileName->setText(fileName);
  m_editFileName->setReadOnly(fileReadOnly);
  // ClickFocus keeps a read-only file field out of the Tab order while its text can still be
  // selected and copied.
  m_editFileName->setFocusPolicy(fileReadOnly ? Qt::ClickFocus : Qt::StrongFocus);
  m_buttonBrowse->setVisible(!fileReadOnly);
  m_memoDescription->setPlainText(description);
  // Placed before exec so that the dialog appears over its owner and not where it was last shown.
  CentreOnOwner(*this);
  if (fileReadOnly) {
    m_memoDescription->setFocus(Qt::OtherFocusReason);
  } else {
    m_editFileName->setFocus(Qt::OtherFocusReason);
  }
  if (exec() != QDialog::Accepted) {
    return false;
  }
  fileName = m_editFileName->text();
  description = m_memoDescription->toPlainText();
  return true;
}

// A chosen path is shown with the platform's separators; for example "C:/docs/scan.pdf" becomes
// "C:\docs\scan.pdf" on Windows.
void TAttachmentDialog::ButtonBrowseClick() {
  const QString chosen = m_chooseFile(this, QDir::homePath());
  if (!chosen.isEmpty()) {
    m_editFileName->setText(QDir::toNativeSeparators(chosen));
  }
}
