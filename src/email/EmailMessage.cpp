/*
 * Turns a TEmailMessage's field texts into the bytes of a MIME message and its SMTP envelope.
 * Address fields are split at ";" by SplitAddressList and reduced to bare addresses by AddressPart
 * for the envelope. For the From, To and Cc headers they are rewritten entry by entry, with the
 * display name quoted or encoded and the address in angle brackets. BuildEmailHeader and
 * BuildEmailBody must get the same boundary, normally from NewMimeBoundary: the header names it,
 * and the body opens each part and closes the message with it. The text part is wrapped as
 * format=flowed and then encoded as quoted-printable; the attachment goes as Base64.
 */
#include "email/EmailMessage.h"

#include "email/SmtpSettings.h"
#include "foundation/Clock.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {

// The width WrapFlowed wraps words at before a line gets its soft-break blank.
constexpr int kFlowedWidth = 66;
// The RFC 5322 line limit without CRLF; WrapFlowed cuts any longer line into pieces of this size.
constexpr int kMaxLineLength = 998;
// Longest line of quoted-printable output, of Base64 attachment lines and of folded address and
// subject headers.
constexpr int kEncodedLineLength = 76;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// True for an empty text too; each half of a surrogate pair is above 0x7F, so any character
// outside the Basic Multilingual Plane counts as non-ASCII.
bool IsAscii(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0x7F) {
      return false;
    }
  }
  return true;
}

// Line breaks and other control characters of a header value become blanks,
// so that no value can add a header line or an SMTP command.
QString WithoutControls(const QString& text) {
  QString clean = text;
  for (QChar& c : clean) {
    // DEL counts as a control as well, and tabs become blanks too.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      c = QLatin1Char(' ');
    }
  }
  return clean;
}

// Writes one byte as "=" and two upper-case hex digits, as quoted-printable and the Q encoding
// both need; 0xE4 becomes "=E4".
void AppendHex(QByteArray& out, unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  out += '=';
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

// One character's UTF-8 bytes in "Q" encoding, safe in a subject and in a
// display name (RFC 2047, section 5).
QByteArray QEncodeBytes(const QByteArray& bytes) {
  QByteArray out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    // Q encoding writes a blank as an underscore, so a literal underscore falls to the hex branch
    // below as "=5F".
    if (byte == ' ') {
      out += '_';
    } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
               (byte >= '0' && byte <= '9') || byte == '!' || byte == '*' || byte == '+' ||
               byte == '-' || byte == '/') {
      out += ch;
    } else {
      // Every other byte becomes =XX, including "=", "?", "_" and each byte of a multi-byte UTF-8
      // sequence; U+00E4 becomes "=C3=A4".
      AppendHex(out, byte);
    }
  }
  return out;
}

// The encoded-words of a text; a character is never split between two words.
QList<QByteArray> EncodedWords(const QString& text, int firstPayload, int nextPayload) {
  const QByteArray prefix = QByteArrayLiteral("=?UTF-8?Q?");
  const QByteArray suffix = QByteArrayLiteral("?=");
  QList<QByteArray> words;
  QByteArray payload;
  int limit = firstPayload;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype length = 1;
    // A surrogate pair is kept together, so its four-byte UTF-8 character is encoded as one chunk.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      length = 2;
    }
    const QByteArray chunk = QEncodeBytes(text.mid(i, length).toUtf8());
    i += length - 1;
    // A word is closed only when it already has content, so one chunk longer than the limit (up to
    // 12 bytes, four bytes as =XX each) still gets a word of its own.
    if (!payload.isEmpty() && payload.size() + chunk.size() > limit) {
      words.append(prefix + payload + suffix);
      payload.clear();
      limit = nextPayload;
    }
    payload += chunk;
  }
  // An empty text still yields one word with an empty payload, so callers always get at least one
  // element; MimeParameter relies on this with constFirst.
  if (!payload.isEmpty() || words.isEmpty()) {
    words.append(prefix + payload + suffix);
  }
  return words;
}

