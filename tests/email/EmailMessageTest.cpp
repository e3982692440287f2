/*
 * Checks the email and placeholder helpers as separate pure functions: placeholder expansion and
 * the invoice PDF name, flowed wrapping and its quoted-printable encoding, encoded-word subjects,
 * address splitting, the header builder, body errors and the reading of enhanced status codes. The
 * local decoders below undo the encodings, so most checks compare a round trip with the original
 * text instead of fixed encoded bytes. A map of test values stands in for the program's variable
 * source through the same lookup type the expander takes.
 */
#include "email/EmailMessage.h"
#include "email/Placeholders.h"
#include "email/SmtpSender.h"
#include "foundation/KuvoError.h"
#include "foundation/PrivateFolder.h"

#include "tests/support/TestSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so a failed expectation prints readable text.
std::string S(const QString& text) {
  return text.toStdString();
}

// Unknown names give nullopt while a name present with an empty value gives an empty string, so
// "Empty" below expands to nothing instead of staying bracketed.
TVariableLookup Variables(const QMap<QString, QString>& values) {
  return [values](const QString& name) -> std::optional<QString> {
    if (!values.contains(name)) {
      return std::nullopt;
    }
    return values.value(name);
  };
}

// The bytes of quoted-printable text (soft breaks joined, escapes decoded).
QByteArray DecodeQuotedPrintable(QByteArray text) {
  // Soft breaks go first, so a line split in the middle of a word decodes as one run.
  text.replace("=\r\n", "");
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An "=" needs two following characters; one in the last two places is copied as it is. For
    // example, "=C3=A4" gives the two bytes C3 A4, and i += 2 skips the hex digits.
    if (text.at(i) == '=' && i + 2 < text.size()) {
      out += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
      i += 2;
    } else {
      out += text.at(i);
    }
  }
  return out;
}

// The text of "=?UTF-8?Q?...?=" words separated by folding white space.
QString DecodeHeaderWords(const QByteArray& header) {
  // Captures only the payload between "=?UTF-8?Q?" and "?=". The folding white space between words
  // falls outside every match and is dropped.
  static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?Q\\?([^?]*)\\?="));
  QByteArray bytes;
  auto matches = word.globalMatch(QString::fromLatin1(header));
  while (matches.hasNext()) {
    QByteArray payload = matches.next().captured(1).toLatin1();
    // Q encoding writes a space as "_", and this replacement runs before unescaping, so "=5F"
    // still decodes to a real underscore.
    payload.replace('_', ' ');
    const QByteArray decoded = DecodeQuotedPrintable(payload);
    // A word on its own must be whole UTF-8: no character is split.
    EXPECT_EQ(QString::fromUtf8(decoded).toUtf8(), decoded);
    bytes += decoded;
  }
  return QString::fromUtf8(bytes);
}

// The address mixes CRLF, a blank line and a bare LF to test line numbering; "Quoting" holds a
// placeholder to show values are not expanded again.
const QMap<QString, QString> kInvoiceVariables = {
    {QStringLiteral("InvoiceNumber"), QStringLiteral("42")},
    {QStringLiteral("CompanyAddress"), QStringLiteral("Terapiatalo\r\n\r\nKatu 1\nHelsinki")},
    {QStringLiteral("Quoting"), QStringLiteral("[InvoiceNumber]")},
    {QStringLiteral("Empty"), QString()},
};

