/*
 * Drives the send-email dialog end to end against the SMTP test server. Each test starts a server,
 * stores an account pointing at its port and queues actions with OnDialog. It then calls
 * SendEmailInDialog or SendTestEmail, which run the dialog modally and report whether it closed as
 * sent. The queued actions fire inside that modal loop, so they must be scheduled before the call.
 * The fixture records every positive progress value with the status text shown at that moment.
 * m_ui collects the messages and errors the dialog shows, and the server's log is checked after
 * each exchange.
 */
#include "email/MailSettings.h"
#include "storage/LocalSettings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/email/FormSendEmail.h"

#include "tests/email/MailTestHome.h"
#include "tests/email/SmtpTestServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

const QString kUser = QStringLiteral("kuvo");
// The password has a space and a non-ASCII letter, which the stored login must carry intact to
// pass the server's authentication.
const QString kPassword = QStringLiteral("sala sana ä");
// This exact text is expected for whichever required field is blank.
const char* const kFieldsRequired = "Lähettäjä, vastaanottaja, aihe ja viesti on annettava.";

QStringList AuthServer() {
  return {QStringLiteral("--mode"),     QStringLiteral("require-starttls"),
          QStringLiteral("--cert"),     TestCertificates().certificate,
          QStringLiteral("--key"),      TestCertificates().key,
          QStringLiteral("--auth"),     QStringLiteral("both"),
          QStringLiteral("--user"),     kUser,
          QStringLiteral("--password"), kPassword};
}

// Runs the action on the sending dialog once its modal loop runs.
void OnDialog(TFormSendEmail& form, const std::function<void()>& action) {
  // A zero-delay timer fires only once an event loop runs, here the dialog's modal loop. The
  // action is captured by value because the caller's std::function is gone by then. ASSERT_EQ
  // returns from the lambda, so the action is skipped if another widget is modal.
  QTimer::singleShot(0, &form, [&form, action] {
    ASSERT_EQ(QApplication::activeModalWidget(), &form);
    action();
  });
}

