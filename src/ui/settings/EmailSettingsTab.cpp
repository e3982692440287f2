/*
 * Builds the e-mail settings tab: four message cards that bind a subject and a body to database
 * settings, and a sending card. In the sending card, two radio buttons switch between a panel of
 * SMTP fields and a panel for an external command with its parameters. The binder ties every field
 * to a setting, with custom load and store functions for the port and the password. Buttons that
 * fill in a field go through StoreAsTyped so the binder stores the new text as if it had been
 * typed. A click on either radio button writes the send method to local settings at once, and
 * ShowSendMethod reads it back to show the matching panel.
 */
#include "ui/settings/EmailSettingsTab.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/ProtectedText.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Settings.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/email/FormSendEmail.h"
#include "ui/settings/SettingFields.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width of most single-line fields; the certificate, command and parameter fields are sized from
// it.
constexpr int kFieldWidth = 340;
constexpr int kMemoHeight = 132;

// Stored values of the send method; ShowSendMethod counts only kExternal as external, so any other
// stored text shows the internal panel.
const QLatin1String kInternal{"internal"};
const QLatin1String kExternal{"external"};

// A width of 0 or less leaves the width to the layout, as with the subject and parameter fields.
TKuvoEdit* Edit(const char* name, QWidget* parent, int width = kFieldWidth) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (width > 0) {
    edit->setFixedWidth(width);
  }
  return edit;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// A file-name field: the edit and its browse button side by side.
QHBoxLayout* FileField(TKuvoEdit* edit, QToolButton* browse) {
  browse->setText(QStringLiteral("..."));
  // The browse button takes the edit's height so the two line up in one row.
  browse->setFixedHeight(edit->sizeHint().height());
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(edit);
  row->addWidget(browse);
  row->addStretch();
  return row;
}

QString SystemOpenFile(QWidget* parent, const QString& title, const QString& current,
                       const QString& filter) {
  // An open dialog accepts only files that exist.
  return QFileDialog::getOpenFileName(parent, title, current, filter);
}

}  // namespace

// ButtonThunderbirdClick checks these in order and takes the first one that exists as a file.
QStringList TEmailSettingsTab::DefaultThunderbirdPlaces() {
  return {QStringLiteral("/Applications/Thunderbird.app/Contents/MacOS/thunderbird-bin"),
          QStringLiteral("/usr/bin/thunderbird")};
}

// Thunderbird's -compose argument with $ placeholders for the message fields;
// ButtonThunderbirdClick writes it whole into the parameters field.
QString TEmailSettingsTab::ThunderbirdParameters() {
  return QStringLiteral(
      "-compose \"to='$recipient',subject='$subjectutf8',body='$bodyutf8',"
      "attachment='$attachment'\"");
}