/// The bracketed names, their trailing line digit and unknown names.
TEST(Placeholders, Expansion) {
  // A trailing digit picks the nth non-empty line: "[CompanyAddress3]" is "Helsinki" because the
  // blank line is skipped, and a line past the end gives "". An unknown name loses its digit
  // ("[Unknown3]" becomes "[Unknown]"), but a 0 is not a line number and the text stays whole.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Lasku [InvoiceNumber]", "Lasku 42"},
      {"[CompanyAddress2]", "Katu 1"},  // empty lines do not count
      {"[CompanyAddress1], [CompanyAddress3]", "Terapiatalo, Helsinki"},
      {"[CompanyAddress4]", ""},
      {"[CompanyAddress]", "Terapiatalo\r\n\r\nKatu 1\nHelsinki"},
      {"[Unknown]", "[Unknown]"},
      {"[Unknown3]", "[Unknown]"},
      {"[Unknown0]", "[Unknown0]"},
      {"[Quoting]", "[InvoiceNumber]"},  // values are not expanded again
      {"[Empty]!", "!"},
      {"[[InvoiceNumber]]", "[[InvoiceNumber]]"},
      {"[] [InvoiceNumber", "[] [InvoiceNumber"},
      {"a [InvoiceNumber] b [InvoiceNumber]", "a 42 b 42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(ExpandPlaceholders(QString::fromUtf8(c.text), Variables(kInvoiceVariables))),
              c.expected)
        << c.text;
  }
}

/// The PDF name: first "$invoiceno" and first "$refno" only, the reference's
/// first blank removed, then placeholders; the path stays in the private
/// folder whatever a value holds.
TEST(Placeholders, InvoicePdfName) {
  const TVariableLookup vars = Variables(kInvoiceVariables);
  // The reference "101 23456" loses its first blank, giving "10123456".
  EXPECT_EQ(S(InvoicePdfFileName(QStringLiteral("Lasku_$invoiceno_$refno"), 12345,
                                 QStringLiteral("101 23456"), vars)),
            "Lasku_12345_10123456");
  EXPECT_EQ(S(InvoicePdfFileName(QStringLiteral("$invoiceno-$invoiceno"), 7, QString(), vars)),
            "7-$invoiceno");
  // Only the first blank goes ("1 2 3" becomes "12 3") and only the first "$refno" is replaced.
  EXPECT_EQ(
      S(InvoicePdfFileName(QStringLiteral("$refno_$refno"), 7, QStringLiteral("1 2 3"), vars)),
      "12 3_$refno");
  // Placeholders are expanded after the dollar words, with line selection as in the expander.
  EXPECT_EQ(S(InvoicePdfFileName(QStringLiteral("Lasku [InvoiceNumber] [CompanyAddress3]"), 1,
                                 QString(), vars)),
            "Lasku 42 Helsinki");

  EXPECT_EQ(S(InvoicePdfPath(QStringLiteral("Lasku_1"))), S(PrivateTempFolder() + "Lasku_1.pdf"));
  // Slashes and backslashes become underscores, so the name cannot leave the private folder; the
  // dots and spaces stay.
  EXPECT_EQ(S(InvoicePdfPath(QStringLiteral("../Oy A/B\\C"))),
            S(PrivateTempFolder() + ".._Oy A_B_C.pdf"));
}

/// The wrapping rule of the flowed text, with its own examples.
TEST(EmailMessage, WrapFlowed) {
  const QString tenLetters = QStringLiteral("abcdefghij");
  const QString tenWords = QStringList(10, tenLetters).join(QLatin1Char(' '));
  const QString seventy(70, QLatin1Char('x'));
  // Ten 10-letter words make 109 characters: six words with their blanks fill 66, the line keeps a
  // trailing blank as a soft break, and the other four follow. A word longer than the line comes
  // after a line holding one blank; 2000 letters are cut 998 + 998 + 4. Runs of blanks collapse,
  // CR, LF and CRLF each end a line, and empty text gives one empty line.
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {tenWords,
       {QStringList(6, tenLetters).join(QLatin1Char(' ')) + QLatin1Char(' '),
        QStringList(4, tenLetters).join(QLatin1Char(' '))}},
      {seventy, {QStringLiteral(" "), seventy}},
      {QStringLiteral("  Hei   maailma  "), {QStringLiteral("Hei maailma")}},
      {QStringLiteral("a\r\nb\rc\nd\n\ne"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
        QString(), QStringLiteral("e")}},
      {QString(), {QString()}},
      // 66 characters fit exactly; the next word goes on.
      {QString(60, QLatin1Char('a')) + QStringLiteral(" bbbbb c"),
       {QString(60, QLatin1Char('a')) + QStringLiteral(" bbbbb "), QStringLiteral("c")}},
      {QString(2000, QLatin1Char('z')),
       {QStringLiteral(" "), QString(998, QLatin1Char('z')), QString(998, QLatin1Char('z')),
        QString(4, QLatin1Char('z'))}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapFlowed(c.text), c.lines) << S(c.text.left(40));
  }
}

