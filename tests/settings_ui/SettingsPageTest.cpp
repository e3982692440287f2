// The settings page: every field shown from its store with the page's own
// defaults, stored when its edit ends (and only then), the conversions of
// the number fields, the protected mail password, the sending method with
// its panels, "Käytä Thunderbirdia", the field heights of the visit editor
// and the test message.

#include "foundation/ProtectedText.h"
#include "records/VisitFields.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/email/FormSendEmail.h"
#include "ui/settings/EmailSettingsTab.h"
#include "ui/settings/SettingsPage.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/settings_ui/SettingsUiSupport.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

class SettingsPage : public TMainWindowFixture {
protected:
  TSettingsPage& Page() {
    auto* page = qobject_cast<TSettingsPage*>(Form().PagePanel(pnSettings));
    EXPECT_NE(page, nullptr);
    return *page;
  }

  // Shows the settings page (from the front page), which fills it.
  TSettingsPage& Show() {
    Form().ShowPage(pnFrontPage);
    Form().ShowPage(pnSettings, true);
    return Page();
  }

  TKuvoSettings& Db() { return *Form().Settings(); }
  TKuvoLocalSettings& Local() { return Form().LocalSettings(); }

  // The stored text of a database key, or "<none>" without a row.
  std::string Stored(QLatin1String key) { return S(Db().GetString(key, QStringLiteral("<none>"))); }
  std::string StoredLocally(QLatin1String key) {
    return S(Local().GetValue(key, QStringLiteral("<none>")));
  }
};

/// A new practice: every field shows its reader's default, and showing
/// the page writes nothing to either store.
TEST_F(SettingsPage, ShowsDefaultsWithoutWriting) {
  Form().LocalSettings().Flush();
  Show();
  EXPECT_TRUE(Page().SettingsLoaded());
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {
      {"EditCompanyName", ""},
      {"EditPaymentDays", "0"},
      {"EditInterestOnArrears", "9,5"},
      {"EditNotificationFee", "0"},
      {"EditInvoicePDFFileName", "Lasku_$invoiceno"},
      {"MaskEditImportDateColumn", "1"},
      {"MaskEditImportPaymentColumn", "3"},
      {"MaskEditImportReferenceNumberColumn", "8"},
      {"MaskEditImportSkippedRows", "1"},
      {"MaskEditSMTPServerPort", "25"},
      {"EditSMTPPassword", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(Find<QLineEdit>(c.field).text()), c.shown) << c.field;
  }
  EXPECT_EQ(S(Find<QComboBox>("ComboBoxImportDateFormat").currentText()), "d.m.y");
  EXPECT_EQ(Find<QComboBox>("ComboBoxImportColumnDelimiter").currentIndex(), 0);
  EXPECT_EQ(Find<QComboBox>("ComboBoxImportTextDelimiter").currentIndex(), 0);
  EXPECT_EQ(Find<QComboBox>("ComboBoxSMTPConnectionSecurity").currentIndex(), 1);

  for (QLatin1String key :
       {SettingKey::InterestOnArrears, SettingKey::PaymentDays, SettingKey::ImportDateFormat,
        SettingKey::ImportColumnDelimiter, SettingKey::InvoicePDFFileName}) {
    EXPECT_EQ(Stored(key), "<none>") << S(key);
  }
  for (QLatin1String key :
       {LocalKey::SMTPServerPort, LocalKey::SMTPConnectionSecurity, LocalKey::SMTPPassword}) {
    EXPECT_EQ(StoredLocally(key), "<none>") << S(key);
  }
  EXPECT_FALSE(Local().Modified());
}