// m_chooseFile starts as the system open dialog and m_thunderbirdPlaces as the default places;
// both are members that ButtonThunderbirdClick and the browse handlers read.
TEmailSettingsTab::TEmailSettingsTab(TSettingBinder& binder, QWidget* parent)
    : TKuvoScrollBox(parent),
      m_binder(binder),
      m_chooseFile(SystemOpenFile),
      m_thunderbirdPlaces(DefaultThunderbirdPlaces()),
      m_page(new TKuvoPanel) {
  setObjectName(QStringLiteral("TabSheetEmailSettings"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  m_page->setObjectName(QStringLiteral("PanelEmailSettings"));

  // The four message cards in two rows: invoice and first reminder on top, second reminder and
  // receipt below.
  auto* messages = new QGridLayout;
  messages->setHorizontalSpacing(14);
  messages->setVerticalSpacing(14);
  messages->addWidget(
      MessageGroup(tr("Normaali lasku"), "EditInvoiceEmailSubject", SettingKey::InvoiceEmailSubject,
                   "KuvoMemoInvoiceEmailBody", SettingKey::InvoiceEmailBody),
      0, 0);
  messages->addWidget(
      MessageGroup(tr("Ensimmäinen huomautus"), "EditFirstReminderEmailSubject",
                   SettingKey::FirstReminderEmailSubject, "KuvoMemoFirstReminderEmailBody",
                   SettingKey::FirstReminderEmailBody),
      0, 1);
  messages->addWidget(
      MessageGroup(tr("Toinen huomautus"), "EditSecondReminderEmailSubject",
                   SettingKey::SecondReminderEmailSubject, "KuvoMemoSecondReminderEmailBody",
                   SettingKey::SecondReminderEmailBody),
      1, 0);
  messages->addWidget(
      MessageGroup(tr("Kuitti"), "EditReceiptEmailSubject", SettingKey::ReceiptEmailSubject,
                   "KuvoMemoReceiptEmailBody", SettingKey::ReceiptEmailBody),
      1, 1);

  auto* layout = new QVBoxLayout(m_page);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(14);
  layout->addLayout(messages);
  layout->addWidget(SendingGroup());
  layout->addStretch();
  // The page becomes the scroll box's widget only once all its children exist; with
  // widgetResizable set, it follows the viewport's size.
  setWidget(m_page);
}

TKuvoGroupBox* TEmailSettingsTab::MessageGroup(const QString& caption, const char* subjectName,
                                               QLatin1String subjectKey, const char* bodyName,
                                               QLatin1String bodyKey) {
  auto* box = new TKuvoGroupBox(caption, m_page);
  auto* subject = Edit(subjectName, box, 0);
  auto* body = new TKuvoMemo(box);
  body->setObjectName(QString::fromLatin1(bodyName));
  // Tab moves to the next field instead of typing a tab character.
  body->setLineWrapMode(QPlainTextEdit::NoWrap);
  body->setMinimumHeight(kMemoHeight);
  body->setTabChangesFocus(true);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->addWidget(Label(tr("Viestin otsikko"), subject, box), 0, 0);
  grid->addWidget(subject, 0, 1);
  auto* bodyLabel = Label(tr("Viestin sisältö"), body, box);
  grid->addWidget(bodyLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(body, 1, 1);
  grid->setColumnStretch(1, 1);
  // The subject and body are bound to database settings, while every sending field is bound to
  // local settings.
  m_binder.DatabaseText(subject, subjectKey);
  m_binder.DatabaseText(body, bodyKey);
  return box;
}

TKuvoGroupBox* TEmailSettingsTab::SendingGroup() {
  auto* box = new TKuvoGroupBox(tr("Sähköpostin lähetys"), m_page);
  box->setObjectName(QStringLiteral("GroupBoxEmailSending"));
  m_radioKuvo = new QRadioButton(tr("Lähetä sähköposti Kuvo:llä"), box);
  m_radioExternal = new QRadioButton(tr("Lähetä sähköposti erillisellä sähköpostiohjelmalla"), box);
  m_radioKuvo->setObjectName(QStringLiteral("RadioButtonSendEmailKuvo"));
  m_radioExternal->setObjectName(QStringLiteral("RadioButtonSendEmailExternal"));
  m_panelInternal = new TKuvoPanel(box);
  m_panelExternal = new TKuvoPanel(box);
  m_panelInternal->setObjectName(QStringLiteral("PanelEmailSettingsInternal"));
  m_panelExternal->setObjectName(QStringLiteral("PanelEmailSettingsExternal"));
  BuildInternalPanel();
  BuildExternalPanel();

  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);
  layout->addWidget(m_radioKuvo);
  layout->addWidget(m_radioExternal);
  layout->addSpacing(6);
  layout->addWidget(m_panelInternal);
  layout->addWidget(m_panelExternal);
  // The internal panel starts out shown; ShowSendMethod sets the state that matches the stored
  // setting.
  m_panelExternal->hide();

  connect(m_radioKuvo, &QRadioButton::clicked, this,
          Guarded([this] { RadioButtonSendEmailKuvoClick(); }));
  connect(m_radioExternal, &QRadioButton::clicked, this,
          Guarded([this] { RadioButtonSendEmailExternalClick(); }));
  return box;
}

void TEmailSettingsTab::BuildInternalPanel() {
  QWidget* panel = m_panelInternal;
  auto* server = Edit("EditSMTPServerName", panel);
  m_editPort = Edit("MaskEditSMTPServerPort", panel, 80);
  auto* security = new TKuvoComboBox(panel);
  security->setObjectName(QStringLiteral("ComboBoxSMTPConnectionSecurity"));
  security->addItems(
      {Msg("rssmtpsecuritynone"), Msg("rssmtpsecuritystarttls"), Msg("rssmtpsecurityssltls")});
  security->setFixedWidth(kFieldWidth);
  auto* user = Edit("EditSMTPUserName", panel);
  m_editPassword = Edit("EditSMTPPassword", panel);
  m_editPassword->setEchoMode(QLineEdit::Password);
  // Masked with "*" rather than the style's own bullet.
  m_editPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  auto* senderName = Edit("EditSMTPSenderName", panel);
  auto* senderAddress = Edit("EditSMTPSenderAddress", panel);
  auto* bcc = Edit("EditSMTPBCCAddress", panel);
  // 36 pixels narrower than the other fields, leaving room for its browse button.
  m_editCertificate = Edit("EditSMTPTrustedCertificate", panel, kFieldWidth - 36);
  m_editCertificate->setToolTip(
      tr("Palvelimen varmenteen PEM-tiedosto, kun järjestelmä ei tunne varmennetta (esimerkiksi "
         "vastaanoton oma palvelin). Tyhjä: vain järjestelmän luottamat varmenteet."));
  auto* browseCertificate = new QToolButton(panel);
  browseCertificate->setObjectName(QStringLiteral("ButtonSMTPTrustedCertificate"));
  m_buttonTest = new TKuvoButton(tr("Lähetä testiviesti..."), panel);
  m_buttonTest->setObjectName(QStringLiteral("ButtonSMTPTestMessage"));

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(22, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  int row = 0;
  grid->addWidget(Label(tr("SMTP-palvelimen nimi"), server, panel), row, 0);
  grid->addWidget(server, row++, 1);
  grid->addWidget(Label(tr("Portti"), m_editPort, panel), row, 0);
  grid->addWidget(m_editPort, row++, 1);
  grid->addWidget(Label(tr("Yhteyden suojaus"), security, panel), row, 0);
  grid->addWidget(security, row++, 1);
  grid->addWidget(Label(tr("Käyttäjätunnus"), user, panel), row, 0);
  grid->addWidget(user, row++, 1);
  grid->addWidget(Label(tr("Salasana"), m_editPassword, panel), row, 0);
  grid->addWidget(m_editPassword, row++, 1);
  grid->addWidget(Label(tr("Lähettäjän nimi"), senderName, panel), row, 0);
  grid->addWidget(senderName, row++, 1);
  grid->addWidget(Label(tr("Lähettäjän osoite"), senderAddress, panel), row, 0);
  grid->addWidget(senderAddress, row++, 1);
  grid->addWidget(Label(tr("Piilokopio osoitteeseen"), bcc, panel), row, 0);
  grid->addWidget(bcc, row++, 1);
  grid->addWidget(Label(tr("Luotettu varmenne"), m_editCertificate, panel), row, 0);
  grid->addLayout(FileField(m_editCertificate, browseCertificate), row++, 1);
  grid->addWidget(m_buttonTest, row++, 1, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);

  TSettingBinder& b = m_binder;
  TPractice& practice = b.Practice();
  b.LocalText(server, LocalKey::SMTPServerName);
  // Loads the stored port, or the default port when none is stored. On store, text that is not a
  // whole number saves the default port, and the function returns the saved port as text.
  b.Fields().AddEdit(
      m_editPort,
      [&practice] {
        return QString::number(practice.LocalSettings().GetValue(LocalKey::SMTPServerPort,
                                                                 LocalDefault::SMTPServerPort));
      },
      [&practice](const QString& text) {
        const int port = SettingText::WholeNumberOr(text, LocalDefault::SMTPServerPort);
        practice.LocalSettings().SetValue(LocalKey::SMTPServerPort, port);
        return QString::number(port);
      });
  b.LocalChoice(security, LocalKey::SMTPConnectionSecurity, LocalDefault::SMTPConnectionSecurity);
  b.LocalText(user, LocalKey::SMTPUserName);
  // The password is shown deciphered behind the masking characters and
  // never stored as it was typed. An empty one needs no passphrase.
  b.Fields().AddEdit(
      m_editPassword,
      [&practice] {
        const QString stored = practice.LocalSettings().GetValue(LocalKey::SMTPPassword, QString());
        return stored.isEmpty() ? QString() : DecryptText(stored);
      },
      [&practice](const QString& text) {
        practice.LocalSettings().SetValue(LocalKey::SMTPPassword,
                                          text.isEmpty() ? QString() : EncryptText(text));
        // Returns an empty string rather than the typed text, unlike the port's store function.
        return QString();
      });
  b.LocalText(senderName, LocalKey::SMTPSenderName);
  b.LocalText(senderAddress, LocalKey::SMTPSenderAddress);
  b.LocalText(bcc, LocalKey::SMTPBCCAddress);
  b.LocalText(m_editCertificate, LocalKey::SMTPTrustedCertificate);

  connect(m_buttonTest, &QPushButton::clicked, this,
          Guarded([this] { ButtonSMTPTestMessageClick(); }));
  connect(browseCertificate, &QToolButton::clicked, this,
          Guarded([this] { ButtonSMTPTrustedCertificateClick(); }));
}

void TEmailSettingsTab::BuildExternalPanel() {
  QWidget* panel = m_panelExternal;
  m_editCommand = Edit("EditEmailSendCommand", panel, kFieldWidth + 120);
  auto* browse = new QToolButton(panel);
  browse->setObjectName(QStringLiteral("ButtonEmailSendCommand"));
  m_editParameters = Edit("EditEmailSendCommandParameters", panel, 0);
  m_editParameters->setMinimumWidth(kFieldWidth + 156);
  m_buttonThunderbird = new TKuvoButton(tr("Käytä Thunderbirdia"), panel);
  m_buttonThunderbird->setObjectName(QStringLiteral("ButtonThunderbird"));

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(22, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->addWidget(Label(tr("Lähetyskomento"), m_editCommand, panel), 0, 0);
  grid->addLayout(FileField(m_editCommand, browse), 0, 1);
  grid->addWidget(Label(tr("Parametrit"), m_editParameters, panel), 1, 0);
  grid->addWidget(m_editParameters, 1, 1);
  grid->addWidget(m_buttonThunderbird, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);

  m_binder.LocalText(m_editCommand, LocalKey::EmailSendCommand);
  m_binder.LocalText(m_editParameters, LocalKey::EmailSendCommandParameters);

  connect(browse, &QToolButton::clicked, this, Guarded([this] { ButtonEmailSendCommandClick(); }));
  connect(m_buttonThunderbird, &QPushButton::clicked, this,
          Guarded([this] { ButtonThunderbirdClick(); }));
}

void TEmailSettingsTab::ShowSendMethod() {
  // A setting with no stored value reads as LocalDefault::EmailSendMethod.
  SetSendMethod(m_binder.Practice().LocalSettings().GetValue(
                    LocalKey::EmailSendMethod, LocalDefault::EmailSendMethod) == kExternal);
}

void TEmailSettingsTab::SetSendMethod(bool external) {
  // Both radio buttons and both panels are set together, so exactly one panel is visible.
  m_radioKuvo->setChecked(!external);
  m_radioExternal->setChecked(external);
  m_panelInternal->setVisible(!external);
  m_panelExternal->setVisible(external);
}

void TEmailSettingsTab::RadioButtonSendEmailKuvoClick() {
  // Written straight to local settings on click, not through the binder.
  m_binder.Practice().LocalSettings().SetValue(LocalKey::EmailSendMethod, kInternal);
  SetSendMethod(false);
}

void TEmailSettingsTab::RadioButtonSendEmailExternalClick() {
  m_binder.Practice().LocalSettings().SetValue(LocalKey::EmailSendMethod, kExternal);
  SetSendMethod(true);
}

void TEmailSettingsTab::ButtonSMTPTestMessageClick() {
  // Taking the focus ends the edit of the field being edited, which stores
  // it; the test then uses what the page shows.
  m_buttonTest->setFocus(Qt::OtherFocusReason);
  m_binder.Fields().StorePending();
  SendTestEmail(m_binder.Practice().LocalSettings());
}

void TEmailSettingsTab::StoreAsTyped(TKuvoEdit* edit, const QString& text) {
  // Marking the edit as modified before StorePending makes the binder save text set in code, just
  // as it saves typed text.
  edit->setText(text);
  edit->setModified(true);
  m_binder.Fields().StorePending();
}

void TEmailSettingsTab::ButtonEmailSendCommandClick() {
  const QString chosen =
      m_chooseFile(this, tr("Ohjelman sijainti"), m_editCommand->text(), QString());
  // An empty result, such as from a cancelled dialog, leaves the field unchanged.
  if (!chosen.isEmpty()) {
    StoreAsTyped(m_editCommand, chosen);
  }
}

void TEmailSettingsTab::ButtonSMTPTrustedCertificateClick() {
  const QString chosen = m_chooseFile(this, tr("Luotettu varmenne"), m_editCertificate->text(),
                                      tr("Varmenteet (*.pem *.crt *.cer);;Kaikki tiedostot (*)"));
  if (!chosen.isEmpty()) {
    StoreAsTyped(m_editCertificate, chosen);
  }
}

void TEmailSettingsTab::ButtonThunderbirdClick() {
  QString program;
  // The first known place that exists is taken without asking; the user picks the program only
  // when none exists.
  for (const QString& place : m_thunderbirdPlaces) {
    if (QFileInfo(place).isFile()) {
      program = place;
      break;
    }
  }
  if (program.isEmpty()) {
    program = m_chooseFile(this, tr("Ohjelman sijainti"), m_editCommand->text(), QString());
  }
  if (!program.isEmpty()) {
    StoreAsTyped(m_editCommand, program);
  }
  // The parameters are always replaced, even when no program was found or chosen.
  StoreAsTyped(m_editParameters, ThunderbirdParameters());
}