/// Quoted-printable of flowed lines: trailing blanks, "=", letters outside
/// ASCII, space-stuffing and the 76-character limit.
TEST(EmailMessage, FlowedQuotedPrintable) {
  const QByteArray encoded = EncodeFlowedQuotedPrintable(
      {QStringLiteral("Hyvää päivää "), QStringLiteral("1+1=2"), QStringLiteral("> lainaus"),
       QStringLiteral("From here"), QStringLiteral(" "), QString(),
       QStringLiteral("ä").repeated(50)});
  const QList<QByteArray> lines = encoded.split('\n');
  for (const QByteArray& line : lines) {
    // 76 characters plus the CR left after splitting on LF.
    EXPECT_LE(line.size(), 77) << line.constData();  // 76 and the CR
  }
  // The trailing blank of a flowed line is written as "=20" so it survives transport; "=" becomes
  // "=3D" and each "ä" is two escaped bytes.
  EXPECT_TRUE(encoded.startsWith("Hyv=C3=A4=C3=A4 p=C3=A4iv=C3=A4=C3=A4=20\r\n1+1=3D2\r\n"))
      << encoded.constData();
  // Lines starting with ">" or "From ", or holding just a blank, get a leading blank; the lone
  // blank becomes " =20" and the empty line stays empty.
  EXPECT_TRUE(encoded.contains("\r\n > lainaus\r\n From here\r\n =20\r\n\r\n"))
      << encoded.constData();
  // Fifty "ä" are 300 encoded characters, so the last line needs soft breaks; decoding gives the
  // stuffed text back with CRLF after each line.
  EXPECT_EQ(DecodeQuotedPrintable(encoded),
            QStringLiteral("Hyvää päivää \r\n1+1=2\r\n > lainaus\r\n From here\r\n  \r\n\r\n%1\r\n")
                .arg(QStringLiteral("ä").repeated(50))
                .toUtf8());
}

/// The subject as folded "Q" encoded-words that decode back to the text.
TEST(EmailMessage, SubjectEncoding) {
  // The second subject holds "_", "=", "?" and the euro sign, which all need escaping; the third
  // is long enough to fold and ends in a four-byte character that must not be split.
  const QString subjects[] = {
      QStringLiteral("Lasku 42"),
      QStringLiteral("Muistutus: erääntynyt lasku_1 = 99,50 € ?"),
      QStringLiteral("Ääkköset ").repeated(20) + QStringLiteral("😀 loppu"),
  };
  for (const QString& subject : subjects) {
    const QByteArray header = "Subject: " + EncodeHeaderWords(subject);
    // Each folded line is checked without its CR against the 76-character limit.
    for (QByteArray line : header.split('\n')) {
      line.replace("\r", "");
      EXPECT_LE(line.size(), 76) << line.constData();
    }
    EXPECT_EQ(S(DecodeHeaderWords(header)), S(subject)) << header.constData();
  }
}

