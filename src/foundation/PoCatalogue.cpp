/*
 * Reads one PO file into a vector of entries, with two hashes pointing into it. Load first scans
 * the raw bytes for entries flagged badformat, then hands the file to libgettextpo. The library's
 * error callbacks append to m_errors through a global pointer and leave a fatal read with longjmp.
 * Each entry that is not obsolete and has a non-empty msgid becomes a TEntry. In both the
 * lower-cased reference index and the msgid index, the first entry seen keeps the slot. Lookup
 * tries the reference index, then the msgid index, and yields a text only for a usable entry.
 */
#include "foundation/PoCatalogue.h"

#include <QFile>
#include <QSet>

#include <gettext-po.h>

#include <cctype>
#include <csetjmp>

namespace {

// The reading in progress: libgettextpo reports through plain function
// pointers, so its handlers reach the catalogue through these.
QStringList* g_readErrors = nullptr;
// Jump target set by ReadPoFile; it is meaningful only while po_file_read runs inside that call.
std::jmp_buf g_fatalExit;

QString ErrorText(const char* fileName, size_t line, const char* text) {
  QString result;
  if (fileName) {
    result = QString::fromLocal8Bit(fileName);
    // The library passes (size_t)-1 when it has no line; the text is then "file: message" with no
    // ":line".
    if (line != static_cast<size_t>(-1)) {
      result += QLatin1Char(':') + QString::number(line);
    }
    result += QStringLiteral(": ");
  }
  return result + QString::fromUtf8(text ? text : "");
}

void RecordError(int severity, const char* fileName, size_t line, const char* text) {
  // Warnings are dropped. Errors are kept only while Load has set g_readErrors, so reports at
  // other times have no effect.
  if (g_readErrors && severity != PO_SEVERITY_WARNING) {
    g_readErrors->append(ErrorText(fileName, line, text));
  }
}

[[noreturn]] void LeaveRead() { std::longjmp(g_fatalExit, 1); }

void OnError(int severity, po_message_t, const char* fileName, size_t line, size_t, int,
             const char* text) {
  RecordError(severity, fileName, line, text);
  // The library expects a fatal error never to return.
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    LeaveRead();
  }
}

// Reports a problem that involves two messages; only the first message's place and text are kept.
void OnError2(int severity, po_message_t, const char* fileName1, size_t line1, size_t, int,
              const char* text1, po_message_t, const char*, size_t, size_t, int, const char*) {
  RecordError(severity, fileName1, line1, text1);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    LeaveRead();
  }
}

const po_xerror_handler kHandler = {OnError, OnError2};

// Only plain data lives in this frame, so leaving the library with longjmp
// skips no destructor. The library's own allocations of an aborted read
// are lost; that happens only for a file it cannot read at all.
po_file_t ReadPoFile(const char* path) {
  // setjmp gives 0 on the direct call and 1 when LeaveRead jumps back, which turns a fatal error
  // into a null file.
  if (setjmp(g_fatalExit) != 0) {
    return nullptr;
  }
  return po_file_read(path, &kHandler);
}

// The text of a C string literal of a PO file (without its quotes).
QByteArray Unescape(const QByteArray& literal) {
  QByteArray out;
  for (qsizetype i = 0; i < literal.size(); ++i) {
    const char c = literal.at(i);
    // A lone trailing backslash is kept as it is.
    if (c != '\\' || i + 1 >= literal.size()) {
      out.append(c);
      continue;
    }
    const char e = literal.at(++i);
    switch (e) {
      case 'n': out.append('\n'); break;
      case 't': out.append('\t'); break;
      case 'r': out.append('\r'); break;
      case 'a': out.append('\a'); break;
      case 'b': out.append('\b'); break;
      case 'f': out.append('\f'); break;
      case 'v': out.append('\v'); break;
      // Takes every hex digit that follows, not just two, and the char cast keeps the low 8 bits.
      // "\x41" gives 'A'; "\x" with no digit gives 'x'.
      case 'x': {
        int value = 0;
        int digits = 0;
        while (i + 1 < literal.size() && std::isxdigit(static_cast<unsigned char>(literal.at(i + 1)))) {
          const char digit = literal.at(++i);
          value = value * 16 + (std::isdigit(static_cast<unsigned char>(digit))
                                    ? digit - '0'
                                    : std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10);
          ++digits;
        }
        out.append(digits ? static_cast<char>(value) : 'x');
        break;
      }
      default:
        // Octal escapes take up to three digits: "\101" gives 'A' and "\0" gives a zero byte. Any
        // other escaped character stands for itself, so "\"" gives a quote and "\\" a backslash.
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          for (int n = 0; n < 2 && i + 1 < literal.size() && literal.at(i + 1) >= '0' &&
                          literal.at(i + 1) <= '7';
               ++n) {
            value = value * 8 + (literal.at(++i) - '0');
          }
          out.append(static_cast<char>(value));
        } else {
          out.append(e);
        }
    }
  }
  return out;
}

// The quoted part of a line such as `msgid "text"` or `"more"`.
QByteArray QuotedPart(const QByteArray& line) {
  // Uses the first and last quote of the line, so escaped quotes stay inside the span and are
  // unescaped. A line with fewer than two quotes gives an empty result.
  const qsizetype first = line.indexOf('"');
  const qsizetype last = line.lastIndexOf('"');
  if (first < 0 || last <= first) {
    return {};
  }
  return Unescape(line.mid(first + 1, last - first - 1));
}