/// What the user types is stored when the edit ends, converted as the key
/// wants it; numbers that are not numbers store the default, and the field
/// then shows what was stored. The next visit of the page shows the same.
TEST_F(SettingsPage, StoresTypedValuesOnEditingEnd) {
  Show();
  const struct {
    const char* field;
    const char* typed;
    QLatin1String key;
    const char* stored;
    const char* shownAfter;
  } cases[] = {
      {"EditCompanyName", "Terapia Äijälä", SettingKey::CompanyName, "Terapia Äijälä",
       "Terapia Äijälä"},
      {"EditCompanyId", "1234567-8", SettingKey::CompanyId, "1234567-8", "1234567-8"},
      {"EditTermsOfPayment", "14 pv netto", SettingKey::TermsOfPayment, "14 pv netto",
       "14 pv netto"},
      {"EditPaymentDays", " 21 ", SettingKey::PaymentDays, "21", "21"},
      {"EditInterestOnArrears", "8", SettingKey::InterestOnArrears, "800", "8"},
      {"EditInterestOnArrears", "4,90", SettingKey::InterestOnArrears, "490", "4,9"},
      {"EditInterestOnArrears", "9.5", SettingKey::InterestOnArrears, "0", "0"},
      {"EditNotificationFee", "0,53", SettingKey::NotificationFee, "53", "0,53"},
      {"EditNotificationFee", "5", SettingKey::NotificationFee, "500", "5"},
      {"EditInvoicePDFFileName", "Lasku_$invoiceno_$refno", SettingKey::InvoicePDFFileName,
       "Lasku_$invoiceno_$refno", "Lasku_$invoiceno_$refno"},
      {"MaskEditImportReferenceNumberColumn", "abc", SettingKey::ImportReferenceNumberColumn, "8",
       "8"},
      {"MaskEditImportPaymentColumn", "5", SettingKey::ImportPaymentColumn, "5", "5"},
      {"MaskEditImportDateColumn", "", SettingKey::ImportDateColumn, "1", "1"},
      {"MaskEditImportSkippedRows", "x2", SettingKey::ImportSkippedRows, "1", "1"},
      {"EditInvoiceEmailSubject", "Lasku [InvoiceNumber]", SettingKey::InvoiceEmailSubject,
       "Lasku [InvoiceNumber]", "Lasku [InvoiceNumber]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field + std::string(" <- ") + c.typed);
    auto& edit = Find<QLineEdit>(c.field);
    TypeAndEnter(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(Stored(c.key), c.stored);
    EXPECT_EQ(S(edit.text()), c.shownAfter);
  }
  TypeAndEnter(Find<QLineEdit>("EditInterestOnArrears"), QStringLiteral("8"));
  Form().ShowPage(pnFrontPage);
  Form().ShowPage(pnSettings);
  EXPECT_EQ(S(Find<QLineEdit>("EditInterestOnArrears").text()), "8");
  EXPECT_EQ(S(Find<QLineEdit>("EditNotificationFee").text()), "5");
  EXPECT_TRUE(m_ui.errors.isEmpty()) << S(m_ui.errors.join(QLatin1Char('\n')));
}

/// A payment period that is no whole number is refused with one Finnish
/// message: the stored value comes back into the field, and neither leaving
/// the page nor closing the window says it again.
TEST_F(SettingsPage, PaymentDaysMustBeWholeNumber) {
  Db().SetInt(SettingKey::PaymentDays, 14);
  Show();
  TypeAndEnter(Find<QLineEdit>("EditPaymentDays"), QStringLiteral("kaksi"));
  ASSERT_EQ(m_ui.errors.size(), 1);
  EXPECT_EQ(S(m_ui.errors.first()),
            "Virhe: \"kaksi\" ei ole kokonaisluku. Kirjoita se numeroin, esimerkiksi 14.");
  EXPECT_EQ(Stored(SettingKey::PaymentDays), "14");
  EXPECT_EQ(S(Find<QLineEdit>("EditPaymentDays").text()), "14");
  Form().ShowPage(pnFrontPage);
  Form().ShowPage(pnSettings);
  EXPECT_EQ(m_ui.errors.size(), 1);
  TypeAndEnter(Find<QLineEdit>("EditPaymentDays"), QStringLiteral("30"));
  EXPECT_EQ(Stored(SettingKey::PaymentDays), "30");
  EXPECT_EQ(m_ui.errors.size(), 1);
}

/// Multi-line fields keep their line breaks and are stored when left; an
/// edit the user has not finished is stored when the page is left, and the
/// window writes the settings file then.
TEST_F(SettingsPage, PendingEditsAreStoredWhenThePageIsLeft) {
  Show();
  TypeAndLeave(Find<TKuvoMemo>("KuvoMemoCompanyAddress"),
               QStringLiteral("Terapiakatu 1\n00100 Helsinki"));
  EXPECT_EQ(Stored(SettingKey::CompanyAddress), "Terapiakatu 1\n00100 Helsinki");

  auto& ibans = Find<TKuvoMemo>("KuvoMemoIBANs");
  ibans.selectAll();
  ibans.insertPlainText(QStringLiteral("FI21 1234 5600 0007 85\nFI79 5000 0120 1234 56"));
  TypeOnly(Find<QLineEdit>("EditCompanyName"), QStringLiteral("Terapia Äijälä"));
  TypeOnly(Find<QLineEdit>("EditSMTPServerName"), QStringLiteral("smtp.terapia.fi"));
  EXPECT_EQ(Stored(SettingKey::CompanyName), "<none>");

  Form().Action(maFrontPage)->trigger();
  EXPECT_EQ(Stored(SettingKey::IBANs), "FI21 1234 5600 0007 85\nFI79 5000 0120 1234 56");
  EXPECT_EQ(Stored(SettingKey::CompanyName), "Terapia Äijälä");
  EXPECT_FALSE(Local().Modified());
  EXPECT_EQ(S(TKuvoLocalSettings(m_folder.Path(QStringLiteral("settings.xml")))
                  .GetValue(LocalKey::SMTPServerName, QString())),
            "smtp.terapia.fi");
}

/// "Lopeta" while a field is being edited: the practice setting and this
/// machine's setting are both kept for the next start.
TEST_F(SettingsPage, FieldsBeingEditedAreKeptWhenTheProgramEnds) {
  Show();
  Form().show();
  auto& name = Find<QLineEdit>("EditCompanyName");
  name.setFocus();
  TypeOnly(name, QStringLiteral("Terapia Äijälä"));
  TypeOnly(Find<QLineEdit>("EditSMTPServerName"), QStringLiteral("smtp.terapia.fi"));
  Form().Action(maQuit)->trigger();
  EXPECT_TRUE(Form().Terminating());

  Reopen();
  EXPECT_EQ(Stored(SettingKey::CompanyName), "Terapia Äijälä");
  EXPECT_EQ(StoredLocally(LocalKey::SMTPServerName), "smtp.terapia.fi");
  EXPECT_TRUE(m_ui.errors.isEmpty()) << S(m_ui.errors.join(QLatin1Char('\n')));
}

/// The mail password is shown deciphered behind stars and stored
/// enciphered: the settings file never holds it as typed.
TEST_F(SettingsPage, PasswordIsStoredProtected) {
  const QString password = QStringLiteral("sala sana ä 123");
  Show();
  auto& edit = Find<QLineEdit>("EditSMTPPassword");
  EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
  TypeAndEnter(edit, password);
  EXPECT_EQ(edit.displayText(), QString(password.size(), QLatin1Char('*')));
  const QString stored = Local().GetValue(LocalKey::SMTPPassword, QString());
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_NE(stored, password);
  EXPECT_EQ(DecryptText(stored), password);

  TFormMain& form = Reopen();
  const QByteArray file = ReadFile(m_folder.Path(QStringLiteral("settings.xml")));
  EXPECT_FALSE(file.contains(password.toUtf8()));
  EXPECT_TRUE(file.contains(stored.toUtf8()));
  form.ShowPage(pnSettings);
  EXPECT_EQ(Find<QLineEdit>("EditSMTPPassword").text(), password);

  // An emptied password is stored empty.
  TypeAndEnter(Find<QLineEdit>("EditSMTPPassword"), QString());
  EXPECT_EQ(StoredLocally(LocalKey::SMTPPassword), "");
}

/// The drop-down lists store their entry's index when the user picks one,
/// the mail settings in this machine's file and the import format in the
/// database; an emptied port stores and shows 25.
TEST_F(SettingsPage, ChoicesAndPort) {
  Show();
  auto& security = Find<QComboBox>("ComboBoxSMTPConnectionSecurity");
  security.setCurrentIndex(security.findText(QStringLiteral("SSL/TLS")));
  EXPECT_EQ(StoredLocally(LocalKey::SMTPConnectionSecurity), "2");
  EXPECT_EQ(Stored(QLatin1String("SMTPConnectionSecurity")), "<none>");

  Find<QComboBox>("ComboBoxImportTextDelimiter").setCurrentIndex(2);
  Find<QComboBox>("ComboBoxImportColumnDelimiter").setCurrentIndex(1);
  EXPECT_EQ(Stored(SettingKey::ImportTextDelimiter), "2");
  EXPECT_EQ(Stored(SettingKey::ImportColumnDelimiter), "1");
  EXPECT_EQ(S(Find<QComboBox>("ComboBoxImportTextDelimiter").currentText()), "Lainausmerkki \"");

  // The editable date format takes a chosen entry and a typed text.
  auto& dateFormat = Find<QComboBox>("ComboBoxImportDateFormat");
  dateFormat.setCurrentIndex(1);
  EXPECT_EQ(Stored(SettingKey::ImportDateFormat), "y.m.d");
  TypeAndEnter(*dateFormat.lineEdit(), QStringLiteral("d/m/y"));
  EXPECT_EQ(Stored(SettingKey::ImportDateFormat), "d/m/y");

  auto& port = Find<QLineEdit>("MaskEditSMTPServerPort");
  TypeAndEnter(port, QStringLiteral("587"));
  EXPECT_EQ(StoredLocally(LocalKey::SMTPServerPort), "587");
  TypeAndEnter(port, QString());
  EXPECT_EQ(StoredLocally(LocalKey::SMTPServerPort), "25");
  EXPECT_EQ(S(port.text()), "25");

  // Showing the page again puts the stored choices back without writing.
  Form().ShowPage(pnFrontPage);
  Local().Flush();
  Form().ShowPage(pnSettings);
  EXPECT_EQ(security.currentIndex(), 2);
  EXPECT_EQ(S(dateFormat.currentText()), "d/m/y");
  EXPECT_FALSE(Local().Modified());
}

/// The sending method: with none stored the e-mail tab shows the internal
/// panel; the radio buttons store their method and switch the panels; a
/// stored "external" shows the external panel when the tab is chosen.
TEST_F(SettingsPage, SendingMethodPanels) {
  TSettingsPage& page = Show();
  TEmailSettingsTab& tab = Child<TEmailSettingsTab>(page, "TabSheetEmailSettings");
  Child<QTabWidget>(page, "PageControlSettings").setCurrentWidget(&tab);
  EXPECT_TRUE(Child<QRadioButton>(tab, "RadioButtonSendEmailKuvo").isChecked());
  EXPECT_FALSE(Child<TKuvoPanel>(tab, "PanelEmailSettingsInternal").isHidden());
  EXPECT_TRUE(Child<TKuvoPanel>(tab, "PanelEmailSettingsExternal").isHidden());

  Child<QRadioButton>(tab, "RadioButtonSendEmailExternal").click();
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendMethod), "external");
  EXPECT_TRUE(Child<TKuvoPanel>(tab, "PanelEmailSettingsInternal").isHidden());
  EXPECT_FALSE(Child<TKuvoPanel>(tab, "PanelEmailSettingsExternal").isHidden());
  Child<QRadioButton>(tab, "RadioButtonSendEmailKuvo").click();
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendMethod), "internal");

  Local().SetValue(LocalKey::EmailSendMethod, QStringLiteral("external"));
  Child<QTabWidget>(page, "PageControlSettings").setCurrentIndex(0);
  Child<QTabWidget>(page, "PageControlSettings").setCurrentWidget(&tab);
  EXPECT_TRUE(Child<QRadioButton>(tab, "RadioButtonSendEmailExternal").isChecked());
  EXPECT_FALSE(Child<TKuvoPanel>(tab, "PanelEmailSettingsExternal").isHidden());
}