/// Address fields: ";" splits outside double quotes; empty parts vanish;
/// the envelope takes every address of the three fields.
TEST(EmailMessage, Addresses) {
  EXPECT_EQ(SplitAddressList(QStringLiteral(" a@x.fi ;; b@y.fi; ")),
            (QStringList{QStringLiteral("a@x.fi"), QStringLiteral("b@y.fi")}));
  // A semicolon inside double quotes does not split the list.
  EXPECT_EQ(
      SplitAddressList(QStringLiteral("\"Virtanen; Matti\" <m@x.fi>;c@z.fi")),
      (QStringList{QStringLiteral("\"Virtanen; Matti\" <m@x.fi>"), QStringLiteral("c@z.fi")}));
  EXPECT_EQ(S(AddressPart(QStringLiteral(" Matti <m@x.fi> "))), "m@x.fi");
  // A "<" inside the quoted name is not taken as the start of the address.
  EXPECT_EQ(S(AddressPart(QStringLiteral("\"a<b\" <m@x.fi>"))), "m@x.fi");
  EXPECT_EQ(S(AddressPart(QStringLiteral(" m@x.fi "))), "m@x.fi");

  TEmailMessage message;
  message.recipients = QStringLiteral("A <a@x.fi>;;b@x.fi");
  message.copies = QStringLiteral("c@x.fi");
  // " <> " yields no address, so the envelope holds the four real ones in the order recipients,
  // copies, blind copies.
  message.blindCopies = QStringLiteral(" <> ;d@x.fi");
  EXPECT_EQ(EnvelopeRecipients(message),
            (QStringList{QStringLiteral("a@x.fi"), QStringLiteral("b@x.fi"),
                         QStringLiteral("c@x.fi"), QStringLiteral("d@x.fi")}));
}

/// The sender field and the prepared test message come from the settings.
TEST(EmailMessage, SenderAndTestMessage) {
  // Name and address form "Name <address>"; either one alone is used as it is when the other is
  // empty.
  EXPECT_EQ(S(SenderField(QStringLiteral("Terapia Oy"), QStringLiteral("t@x.fi"))),
            "Terapia Oy <t@x.fi>");
  EXPECT_EQ(S(SenderField(QString(), QStringLiteral("t@x.fi"))), "t@x.fi");
  EXPECT_EQ(S(SenderField(QStringLiteral("Terapia Oy"), QString())), "Terapia Oy");

  TSmtpSettings settings;
  settings.senderName = QStringLiteral("Terapia Oy");
  settings.senderAddress = QStringLiteral("t@x.fi");
  settings.bccAddress = QStringLiteral("arkisto@x.fi");
  const TEmailMessage test = TestEmailMessage(settings);
  EXPECT_EQ(S(test.sender), "Terapia Oy <t@x.fi>");
  EXPECT_TRUE(test.recipients.isEmpty());
  EXPECT_EQ(S(test.blindCopies), "arkisto@x.fi");
  EXPECT_EQ(S(test.subject), "Testi");
  EXPECT_EQ(S(test.text), "Tämä on Kuvo:stä lähetetty sähköpostin testausviesti.");
  EXPECT_TRUE(test.attachmentPath.isEmpty());
}