void PressEscape(QWidget& widget) {
  // sendEvent delivers the key synchronously to the widget itself, whatever has focus.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

// The envelope recipients of a received message, joined with ", ".
std::string Envelope(const QJsonObject& message) {
  QStringList recipients;
  for (const QJsonValue& recipient : message.value("to").toArray()) {
    recipients.append(recipient.toString());
  }
  return S(recipients.join(QStringLiteral(", ")));
}

QJsonObject Headers(const QJsonObject& message) {
  return message.value("parsed").toObject().value("headers").toObject();
}

// The dialog back at rest: nothing running, progress hidden, status empty,
// both buttons and the fields usable.
void ExpectIdle(const TFormSendEmail& form) {
  EXPECT_FALSE(form.Sending());
  EXPECT_FALSE(Child<QProgressBar>(form, "ProgressBar").isVisible());
  EXPECT_EQ(S(Child<QLabel>(form, "LabelStatus").text()), "");
  EXPECT_TRUE(Child<TKuvoButton>(form, "ButtonSendEmail").isEnabled());
  EXPECT_TRUE(Child<QPushButton>(form, "ButtonCancel").isEnabled());
  EXPECT_FALSE(Child<TKuvoEdit>(form, "EditSubject").isReadOnly());
  EXPECT_FALSE(Child<TKuvoMemo>(form, "MemoMessage").isReadOnly());
}

// Members are built in declaration order, so m_home and m_ui exist before m_form and are destroyed
// after it.
class FormSendEmail : public ::testing::Test {
protected:
  TMailTestHome m_home;
  TScriptedInteraction m_ui;
  TFormSendEmail m_form;
  // The progress values with the status line shown at each.
  QList<std::pair<int, QString>> m_progress;

  // Joins the records as "value status" with " | ", so a whole run compares as one readable
  // string.
  std::string ProgressSeen() const {
    QStringList seen;
    for (const auto& [percent, status] : m_progress) {
      seen.append(QString::number(percent) + QLatin1Char(' ') + status);
    }
    return S(seen.join(QStringLiteral(" | ")));
  }

  void SetUp() override {
    // The dialog is the context object, so the connection ends with it. Zero is skipped so that
    // resetting the bar adds nothing, and the label is read when the value arrives, so each pair
    // shows the status already set for that step.
    QObject::connect(&Child<QProgressBar>(m_form, "ProgressBar"), &QProgressBar::valueChanged,
                     &m_form, [this](int value) {
                       if (value > 0) {
                         m_progress.append({value, Child<QLabel>(m_form, "LabelStatus").text()});
                       }
                     });
  }
};

/// The dialog fills the sender and the blind copy from the account, sends
/// what its fields hold through the stored login while the progress bar and
/// status line follow the exchange, and closes as sent. Reused for the next
/// message, it starts without the copies typed for the last one.
TEST_F(FormSendEmail, SendsAndIsReused) {
  TSmtpTestServer server(AuthServer());
  TKuvoLocalSettings local(m_home.SettingsFile());
  TMailTestHome::StoreAccount(local, server.Port(), ssStartTls, kUser, kPassword);
  local.SetValue(LocalKey::SMTPBCCAddress, QStringLiteral("arkisto@terapia.fi"));
  TTempFolder folder;
  const QString pdf = folder.Path(QStringLiteral("Lasku_42.pdf"));
  // The bytes mix text with control and high bytes, so the final check compares the decoded
  // attachment byte for byte.
  const QByteArray pdfBytes("%PDF-1.4\n\x01\x02\xff laskun tavut\n%%EOF\n");
  WriteFile(pdf, pdfBytes);

  OnDialog(m_form, [&] {
    EXPECT_EQ(S(m_form.windowTitle()), "Sähköpostin lähetys");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditSender").text()), "Terapia Äijälä <t@terapia.fi>");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditRecipient").text()),
              "Matti Meikäläinen <m@x.fi>;; b@x.fi");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditCC").text()), "");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditBCC").text()), "arkisto@terapia.fi");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditSubject").text()), "Lasku 42 – erääntyy 5.3.");
    EXPECT_EQ(S(Child<TKuvoMemo>(m_form, "MemoMessage").toPlainText()),
              "Hei Matti,\n\nohessa lasku.");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditAttachment").text()), S(pdf));
    EXPECT_TRUE(Child<TKuvoEdit>(m_form, "EditAttachment").isReadOnly());
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditCC").toolTip()),
              "Erottele vastaanottajat puolipisteillä");
    ExpectIdle(m_form);
    // A CC is typed only for this first message, so the reuse check below can see that it is gone.
    Child<TKuvoEdit>(m_form, "EditCC").setText(QStringLiteral("c@x.fi"));
    Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
  });
  EXPECT_TRUE(SendEmailInDialog(local, QStringLiteral("Matti Meikäläinen <m@x.fi>;; b@x.fi"),
                                QStringLiteral("Lasku 42 – erääntyy 5.3."),
                                QStringLiteral("Hei Matti,\n\nohessa lasku."), pdf, m_form));
  EXPECT_TRUE(m_ui.messages.isEmpty() && m_ui.errors.isEmpty())
      << S(m_ui.messages.join(';') + m_ui.errors.join(';'));
  // Each step pairs a value with the status visible when the bar reached it. This is the full
  // sequence for a STARTTLS login with an attachment.
  EXPECT_EQ(ProgressSeen(),
            "10 Kootaan viestiä... | 20 Kootaan viestiä... | 30 Muodostetaan yhteyttä... | "
            "40 Lähetetään viestiä... | 50 Lähetetään viestiä... | 60 Lähetetään viestiä... | "
            "100 Viesti lähetetty");
  ExpectIdle(m_form);

  ASSERT_EQ(server.Messages().size(), 1);
  QJsonObject received = server.Messages().constFirst();
  EXPECT_EQ(S(received.value("from").toString()), "t@terapia.fi");
  // The envelope holds To, then CC, then the BCC taken from settings. Only the Cc header is
  // checked, not a Bcc header.
  EXPECT_EQ(Envelope(received), "m@x.fi, b@x.fi, c@x.fi, arkisto@terapia.fi");
  EXPECT_EQ(S(received.value("login").toString()), "kuvo");
  EXPECT_TRUE(received.value("tls").toBool());
  EXPECT_EQ(S(Headers(received).value("Subject").toString()), "Lasku 42 – erääntyy 5.3.");
  EXPECT_EQ(S(Headers(received).value("Cc").toString()), "c@x.fi");
  const QJsonArray parts = received.value("parsed").toObject().value("parts").toArray();
  // There are two parts, the message text and, at index 1, the attachment with its file name and
  // base64 payload.
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(S(parts.at(1).toObject().value("filename").toString()), "Lasku_42.pdf");
  EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject().value("payload").toString().toLatin1()),
            pdfBytes);

  // The same m_form is reused, so the progress from the first send is cleared before the second.
  m_progress.clear();
  OnDialog(m_form, [&] {
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditCC").text()), "");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditRecipient").text()), "liisa@x.fi");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditAttachment").text()), "");
    Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
  });
  EXPECT_TRUE(SendEmailInDialog(local, QStringLiteral("liisa@x.fi"), QStringLiteral("Kuitti"),
                                QStringLiteral("Kiitos maksusta."), QString(), m_form));
  // Only the final value is checked here; a send without an attachment has a different sequence.
  EXPECT_EQ(m_progress.constLast().first, 100);
  ASSERT_EQ(server.Messages().size(), 2);
  received = server.Messages().constLast();
  // The BCC from settings is still added, while the CC typed for the first message is not.
  EXPECT_EQ(Envelope(received), "liisa@x.fi, arkisto@terapia.fi");
  EXPECT_EQ(received.value("parsed").toObject().value("parts").toArray().size(), 1);
}