/// "Käytä Thunderbirdia": the program in its usual place fills both fields
/// without a dialog; elsewhere the chosen file is taken, and a cancelled
/// dialog leaves the command while the parameters are still set.
TEST_F(SettingsPage, ThunderbirdButton) {
  const QString parameters = QStringLiteral(
      "-compose \"to='$recipient',subject='$subjectutf8',body='$bodyutf8',"
      "attachment='$attachment'\"");
  const QString installed = m_folder.Path(QStringLiteral("thunderbird-bin"));
  WriteFile(installed, "#!/bin/sh\n");
  TEmailSettingsTab& tab = Child<TEmailSettingsTab>(Show(), "TabSheetEmailSettings");
  QStringList dialogs;
  QString answer;
  tab.SetFileChooser([&](QWidget*, const QString& title, const QString&, const QString&) {
    dialogs.append(title);
    return answer;
  });

  tab.SetThunderbirdPlaces({m_folder.Path(QStringLiteral("missing")), installed});
  Child<TKuvoButton>(tab, "ButtonThunderbird").click();
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendCommand), S(installed));
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendCommandParameters), S(parameters));
  EXPECT_EQ(Child<TKuvoEdit>(tab, "EditEmailSendCommandParameters").text(), parameters);

  tab.SetThunderbirdPlaces({m_folder.Path(QStringLiteral("missing"))});
  Local().SetValue(LocalKey::EmailSendCommandParameters, QStringLiteral("old"));
  answer.clear();
  Child<TKuvoButton>(tab, "ButtonThunderbird").click();
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("Ohjelman sijainti")});
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendCommand), S(installed));
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendCommandParameters), S(parameters));

  answer = QStringLiteral("/opt/thunderbird/thunderbird");
  Child<TKuvoButton>(tab, "ButtonThunderbird").click();
  EXPECT_EQ(StoredLocally(LocalKey::EmailSendCommand), "/opt/thunderbird/thunderbird");
  EXPECT_EQ(S(Child<TKuvoEdit>(tab, "EditEmailSendCommand").text()),
            "/opt/thunderbird/thunderbird");
}