// The characters of an RFC 5322 atom ("atext"); a display name made of
// these and blanks can stand in a header as it is.
bool IsAtomText(QChar c) {
  // Non-ASCII is rejected first because isLetterOrNumber would also accept letters outside ASCII.
  if (c.unicode() > 0x7F) {
    return false;
  }
  return c.isLetterOrNumber() || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

// The display name as the user wrote it: a name written as a quoted string
// loses its quotes and backslash escapes.
QString UnquotedName(const QString& name) {
  // Anything not wrapped in a pair of double quotes comes back untouched, a lone quote character
  // included.
  if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"'))) {
    return name;
  }
  QString plain;
  for (qsizetype i = 1; i < name.size() - 1; ++i) {
    // A backslash escapes the next character only when that character is not the closing quote; "A
    // \"B\"" in quotes comes back as A "B".
    if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size() - 1) {
      ++i;
    }
    plain += name.at(i);
  }
  return plain;
}

// A display name for a header: as it is when it is made of atoms; encoded
// words (RFC 2047) when it has letters outside ASCII; otherwise a quoted
// string (RFC 5322), so that a comma, colon, semicolon, full stop, "@",
// parentheses, quotes or backslashes in a name cannot make a mail program
// read it as a group, a second recipient or a comment.
QByteArray DisplayName(const QString& name) {
  // Non-ASCII names become 63-byte payload words joined by blanks; they are not folded here,
  // because AddressHeader folds only between entries.
  if (!IsAscii(name)) {
    return EncodedWords(name, 63, 63).join(' ');
  }
  bool atoms = true;
  for (const QChar c : name) {
    // Blanks may stand between atoms; a single other character, such as a comma, sends the whole
    // name to the quoted-string branch.
    atoms = atoms && (c == QLatin1Char(' ') || IsAtomText(c));
  }
  if (atoms) {
    return name.toLatin1();
  }
  QByteArray quoted = name.toLatin1();
  // Backslashes are doubled before quotes are escaped, so the backslashes added for the quotes are
  // not doubled again.
  quoted.replace("\\", "\\\\").replace("\"", "\\\"");
  return '"' + quoted + '"';
}

// An address entry for a header: "display name <address>" with the name
// written as DisplayName does, or a bare address as it is.
QByteArray HeaderAddress(const QString& entry) {
  // The last "<" is taken, as in AddressPart, so a "<" inside the name does not start the address.
  const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
  if (open < 0) {
    return entry.toUtf8();
  }
  const QByteArray address = '<' + AddressPart(entry).toUtf8() + '>';
  // simplified collapses runs of blanks, so "  Ann   Lee  <a@b>" gives the display name "Ann Lee".
  const QString name = UnquotedName(entry.left(open).trimmed()).simplified();
  if (name.isEmpty()) {
    return address;
  }
  return DisplayName(name) + ' ' + address;
}

// "Name: entry, entry" folded between entries.
QByteArray AddressHeader(const char* name, const QStringList& entries) {
  // lineLength counts the characters on the current physical line; a fold adds CRLF and one
  // leading blank, which is why it restarts at 1.
  QByteArray header = QByteArray(name) + ": ";
  qsizetype lineLength = header.size();
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QByteArray address = HeaderAddress(entries.at(i));
    if (i > 0) {
      // The 2 covers the joining ", ": after "To: " (4) and a 60-character entry, a 15-character
      // entry gives 64 + 2 + 15 = 81 > 76, so it goes on a continuation line. A single entry is
      // never split.
      if (lineLength + 2 + address.size() > kEncodedLineLength) {
        header += "," + kCrLf + ' ';
        lineLength = 1;
      } else {
        header += ", ";
        lineLength += 2;
      }
    }
    header += address;
    lineLength += address.size();
  }
  return header + kCrLf;
}