// libgettextpo keeps only the flags it knows, so the msgids of entries
// flagged "badformat" are found with a look of our own at the flag lines.
QSet<QString> BadFormatMsgids(const QByteArray& data) {
  QSet<QString> result;
  const QList<QByteArray> lines = data.split('\n');
  // Carries a badformat flag from its "#," line to the next msgid line. A msgid or msgstr line
  // clears it, so the flag cannot spill into a later entry.
  bool flagged = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    if (line.startsWith("#,")) {
      for (const QByteArray& flag : line.mid(2).split(',')) {
        if (flag.trimmed() == "badformat") {
          flagged = true;
        }
      }
    } else if (flagged && line.startsWith("msgid ")) {
      QByteArray msgid = QuotedPart(line);
      // Continuation lines are the following lines that start with a quote. Their pieces are
      // joined so that a wrapped msgid matches the one the library returns.
      while (i + 1 < lines.size() && lines.at(i + 1).trimmed().startsWith('"')) {
        msgid += QuotedPart(lines.at(++i).trimmed());
      }
      result.insert(QString::fromUtf8(msgid));
      flagged = false;
    } else if (line.startsWith("msgstr")) {
      flagged = false;
    }
  }
  return result;
}

}  // namespace

TKuvoPoCatalogue::TKuvoPoCatalogue(const QString& fileName) : m_fileName(fileName) { Load(); }

void TKuvoPoCatalogue::Load() {
  QFile file(m_fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that cannot be opened leaves the catalogue empty with one error, and the library is
    // never called.
    m_errors.append(m_fileName + QStringLiteral(": ") + file.errorString());
    return;
  }
  // The file is read twice: once as bytes here for the badformat scan, and once by the library
  // through its path.
  const QSet<QString> badFormat = BadFormatMsgids(file.readAll());
  file.close();

  // The pointer is cleared again after the read, including after a fatal error, because ReadPoFile
  // returns normally in both cases.
  g_readErrors = &m_errors;
  const QByteArray path = QFile::encodeName(m_fileName);
  po_file_t po = ReadPoFile(path.constData());
  g_readErrors = nullptr;
  if (!po) {
    // A failed read that reported nothing still gets one error, so a failed read never leaves
    // Errors() empty.
    if (m_errors.isEmpty()) {
      m_errors.append(m_fileName + QStringLiteral(": cannot be read"));
    }
    return;
  }

  po_message_iterator_t iterator = po_message_iterator(po, nullptr);
  while (po_message_t message = po_next_message(iterator)) {
    const char* msgid = po_message_msgid(message);
    // Skips obsolete entries and the header, whose msgid is empty.
    if (po_message_is_obsolete(message) || !msgid || !*msgid) {
      continue;
    }
    TEntry entry;
    entry.msgid = QString::fromUtf8(msgid);
    entry.msgstr = QString::fromUtf8(po_message_msgstr(message));
    entry.fuzzy = po_message_is_fuzzy(message) != 0;
    entry.badFormat = badFormat.contains(entry.msgid);
    // po_message_filepos returns null past the last reference, which ends the loop.
    for (int i = 0;; ++i) {
      po_filepos_t position = po_message_filepos(message, i);
      if (!position) {
        break;
      }
      // References are stored lower-cased so that FindByIdentifier can match without regard to
      // case.
      entry.references.append(QString::fromUtf8(po_filepos_file(position)).toLower());
    }
    // The slot the entry is about to take in m_entries, taken before the push so both hashes point
    // at it.
    const qsizetype index = static_cast<qsizetype>(m_entries.size());
    for (const QString& reference : entry.references) {
      // On a duplicate reference or msgid, the earlier entry keeps the slot.
      if (!m_byIdentifier.contains(reference)) {
        m_byIdentifier.insert(reference, index);
      }
    }
    if (!m_byMsgid.contains(entry.msgid)) {
      m_byMsgid.insert(entry.msgid, index);
    }
    m_entries.push_back(std::move(entry));
  }
  po_message_iterator_free(iterator);
  po_file_free(po);
}

const TKuvoPoCatalogue::TEntry* TKuvoPoCatalogue::FindByIdentifier(
    const QString& identifier) const {
  // Lower-cased to match the stored references, so "MainForm.X" finds "mainform.x".
  const auto it = m_byIdentifier.constFind(identifier.toLower());
  return it == m_byIdentifier.constEnd() ? nullptr : &m_entries[static_cast<size_t>(*it)];
}

const TKuvoPoCatalogue::TEntry* TKuvoPoCatalogue::FindByMsgid(const QString& msgid) const {
  const auto it = m_byMsgid.constFind(msgid);
  return it == m_byMsgid.constEnd() ? nullptr : &m_entries[static_cast<size_t>(*it)];
}

std::optional<QString> TKuvoPoCatalogue::Lookup(const QString& identifier,
                                                const QString& msgid) const {
  // The identifier has priority. An unusable entry found by identifier gives nothing, even when a
  // usable entry with the same msgid exists.
  const TEntry* entry = FindByIdentifier(identifier);
  if (!entry) {
    entry = FindByMsgid(msgid);
  }
  if (!entry || !entry->Usable()) {
    return std::nullopt;
  }
  return entry->Translation();
}