/// One height row per multi-line visit field, read from the settings file
/// (3 when absent); a change is stored and written to the file at once.
TEST_F(SettingsPage, VisitFieldHeights) {
  Local().SetValue(LocalKey::VisitFieldHeight(vfExamination), 7);
  TSettingsPage& page = Show();
  int rows = 0;
  for (int field = 0; field < kVisitFieldTypeCount; ++field) {
    rows += page.VisitFieldHeightEdit(field) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(rows, 15);
  for (int single :
       {vfDate, vfPainAssessment, vfVisitReason, vfImage, vfAgeWeightHeight, vfPayment}) {
    EXPECT_EQ(page.VisitFieldHeightEdit(single), nullptr) << single;
  }
  EXPECT_EQ(page.VisitFieldHeightEdit(vfHistory)->value(), 3);
  EXPECT_EQ(page.VisitFieldHeightEdit(vfExamination)->value(), 7);
  EXPECT_EQ(page.VisitFieldHeightEdit(vfSummary)->maximum(), 100);

  page.VisitFieldHeightEdit(vfHistory)->setValue(5);
  EXPECT_FALSE(Local().Modified());
  EXPECT_EQ(TKuvoLocalSettings(m_folder.Path(QStringLiteral("settings.xml")))
                .GetValue(QStringLiteral("VisitFieldHeight3"), 0),
            5);
  // Showing the page again keeps the rows and writes nothing.
  Form().ShowPage(pnFrontPage);
  Form().ShowPage(pnSettings);
  EXPECT_EQ(page.VisitFieldHeightEdit(vfHistory)->value(), 5);
  EXPECT_FALSE(Local().Modified());
}

/// "Lähetä testiviesti..." stores the field being edited first and opens
/// the sending dialog with the test message and no recipient.
TEST_F(SettingsPage, TestMessageUsesTheFieldsBeingEdited) {
  TEmailSettingsTab& tab = Child<TEmailSettingsTab>(Show(), "TabSheetEmailSettings");
  TypeOnly(Find<QLineEdit>("EditSMTPSenderAddress"), QStringLiteral("laskutus@terapia.fi"));
  QString sender;
  QString subject;
  QString recipient;
  OnModal(Form(), QStringLiteral("FormSendEmail"), [&](QWidget& dialog) {
    auto& send = static_cast<TFormSendEmail&>(dialog);
    sender = Child<TKuvoEdit>(send, "EditSender").text();
    subject = Child<TKuvoEdit>(send, "EditSubject").text();
    recipient = Child<TKuvoEdit>(send, "EditRecipient").text();
    Child<QPushButton>(send, "ButtonCancel").click();
  });
  Child<TKuvoButton>(tab, "ButtonSMTPTestMessage").click();
  EXPECT_EQ(StoredLocally(LocalKey::SMTPSenderAddress), "laskutus@terapia.fi");
  EXPECT_EQ(S(sender), "laskutus@terapia.fi");
  EXPECT_EQ(S(subject), "Testi");
  EXPECT_EQ(S(recipient), "");
}

}  // namespace