// Uses the program's clock; QLocale::c() keeps day and month names in English under any locale.
// The zone is written as ±hhmm from the offset in minutes: -5400 seconds is -90 minutes, magnitude
// 90, giving " -0130".
QByteArray DateHeaderValue() {
  const QDateTime local = KuvoClock::Now().ToQDateTime();
  const int offset = local.offsetFromUtc() / 60;
  const int magnitude = offset < 0 ? -offset : offset;
  return QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy hh:mm:ss")).toLatin1() +
         (offset < 0 ? " -" : " +") +
         QString::asprintf("%02d%02d", magnitude / 60, magnitude % 60).toLatin1();
}

// The right side is the sender's domain only when it is made of letters, digits, dots and hyphens;
// otherwise it is "localhost". The random UUID on the left makes each call's ID new.
QByteArray MessageId(const QString& sender) {
  static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+$"));
  const QString address = AddressPart(sender);
  // Without "@", lastIndexOf gives -1 and mid starts at 0; the check below sends that case to
  // "localhost".
  QString domain = address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
  if (!address.contains(QLatin1Char('@')) || !hostName.match(domain).hasMatch()) {
    domain = QStringLiteral("localhost");
  }
  return '<' + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
         domain.toLatin1() + '>';
}

// A MIME parameter: quoted ASCII, or RFC 2231 for a name outside ASCII
// (with an encoded-word in the plain parameter for older readers).
QByteArray MimeParameter(const char* name, const QString& value) {
  // Only an all-ASCII value without control characters takes the quoted form; a control character
  // alone sends an ASCII name down the encoded branches.
  if (IsAscii(value) && WithoutControls(value) == value) {
    QByteArray quoted = value.toLatin1();
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return QByteArray(name) + "=\"" + quoted + '"';
  }
  if (qstrcmp(name, "name") == 0) {
    // The plain "name" parameter gets one encoded-word whose limits of 1000 keep it from
    // splitting; only the first element is used.
    return QByteArray(name) + "=\"" + EncodedWords(value, 1000, 1000).constFirst() + '"';
  }
  // Any other parameter, here "filename", uses the RFC 2231 form: UTF-8, empty language,
  // percent-encoded bytes; "ä.pdf" becomes filename*=UTF-8''%C3%A4.pdf.
  return QByteArray(name) + "*=UTF-8''" + QUrl::toPercentEncoding(value);
}

}  // namespace

// With only one of the two set, that one is returned alone; with neither, the empty address.
QString SenderField(const QString& name, const QString& address) {
  if (!name.isEmpty() && !address.isEmpty()) {
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
  }
  return name.isEmpty() ? address : name;
}

TEmailMessage PrepareEmailMessage(const TSmtpSettings& settings, const QString& recipients,
                                  const QString& subject, const QString& text,
                                  const QString& attachmentPath) {
  // Copies stay empty; the blind copy comes from the settings, not from the caller.
  TEmailMessage message;
  message.sender = SenderField(settings.senderName, settings.senderAddress);
  message.recipients = recipients;
  message.blindCopies = settings.bccAddress;
  message.subject = subject;
  message.text = text;
  message.attachmentPath = attachmentPath;
  return message;
}

TEmailMessage TestEmailMessage(const TSmtpSettings& settings) {
  return PrepareEmailMessage(settings, QString(), Msg("rsemailtest"), Msg("rsemailtestmessagebody"),
                             QString());
}

QStringList SplitAddressList(const QString& field) {
  QStringList entries;
  QString current;
  bool quoted = false;
  auto finish = [&] {
    const QString entry = current.trimmed();
    if (!entry.isEmpty()) {
      entries.append(entry);
    }
    current.clear();
  };
  bool escaped = false;
  for (const QChar c : WithoutControls(field)) {
    // The escaped character is kept as it is, even a quote, so it cannot end the quoted part.
    if (escaped) {
      escaped = false;
    } else if (c == QLatin1Char('\\') && quoted) {
      escaped = true;
    } else if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (c == QLatin1Char(';') && !quoted) {
      // The ";" itself is dropped; "a@x; ;b@y" gives two entries, because finish discards the
      // blank middle one.
      finish();
      continue;
    }
    current += c;
  }
  // The text after the last ";" is the final entry, and it is dropped too if blank.
  finish();
  return entries;
}