/// The header: From, To and Cc as given (names outside ASCII encoded), no
/// Bcc, the encoded subject, the date from the program's clock.
TEST(EmailMessage, Header) {
  // The Date line comes from this fixed clock; only the offset is matched loosely, as it depends
  // on the local zone.
  TClockGuard clock(TDateTime::FromDateTime(2024, 3, 5, 14, 7, 9));
  TEmailMessage message;
  message.sender = QStringLiteral("Terapia Äijälä <t@terapia.fi>");
  message.recipients = QStringLiteral("\"Virtanen, Matti\" <m@x.fi>; ;b@y.fi");
  message.copies = QStringLiteral("c@z.fi");
  message.blindCopies = QStringLiteral("secret@z.fi");
  message.subject = QStringLiteral("Lasku 42");
  const QByteArray header = BuildEmailHeader(message, "=_b");

  // A line break inside a field cannot start a header of its own.
  TEmailMessage injected = message;
  injected.recipients = QStringLiteral("m@x.fi\r\nBcc: evil@y.fi");
  injected.sender = QStringLiteral("t@terapia.fi\nX-Evil: 1");
  injected.subject = QStringLiteral("Lasku\r\nX-Evil: 1");
  const QByteArray injectedHeader = BuildEmailHeader(injected, "=_b");
  EXPECT_FALSE(injectedHeader.contains("\nBcc:")) << injectedHeader.constData();
  EXPECT_FALSE(injectedHeader.contains("\nX-Evil")) << injectedHeader.constData();
  // With a line break inside, only the address in the last angle brackets is taken, so no second
  // SMTP command line reaches the envelope.
  EXPECT_EQ(S(AddressPart(QStringLiteral("<a@x.fi>\r\nRCPT TO:<b@y.fi>"))), "b@y.fi");
  EXPECT_TRUE(header.endsWith("\r\n\r\n"));
  // Recipients are joined with ", " and the blank part between semicolons is dropped.
  EXPECT_TRUE(header.contains("\r\nTo: \"Virtanen, Matti\" <m@x.fi>, b@y.fi\r\n"))
      << header.constData();
  EXPECT_TRUE(header.contains("\r\nCc: c@z.fi\r\n"));
  // Blind copies go only to the envelope, never into the header.
  EXPECT_FALSE(header.contains("secret"));
  EXPECT_FALSE(header.contains("Bcc"));
  EXPECT_TRUE(header.contains("\r\nSubject: =?UTF-8?Q?Lasku_42?=\r\n"));
  EXPECT_TRUE(header.contains("\r\nX-Mailer: Kuvo\r\n"));
  EXPECT_TRUE(header.contains("\r\nMIME-Version: 1.0\r\n"));
  EXPECT_TRUE(header.contains("Content-Type: multipart/mixed; boundary=\"=_b\"\r\n"));
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("\r\nDate: Tue, 5 Mar 2024 14:07:09 [+-]\\d{4}\r\n"))
          .match(QString::fromLatin1(header))
          .hasMatch())
      << header.constData();
  // The Message-ID takes its domain from the sender's address.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\nMessage-ID: <[0-9a-f-]+@terapia\\.fi>\r\n"))
                  .match(QString::fromLatin1(header))
                  .hasMatch());
  // The From name outside ASCII is encoded while the address after it stays plain.
  const qsizetype from = header.indexOf("From: ");
  const QByteArray fromLine = header.mid(from, header.indexOf("\r\n", from) - from);
  EXPECT_TRUE(fromLine.endsWith(" <t@terapia.fi>")) << fromLine.constData();
  EXPECT_EQ(S(DecodeHeaderWords(fromLine)), "Terapia Äijälä");
  for (const char c : header) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte in the header";
  }
}

/// An attachment that cannot be read raises an error instead of sending a
/// message without it.
TEST(EmailMessage, UnreadableAttachment) {
  TTempFolder folder;
  TEmailMessage message;
  message.text = QStringLiteral("x");
  message.attachmentPath = folder.Path(QStringLiteral("missing.pdf"));
  // A missing attachment file makes the body builder throw EKuvoError.
  EXPECT_THROW(BuildEmailBody(message, "=_b"), EKuvoError);
}

/// The meaning of the enhanced status code in a reply.
TEST(EmailMessage, EnhancedStatusText) {
  // The text after the reply code is read: for 5.1.1 the server's words are replaced by a fixed
  // meaning, an unknown detail such as 4.4.99 falls back to a general text for its class and
  // subject, and a reply with no enhanced code gives an empty string.
  EXPECT_EQ(S(EnhancedStatusText(QStringLiteral("535 5.7.8 Authentication credentials invalid"))),
            "5.7.8 Authentication credentials invalid");
  EXPECT_EQ(S(EnhancedStatusText(QStringLiteral("550 5.1.1 <x@y>: Recipient address rejected"))),
            "5.1.1 Bad destination mailbox address");
  EXPECT_EQ(S(EnhancedStatusText(QStringLiteral("451 4.4.99 odd"))),
            "4.4.99 Other or undefined network or routing status");
  EXPECT_EQ(S(EnhancedStatusText(QStringLiteral("250-mail.test\n250 HELP"))), "");
  EXPECT_EQ(S(EnhancedStatusText(QString())), "");
}

}  // namespace