/// Sender, recipients, subject and message must all be given: a blank one
/// gives the message, nothing goes to the server and the dialog stays open
/// for the user to fix it. With nothing running, "Peruuta" and Escape close
/// the dialog as not sent.
TEST_F(FormSendEmail, RequiredFieldsAndClosing) {
  // A server with no options and an account with no security: no TLS and no login are needed.
  TSmtpTestServer server({});
  TKuvoLocalSettings local(m_home.SettingsFile());
  TMailTestHome::StoreAccount(local, server.Port(), ssNone);
  // Each case blanks one field, and a whitespace-only sender or recipients of only separators
  // count as blank. The escape flag picks whether Escape or "Peruuta" closes the dialog
  // afterwards.
  const struct {
    const char* name;
    std::function<void(TFormSendEmail&)> blank;
    bool escape;
  } cases[] = {
      {"sender",
       [](TFormSendEmail& f) { Child<TKuvoEdit>(f, "EditSender").setText(QStringLiteral("  ")); },
       false},
      {"recipients",
       [](TFormSendEmail& f) {
         Child<TKuvoEdit>(f, "EditRecipient").setText(QStringLiteral(" ; ;"));
       },
       true},
      {"subject", [](TFormSendEmail& f) { Child<TKuvoEdit>(f, "EditSubject").clear(); }, false},
      {"message", [](TFormSendEmail& f) { Child<TKuvoMemo>(f, "MemoMessage").clear(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so exactly one message is expected per click.
    m_ui.messages.clear();
    OnDialog(m_form, [&] {
      c.blank(m_form);
      Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
      EXPECT_EQ(m_ui.messages, QStringList{kFieldsRequired});
      EXPECT_TRUE(m_form.isVisible());
      ExpectIdle(m_form);
      if (c.escape) {
        PressEscape(m_form);
      } else {
        Child<QPushButton>(m_form, "ButtonCancel").click();
      }
    });
    // The dialog was closed without sending, so the call returns false.
    EXPECT_FALSE(SendEmailInDialog(local, QStringLiteral("m@x.fi"), QStringLiteral("Lasku 1"),
                                   QStringLiteral("Hei"), QString(), m_form));
  }
  EXPECT_TRUE(m_progress.isEmpty());
  // With no commands logged, the dialog never even connected to the server.
  EXPECT_TRUE(server.Commands().isEmpty());
}

/// "Peruuta" before the message data stops the exchange at its next step:
/// the button is disabled at once, nothing is delivered, the user hears
/// "Lähetys peruutettu" and the dialog stays open.
TEST_F(FormSendEmail, CancelBeforeData) {
  // Cancels at three steps of the progress sequence, each before the data phase. Each round gets a
  // fresh server and settings so rounds do not share log entries.
  for (const int at : {10, 40, 60}) {
    SCOPED_TRACE(at);
    TSmtpTestServer server(AuthServer());
    TKuvoLocalSettings local(m_home.SettingsFile());
    TMailTestHome::StoreAccount(local, server.Port(), ssStartTls, kUser, kPassword);
    m_ui.messages.clear();
    m_progress.clear();
    // Connected after SetUp's recorder, so the recorder sees each value first. The handler clicks
    // "Peruuta" while the exchange is running.
    const QMetaObject::Connection cancelAt =
        QObject::connect(&Child<QProgressBar>(m_form, "ProgressBar"), &QProgressBar::valueChanged,
                         &m_form, [this, at](int value) {
                           if (value == at) {
                             EXPECT_TRUE(m_form.Cancellable());
                             Child<QPushButton>(m_form, "ButtonCancel").click();
                             EXPECT_FALSE(Child<QPushButton>(m_form, "ButtonCancel").isEnabled());
                             EXPECT_TRUE(m_form.isVisible());
                           }
                         });
    OnDialog(m_form, [&] {
      // The click returns only after the exchange has stopped, so the cancelled state and the
      // message can be checked right after it.
      Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
      EXPECT_TRUE(m_form.Cancelled());
      EXPECT_EQ(m_ui.messages, QStringList{"Lähetys peruutettu"});
      EXPECT_TRUE(m_form.isVisible());
      ExpectIdle(m_form);
      // Now idle, "Peruuta" closes the dialog as not sent.
      Child<QPushButton>(m_form, "ButtonCancel").click();
    });
    EXPECT_FALSE(SendEmailInDialog(local, QStringLiteral("m@x.fi"), QStringLiteral("Lasku 1"),
                                   QStringLiteral("Hei"), QString(), m_form));
    // Disconnected so this round's handler cannot cancel at a later round's values.
    QObject::disconnect(cancelAt);
    // The exchange may pass the step where "Peruuta" was clicked, but it never goes past 60.
    EXPECT_GE(m_progress.constLast().first, at);
    EXPECT_LE(m_progress.constLast().first, 60);
    EXPECT_TRUE(server.Messages().isEmpty());
  }
}

/// Once the message data flows, "Peruuta", Escape and a second "Lähetä" do
/// nothing: the message is sent and the dialog closes as sent.
TEST_F(FormSendEmail, CancelAfterDataHasNoEffect) {
  // The server's data delay of 1.5 s keeps the exchange in its data phase long enough for the 10
  // ms timer below to fire during it.
  TSmtpTestServer server({QStringLiteral("--data-delay"), QStringLiteral("1.5")});
  TKuvoLocalSettings local(m_home.SettingsFile());
  TMailTestHome::StoreAccount(local, server.Port(), ssNone);
  int lateTries = 0;
  QTimer tryCancel;
  tryCancel.setInterval(10);
  QObject::connect(&tryCancel, &QTimer::timeout, &m_form, [&] {
    // Acts only in the window where sending can no longer be cancelled but has not reached 100.
    // There it tries "Peruuta", Escape and a direct second send, and each must leave the dialog
    // open with its button enabled.
    if (m_form.Sending() && !m_form.Cancellable() &&
        Child<QProgressBar>(m_form, "ProgressBar").value() < 100) {
      ++lateTries;
      Child<QPushButton>(m_form, "ButtonCancel").click();
      PressEscape(m_form);
      m_form.ButtonSendEmailClick();
      EXPECT_TRUE(m_form.isVisible());
      EXPECT_TRUE(Child<QPushButton>(m_form, "ButtonCancel").isEnabled());
    }
  });
  OnDialog(m_form, [&] {
    tryCancel.start();
    Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
  });
  EXPECT_TRUE(SendEmailInDialog(local, QStringLiteral("m@x.fi"), QStringLiteral("Lasku 1"),
                                QStringLiteral("Hei"), QString(), m_form));
  tryCancel.stop();
  // A nonzero count shows the window was really hit; otherwise the checks inside the timer would
  // never have run.
  EXPECT_GT(lateTries, 0);
  EXPECT_FALSE(m_form.Cancelled());
  EXPECT_TRUE(m_ui.messages.isEmpty());
  EXPECT_EQ(server.Messages().size(), 1);
}

/// A refused login and an attachment that cannot be read are shown as
/// errors; the dialog stays open and ready for another attempt.
TEST_F(FormSendEmail, FailuresKeepTheDialogOpen) {
  TSmtpTestServer server(AuthServer());
  TKuvoLocalSettings local(m_home.SettingsFile());
  // The stored password is wrong, so every login attempt in this test is refused.
  TMailTestHome::StoreAccount(local, server.Port(), ssStartTls, kUser, QStringLiteral("väärä"));
  const struct {
    const char* name;
    QString attachment;
    const char* errorStarts;
  } cases[] = {
      {"login refused", QString(), "Virhe: Kirjautuminen SMTP-palvelimelle epäonnistui ("},
      {"unreadable attachment", QStringLiteral("/nonexistent/Lasku_7.pdf"), "Virhe: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_ui.errors.clear();
    OnDialog(m_form, [&] {
      Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
      ASSERT_EQ(m_ui.errors.size(), 1);
      // rfind with position 0 matches only at the start, so it tests that the error begins with
      // errorStarts.
      EXPECT_EQ(S(m_ui.errors.constFirst()).rfind(c.errorStarts, 0), 0u)
          << S(m_ui.errors.constFirst());
      // The wrong password must not leak into the error shown to the user.
      EXPECT_FALSE(m_ui.errors.constFirst().contains(QStringLiteral("väärä")));
      EXPECT_TRUE(m_form.isVisible());
      ExpectIdle(m_form);
      Child<QPushButton>(m_form, "ButtonCancel").click();
    });
    EXPECT_FALSE(SendEmailInDialog(local, QStringLiteral("m@x.fi"), QStringLiteral("Lasku 7"),
                                   QStringLiteral("Hei"), c.attachment, m_form));
  }
  // Neither case delivered anything across both attempts.
  EXPECT_TRUE(server.Messages().isEmpty());
}

/// The settings page's test message: the stored account, no recipient yet,
/// the subject "Testi" and the test text; the user types the recipient and
/// the message goes out.
TEST_F(FormSendEmail, TestMessage) {
  TSmtpTestServer server(AuthServer());
  TKuvoLocalSettings local(m_home.SettingsFile());
  TMailTestHome::StoreAccount(local, server.Port(), ssStartTls, kUser, kPassword);
  OnDialog(m_form, [&] {
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditSender").text()), "Terapia Äijälä <t@terapia.fi>");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditRecipient").text()), "");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditSubject").text()), "Testi");
    EXPECT_EQ(S(Child<TKuvoMemo>(m_form, "MemoMessage").toPlainText()),
              "Tämä on Kuvo:stä lähetetty sähköpostin testausviesti.");
    EXPECT_EQ(S(Child<TKuvoEdit>(m_form, "EditAttachment").text()), "");
    Child<TKuvoEdit>(m_form, "EditRecipient").setText(QStringLiteral("testi@terapia.fi"));
    Child<TKuvoButton>(m_form, "ButtonSendEmail").click();
  });
  // SendTestEmail prefills the dialog itself, so the only thing the action types is the recipient.
  EXPECT_TRUE(SendTestEmail(local, m_form));
  ASSERT_EQ(server.Messages().size(), 1);
  const QJsonObject received = server.Messages().constFirst();
  EXPECT_EQ(Envelope(received), "testi@terapia.fi");
  EXPECT_EQ(S(Headers(received).value("Subject").toString()), "Testi");
  EXPECT_EQ(S(received.value("login").toString()), "kuvo");
}

}  // namespace