QString AddressPart(const QString& entry) {
  const QString text = WithoutControls(entry).trimmed();
  const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
  if (open < 0) {
    return text;
  }
  const qsizetype close = text.indexOf(QLatin1Char('>'), open);
  // The search for ">" starts at the "<". Without a closing ">", the address runs to the end: "Ann
  // <ann@x" gives "ann@x".
  return text.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

QStringList EnvelopeRecipients(const TEmailMessage& message) {
  // Joining with ";" keeps the fields' entries apart even when a field does not end in one; empty
  // fields add nothing since blank entries are dropped. Blind copies reach only this list, never a
  // header.
  const QString all = message.recipients + QStringLiteral("; ") + message.copies +
                      QLatin1Char(';') + message.blindCopies;
  QStringList addresses;
  for (const QString& entry : SplitAddressList(all)) {
    const QString address = AddressPart(entry);
    if (!address.isEmpty()) {
      addresses.append(address);
    }
  }
  return addresses;
}

QStringList WrapFlowed(const QString& text) {
  static const QRegularExpression paragraphBreak(QStringLiteral("\\r\\n|\\r|\\n"));
  QStringList wrapped;
  for (const QString& paragraph : text.split(paragraphBreak)) {
    QString line;
    bool lineHasWords = false;
    // Skipping empty parts is what merges runs of blanks and drops a paragraph's leading and
    // trailing blanks.
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (line.size() + word.size() > kFlowedWidth) {
        // The closing blank marks a soft break, which format=flowed readers join back into the
        // paragraph.
        wrapped.append(line + QLatin1Char(' '));
        line = word;
      } else {
        if (lineHasWords) {
          line += QLatin1Char(' ');
        }
        line += word;
      }
      lineHasWords = true;
    }
    // The paragraph's last line goes in without a trailing blank, a hard break; an empty paragraph
    // gives one empty line, so blank lines in the text are kept.
    wrapped.append(line);
  }
  QStringList lines;
  for (const QString& line : wrapped) {
    if (line.size() <= kMaxLineLength) {
      lines.append(line);
      continue;
    }
    // Only a line holding a single word can exceed 998 characters here; it is cut into pieces of
    // 998 characters.
    for (qsizetype at = 0; at < line.size(); at += kMaxLineLength) {
      lines.append(line.mid(at, kMaxLineLength));
    }
  }
  return lines;
}

QByteArray EncodeFlowedQuotedPrintable(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    QByteArray bytes = line.toUtf8();
    // A leading blank or ">" would be read by flowed readers as stuffing or a quote marker, and
    // "From " at a line start is often altered by mail stores, so one blank is put in front.
    if (bytes.startsWith(' ') || bytes.startsWith('>') || bytes.startsWith("From ")) {
      bytes.prepend(' ');
    }
    qsizetype encodedLength = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes.at(i));
      // A blank or tab at the end of a line is hex-encoded ("=20"), so the soft-break blank
      // survives transports that strip trailing whitespace.
      const bool last = i == bytes.size() - 1;
      QByteArray token;
      if ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last)) {
        token = QByteArray(1, static_cast<char>(byte));
      } else {
        AppendHex(token, byte);
      }
      // Room is kept for the "=" of a soft line break.
      if (encodedLength + token.size() > kEncodedLineLength - 1) {
        // A token is never split across the break, so an =XX triple stays whole; with at most 75
        // characters before it, each line with its "=" fits in 76.
        out += '=' + kCrLf;
        encodedLength = 0;
      }
      out += token;
      encodedLength += token.size();
    }
    // Each flowed line ends in a real CRLF, a hard line break of the encoding.
    out += kCrLf;
  }
  return out;
}

