#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TSmtpSettings;

// One message as the sending dialog holds it: the texts of its fields.
// Address fields hold entries separated by ";" ("Name <address>" or a bare
// address; a part in double quotes is never split).
struct TEmailMessage {
  QString sender;
  QString recipients;
  QString copies;
  QString blindCopies;
  QString subject;
  QString text;
  QString attachmentPath;  // empty: no attachment
};

// The sender field: "name <address>" when both are set, else whichever is.
QString SenderField(const QString& name, const QString& address);

// A message ready for the sending dialog: the sender and the blind copy
// from the settings, the rest as given.
TEmailMessage PrepareEmailMessage(const TSmtpSettings& settings, const QString& recipients,
                                  const QString& subject, const QString& text,
                                  const QString& attachmentPath);

// The test message of the settings page: no recipient, the subject "Testi"
// and the test body, no attachment.
TEmailMessage TestEmailMessage(const TSmtpSettings& settings);

// The entries of an address field: split at ";" outside double quotes (a
// backslash inside quotes escapes the next character), each trimmed, empty
// ones dropped. Control characters (line breaks) count as
// blanks here and in AddressPart.
QStringList SplitAddressList(const QString& field);

// The address of an entry: the text inside its angle brackets when it has
// them, else the trimmed entry.
QString AddressPart(const QString& entry);

// The envelope recipients: recipients, copies and blind copies joined and
// split like an address field, each reduced to its address, empty ones
// dropped.
QStringList EnvelopeRecipients(const TEmailMessage& message);

// The message text cut into format=flowed lines: paragraphs at CR, LF or
// CRLF; words at blanks (runs of blanks count as one); a line is closed with
// a trailing blank (a soft break) when the next word would take it past 66
// characters, also when it is still empty; the last line of a paragraph has
// no trailing blank. Lines longer than 998 characters are cut into pieces.
QStringList WrapFlowed(const QString& text);

// The flowed lines in quoted-printable (CRLF line ends): lines that begin
// with a blank, ">" or "From " are space-stuffed first, a trailing blank is
// written as "=20", encoded lines stay within 76 characters.
QByteArray EncodeFlowedQuotedPrintable(const QStringList& lines);

// The text as RFC 2047 "Q" encoded-words in UTF-8, separated by CRLF and a
// blank (a folded header) so that no line grows past 76 characters after a
// header name of headerNameLength characters.
QByteArray EncodeHeaderWords(const QString& text, int headerNameLength = 9);

// The message header (ending in the empty line) and the encoded body of a
// multipart/mixed message: a text/plain UTF-8 quoted-printable format=flowed
// part with the text, and the attachment in Base64 when there is one.
// Reading the attachment raises EKuvoError when it fails.
QByteArray BuildEmailHeader(const TEmailMessage& message, const QByteArray& boundary);
QByteArray BuildEmailBody(const TEmailMessage& message, const QByteArray& boundary);

// A fresh multipart boundary (it cannot occur in quoted-printable or Base64
// text).
QByteArray NewMimeBoundary();
