/*
 * Builds the about dialog as a grid holding the version, a notice line, and read-only fields for
 * the settings path, the database path and the engine text. Fill only sets the texts, while
 * ShowAbout also places the dialog over its owner's window and runs it modally. The database label
 * acts as a link through the event filter: a left-button release hands that file's folder to the
 * replaceable opener and closes the dialog.
 */
#include "ui/FormAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

// The object name lets the field be found by name.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  return edit;
}

QLabel* Label(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

// Every widget gets the dialog as its parent, so Qt deletes them with it. The default folder
// opener passes a local-file URL to the desktop.
TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_labelVersion(Label(QString::fromLatin1(kVersionText), this, "LabelVersion")),
      m_labelCopyright(Label(tr("Asiakas-, käynti- ja laskutusrekisteri terveysalan "
                                "yksityisvastaanotolle."),
                             this, "LabelCopyright")),
      m_editSettings(ReadOnlyEdit(this, "EditSettings")),
      m_labelDatabase(Label(tr("Tietokanta"), this, "LabelDatabase")),
      m_editDatabase(ReadOnlyEdit(this, "EditDatabase")),
      m_editDatabaseEngine(ReadOnlyEdit(this, "EditDatabaseEngine")),
      m_buttonOk(new QPushButton(tr("OK"), this)),
      m_openFolder([](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      }) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(tr("Tietoja"));
  QFont font = this->font();
  font.setPixelSize(13);
  setFont(font);
  // Only the starting size; the layout's minimum can still enlarge it.
  resize(598, 211);

  QFont versionFont = font;
  versionFont.setBold(true);
  versionFont.setPixelSize(16);
  m_labelVersion->setFont(versionFont);

  // Drawn as a link.
  QFont linkFont = font;
  linkFont.setUnderline(true);
  m_labelDatabase->setFont(linkFont);
  QPalette linkPalette = m_labelDatabase->palette();
  // The palette's link colour becomes the label's text colour, so with the underline the plain
  // label reads as a link.
  linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
  m_labelDatabase->setPalette(linkPalette);
  m_labelDatabase->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so the dialog's eventFilter watches the label's mouse events
  // instead.
  m_labelDatabase->installEventFilter(this);

  m_buttonOk->setObjectName(QStringLiteral("ButtonOk"));
  m_buttonOk->setDefault(true);
  connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);

  // Created with the dialog as parent, the grid becomes its layout. The first two rows span both
  // columns, and column 1 stretches so the fields take any extra width.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->addWidget(m_labelVersion, 0, 0, 1, 2);
  grid->addWidget(m_labelCopyright, 1, 0, 1, 2);
  grid->addWidget(Label(tr("Asetukset"), this, "LabelSettings"), 2, 0);
  grid->addWidget(m_editSettings, 2, 1);
  grid->addWidget(m_labelDatabase, 3, 0);
  grid->addWidget(m_editDatabase, 3, 1);
  grid->addWidget(Label(tr("Tietokantamoottori"), this, "LabelDatabaseEngine"), 4, 0);
  grid->addWidget(m_editDatabaseEngine, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_buttonOk);
  grid->addLayout(buttons, 5, 0, 1, 2);
  grid->setColumnStretch(1, 1);
}

void TFormAbout::Fill(const QString& settingsPath, const QString& databasePath,
                      const QString& engineText) {
  m_labelVersion->setText(QString::fromLatin1(kVersionText));
  m_editSettings->setText(settingsPath);
  m_editDatabase->setText(databasePath);
  m_editDatabaseEngine->setText(engineText);
}

void TFormAbout::ShowAbout(const QString& settingsPath, const QString& databasePath,
                           const QString& engineText) {
  Fill(settingsPath, databasePath, engineText);
  // Centres on the owner's frame. For an owner centred at (500, 400), the 598 × 211 rect's centre
  // (298, 105) moves the dialog to (202, 295). With no parent, placement is left to the window
  // system.
  if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    move(owner->frameGeometry().center() - rect().center());
  }
  exec();
}

// Routing reject to accept makes every way of closing return Accepted.
void TFormAbout::reject() { accept(); }

void TFormAbout::LabelDatabaseClick() {
  // The path of the database file gives its folder, so "C:/data/kuvo.db" opens "C:/data".
  m_openFolder(QFileInfo(m_editDatabase->text()).absolutePath());
  accept();
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
  // Only the release of the left button counts; returning true keeps the label from handling that
  // event.
  if (watched == m_labelDatabase && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    LabelDatabaseClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