QByteArray EncodeHeaderWords(const QString& text, int headerNameLength) {
  const int overhead = 12;  // "=?UTF-8?Q?" and "?="
  // The default 9 is the length of "Subject: ": the first word gets 76 - 9 - 12 = 55 payload
  // bytes, each folded word 76 - 1 - 12 = 63, the 1 being the continuation blank. A long name
  // still leaves 8 bytes.
  const int first = std::max(kEncodedLineLength - headerNameLength - overhead, 8);
  return EncodedWords(text, first, kEncodedLineLength - 1 - overhead).join(kCrLf + ' ');
}

// Only From, To and Cc carry addresses; blind copies are left out so other recipients do not see
// them. To is always written, even as an empty "To: " line; Cc only when it has entries.
QByteArray BuildEmailHeader(const TEmailMessage& message, const QByteArray& boundary) {
  QByteArray header;
  // The sender is one entry and is not split at ";".
  header += AddressHeader("From", {WithoutControls(message.sender).trimmed()});
  header += AddressHeader("To", SplitAddressList(message.recipients));
  const QStringList copies = SplitAddressList(message.copies);
  if (!copies.isEmpty()) {
    header += AddressHeader("Cc", copies);
  }
  header += "Subject: " + EncodeHeaderWords(message.subject) + kCrLf;
  header += "Date: " + DateHeaderValue() + kCrLf;
  header += "Message-ID: " + MessageId(message.sender) + kCrLf;
  header += "X-Mailer: Kuvo" + kCrLf;
  header += "MIME-Version: 1.0" + kCrLf;
  // The same boundary must be passed to BuildEmailBody.
  header += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf;
  header += kCrLf;
  return header;
}

QByteArray BuildEmailBody(const TEmailMessage& message, const QByteArray& boundary) {
  const QByteArray delimiter = "--" + boundary + kCrLf;
  QByteArray body = "This is a multi-part message in MIME format." + kCrLf + kCrLf;
  body += delimiter;
  body += "Content-Type: text/plain; charset=UTF-8; format=flowed" + kCrLf;
  body += "Content-Transfer-Encoding: quoted-printable" + kCrLf + kCrLf;
  body += EncodeFlowedQuotedPrintable(WrapFlowed(message.text));

  if (!message.attachmentPath.isEmpty()) {
    // The MIME type comes from the file name's extension only; an unknown extension gives the
    // database's default type.
    const QByteArray data = FileToBase64(message.attachmentPath).toLatin1();
    const QString fileName = QFileInfo(message.attachmentPath).fileName();
    const QString type = QMimeDatabase()
                             .mimeTypeForFile(message.attachmentPath, QMimeDatabase::MatchExtension)
                             .name();
    body += delimiter;
    body += "Content-Type: " + type.toLatin1() + "; " + MimeParameter("name", fileName) + kCrLf;
    body += "Content-Transfer-Encoding: base64" + kCrLf;
    body += "Content-Disposition: attachment; " + MimeParameter("filename", fileName) + kCrLf;
    body += kCrLf;
    // Base64 text is cut into 76-character lines, each ending in CRLF.
    for (qsizetype at = 0; at < data.size(); at += kEncodedLineLength) {
      body += data.mid(at, kEncodedLineLength) + kCrLf;
    }
  }
  body += "--" + boundary + "--" + kCrLf;
  return body;
}

// The "=_" prefix cannot occur in the parts: in quoted-printable "=" is always followed by a hex
// digit or a line break, and "_" is not in the Base64 alphabet. Hex is written without leading
// zeros, so the length varies.
QByteArray NewMimeBoundary() {
  QRandomGenerator* random = QRandomGenerator::global();
  return "=_Kuvo_" + QByteArray::number(random->generate64(), 16) +
         QByteArray::number(random->generate(), 16);
}
