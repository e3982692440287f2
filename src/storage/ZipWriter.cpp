/*
 * Writes a ZIP archive entry by entry, using Deflate and, when a password is given, WinZip AES.
 * AddFile writes a placeholder local header and compresses the file in 1 MiB blocks on worker
 * threads. It writes the blocks in order while checksumming, encrypting and authenticating them,
 * then rewrites the header in place with the final sizes and CRC. Each entry and its block list
 * are kept in m_entries. Close appends the central directory, ZIP64 end records when needed and
 * the end record, then flushes to disk. VerifyWritten reads the file back by path, so it sees only
 * what has been flushed.
 */
#include "storage/ZipWriter.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <QFile>

#include "storage/ZipAes.h"
#include "storage/ZipSupport.h"

#include <openssl/crypto.h>
#include <zlib.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int kDeflateLevel = 6;        // Info-ZIP's default
constexpr qint64 kBlockSize = 1 << 20;  // uncompressed bytes per compression task
constexpr quint32 kMax32 = 0xFFFFFFFFu;
// Entries this large get ZIP64 sizes: their compressed data (which may
// grow a little beyond the input) could pass 4 GiB.
constexpr quint64 kZip64EntrySize = kMax32 - (quint64{64} << 20);

constexpr quint16 kFlagEncrypted = 1u << 0;
constexpr quint16 kFlagUtf8Name = 1u << 11;
constexpr quint16 kMethodDeflate = 8;
constexpr quint16 kMethodAes = 99;
constexpr quint16 kMadeByUnix = (3u << 8) | 63u;
constexpr quint32 kPrivateFileAttributes = 0100600u << 16;

[[noreturn]] void Fail(const QString& detail) {
  throw EKuvoError(Fmt(Msg("rsbackupwritefailed"), {detail}));
}

// Little-endian fields of the ZIP records.
class TRecord {
public:
  // Appends the low byte first, and U32 and U64 build on this: U32(0x12345678) appends 78 56 34
  // 12.
  TRecord& U16(quint32 value) {
    m_bytes.append(static_cast<char>(value & 0xFF));
    m_bytes.append(static_cast<char>((value >> 8) & 0xFF));
    return *this;
  }
  TRecord& U32(quint32 value) { return U16(value & 0xFFFF).U16(value >> 16); }
  TRecord& U64(quint64 value) {
    return U32(static_cast<quint32>(value & kMax32)).U32(static_cast<quint32>(value >> 32));
  }
  TRecord& Bytes(const QByteArray& bytes) {
    m_bytes.append(bytes);
    return *this;
  }
  const QByteArray& Data() const { return m_bytes; }

private:
  QByteArray m_bytes;
};

quint32 Clamp32(quint64 value) {
  // 0xFFFFFFFF is both the cap and the value that sends a reader to the ZIP64 field for the real
  // number.
  return value >= kMax32 ? kMax32 : static_cast<quint32>(value);
}

// The MS-DOS date and time of the records, in local time.
std::pair<quint16, quint16> DosDateTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // The date field keeps the year as 7 bits counted from 1980, so years outside 1980–2107 are
  // clamped.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  // Seconds are stored halved: 14:37:59 packs as 14 << 11 | 37 << 5 | 29.
  const auto time =
      static_cast<quint16>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  const auto date =
      static_cast<quint16>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {date, time};
}

// WinZip's two kinds: AE-1 keeps the checksum of the data, AE-2 leaves it
// out so that a very short file does not give itself away by it (the
// authentication code vouches for the data either way). Like WinZip and
// libzip, AE-2 only for files under 20 bytes.
constexpr quint64 kAe2Below = 20;
int AesKind(quint64 size) {
  return size < kAe2Below ? 2 : 1;
}
bool AesKeepsChecksum(quint64 size) {
  return AesKind(size) == 1;
}

// Data size 7 covers the kind (2), the two letters (2), the strength byte (1) and the real method
// (2). The field therefore has one length for both kinds.
QByteArray AesExtraField(quint64 size) {
  return TRecord()
      .U16(0x9901)
      .U16(7)
      .U16(static_cast<quint32>(AesKind(size)))
      .Bytes(QByteArrayLiteral("AE"))
      .Bytes(QByteArray(1, '\x03'))  // AES-256
      .U16(kMethodDeflate)
      .Data();
}

// Compresses one block of a Deflate stream. A block other than the last
// ends on a byte boundary without ending the stream (a sync flush), so the
// blocks can be joined. Each block stands on its own (it refers to nothing
// before it), which costs a few bytes per megabyte and lets the blocks be
// read back side by side too.
QByteArray DeflateBlock(const QByteArray& input, bool last) {
  z_stream stream{};
  // Negative window bits give raw Deflate data, with no zlib header or trailer, which is the form
  // a ZIP entry stores.
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  QByteArray output;
  // deflateBound covers the compressed data, and the 64 spare bytes add headroom; a buffer that
  // still fills is doubled below.
  output.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(input.size()))) +
                64);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  stream.avail_in = static_cast<uInt>(input.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(output.data()) + stream.total_out;
    stream.avail_out = static_cast<uInt>(output.size() - static_cast<qsizetype>(stream.total_out));
    const int rc = deflate(&stream, flush);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&stream);
      throw std::runtime_error("deflate");
    }
    // A sync flush is complete once deflate leaves output space unused, and the last block must
    // reach Z_STREAM_END. Otherwise the buffer was too small, and output continues after total_out
    // in a doubled buffer.
    if ((last && rc == Z_STREAM_END) || (!last && stream.avail_out > 0)) {
      break;
    }
    output.resize(output.size() * 2);
  }
  output.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return output;
}

}  // namespace

TZipWriter::TZipWriter(const QString& path, const QString& password)
    : m_path(path), m_password(password.toUtf8()) {
  m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!m_file) {
    Fail(PathError(path));
  }
}

TZipWriter::~TZipWriter() {
  if (m_file) {
    std::fclose(m_file);
  }
  // The password bytes are wiped whether or not Close ran; m_file is null here only after Close.
  OPENSSL_cleanse(m_password.data(), static_cast<size_t>(m_password.size()));
}

void TZipWriter::Write(const void* data, size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, m_file) != size) {
    Fail(PathError(m_path));
  }
  m_position += size;
}

void TZipWriter::WriteAt(quint64 offset, const QByteArray& data) {
  if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    Fail(PathError(m_path));
  }
  // After the rewrite the stream goes back to m_position, so later writes append at the end again.
  if (std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), m_file) !=
          static_cast<size_t>(data.size()) ||
      fseeko(m_file, static_cast<off_t>(m_position), SEEK_SET) != 0) {
    Fail(PathError(m_path));
  }
}

QByteArray TZipWriter::EntryFields(const TEntry& entry, bool sizes64, bool zip64,
                                   qsizetype extraSize) const {
  // The version needed, the flags, the method and the CRC depend on encryption. With AES the
  // method is 99, and Deflate is named in the AES extra field instead.
  const bool encrypted = !m_password.isEmpty();
  const auto [date, time] = DosDateTime(entry.modified);
  // The CRC is 0 for an AE-2 entry (under 20 bytes). With sizes64 both sizes are 0xFFFFFFFF, and
  // the real ones go in the ZIP64 field.
  return TRecord()
      .U16(encrypted ? 51
           : zip64   ? 45
                     : 20)
      .U16(kFlagUtf8Name | (encrypted ? kFlagEncrypted : 0))
      .U16(encrypted ? kMethodAes : kMethodDeflate)
      .U16(time)
      .U16(date)
      .U32(encrypted && !AesKeepsChecksum(entry.size) ? 0 : static_cast<quint32>(entry.crc))
      .U32(sizes64 ? kMax32 : static_cast<quint32>(entry.compressedSize))
      .U32(sizes64 ? kMax32 : static_cast<quint32>(entry.size))
      .U16(static_cast<quint32>(entry.name.size()))
      .U16(static_cast<quint32>(extraSize))
      .Data();
}

QByteArray TZipWriter::LocalHeader(const TEntry& entry, bool zip64) const {
  const bool encrypted = !m_password.isEmpty();
  QByteArray extra;
  if (zip64) {
    extra += TRecord().U16(0x0001).U16(16).U64(entry.size).U64(entry.compressedSize).Data();
  }
  if (encrypted) {
    extra += AesExtraField(entry.size);
  }
  // Before the sizes are known the placeholder carries the entry's initial values. Only its length
  // has to match, because WriteAt later overwrites it with the final header.
  return TRecord()
      .U32(0x04034b50)
      .Bytes(EntryFields(entry, zip64, zip64, extra.size()))
      .Bytes(entry.name)
      .Bytes(extra)
      .Data();
}

TZipWriter::TWritten TZipWriter::AddFile(const QString& sourcePath, const QString& entryName,
                                         std::time_t modified, const TProgress& progress) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) {
    Fail(sourcePath + QStringLiteral(": ") + source.errorString());
  }
  TEntry entry;
  entry.name = entryName.toUtf8();
  entry.modified = modified;
  entry.headerOffset = Position();
  // The ZIP64 choice is fixed from the size at open, so the final header has the same length as
  // the placeholder.
  const bool zip64 = m_alwaysZip64 || static_cast<quint64>(source.size()) >= kZip64EntrySize;
  entry.zip64 = zip64;
  const QByteArray placeholder = LocalHeader(entry, zip64);
  Write(placeholder.constData(), static_cast<size_t>(placeholder.size()));
  const quint64 dataStart = Position();

  std::unique_ptr<TAesEntryKeys> keys;
  if (!m_password.isEmpty()) {
    keys = std::make_unique<TAesEntryKeys>(m_password);
    const QByteArray header = keys->Header();
    Write(header.constData(), static_cast<size_t>(header.size()));
  }
  entry.dataOffset = Position();

  // Blocks are compressed side by side, a few ahead of the one being
  // written; each is written, checksummed and encrypted in order.
  struct TPending {
    QByteArray input;
    std::future<QByteArray> output;
  };
  // With 8 hardware threads, 16 blocks of up to 1 MiB are in flight; when the count is unknown
  // (0), 4 are.
  const size_t inFlight = std::max(2u, std::thread::hardware_concurrency()) * 2;
  std::deque<TPending> pending;
  uLong crc = crc32(0L, Z_NULL, 0);
  qint64 done = 0;
  const auto writeFront = [&] {
    TPending& front = pending.front();
    QByteArray compressed = front.output.get();
    TBlock block;
    // The block's offset counts from the start of the encrypted data, after the AES header, which
    // is the position the key stream needs.
    block.offset = Position() - entry.dataOffset;
    block.compressedSize = compressed.size();
    block.size = front.input.size();
    block.crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(front.input.constData()),
                      static_cast<uInt>(front.input.size()));
    // crc32_combine joins the running CRC with this block's, so the entry's CRC is built from the
    // per-block ones in order.
    crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(block.size));
    done += block.size;
    if (keys) {
      // Encrypting before authenticating makes the HMAC cover the encrypted bytes. They reach it
      // in file order because writeFront always takes the front block.
      keys->Apply(compressed.data(), compressed.size(), block.offset);
      keys->Authenticate(compressed.constData(), compressed.size());
    }
    Write(compressed.constData(), static_cast<size_t>(compressed.size()));
    entry.blocks.push_back(block);
    pending.pop_front();
    if (progress) {
      progress(done);
    }
  };
  const auto readBlock = [&source, &sourcePath] {
    QByteArray block = source.read(kBlockSize);
    if (source.error() != QFileDevice::NoError) {
      Fail(sourcePath + QStringLiteral(": ") + source.errorString());
    }
    return block;
  };
  // Exceptions from the compression tasks arrive through future.get in writeFront. Futures still
  // pending wait for their tasks when destroyed, so leaving this block waits for the compressions
  // that are running.
  try {
    QByteArray current = readBlock();
    for (;;) {
      // Reading one block ahead tells whether current is the last. A 2.5 MiB file gives blocks of
      // 1, 1 and 0.5 MiB, with only the third finishing the stream; an empty file gives one empty
      // last block.
      QByteArray next = current.isEmpty() ? QByteArray() : readBlock();
      const bool last = next.isEmpty();
      // std::async copies current, so the task owns its input while the loop moves on.
      pending.push_back({current, std::async(std::launch::async, DeflateBlock, current, last)});
      if (last) {
        break;
      }
      current = std::move(next);
      while (pending.size() >= inFlight) {
        writeFront();
      }
    }
    while (!pending.empty()) {
      writeFront();
    }
  } catch (const std::bad_alloc&) {
    Fail(sourcePath + QStringLiteral(": out of memory"));
  } catch (const EKuvoError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(sourcePath + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
  }
  if (keys) {
    const QByteArray code = keys->AuthenticationCode();
    Write(code.constData(), static_cast<size_t>(code.size()));
  }
  entry.crc = crc;
  entry.size = static_cast<quint64>(done);
  // The compressed size counts everything after the local header: the AES salt and check, the data
  // and the authentication code.
  entry.compressedSize = Position() - dataStart;
  if (!zip64 && (entry.size >= kMax32 || entry.compressedSize >= kMax32)) {
    // The file grew while it was read past what its header can hold.
    Fail(sourcePath + QStringLiteral(": the file changed while it was archived"));
  }
  // This has the same length as the placeholder: the name and the ZIP64 choice are unchanged, and
  // the AES field has one length for both kinds.
  WriteAt(entry.headerOffset, LocalHeader(entry, zip64));
  m_entries.push_back(entry);
  return {done, crc};
}

void TZipWriter::Close() {
  const bool encrypted = !m_password.isEmpty();
  const quint64 directoryStart = Position();
  for (const TEntry& entry : m_entries) {
    // The ZIP64 field holds, in this order, each value whose own field is
    // full; an entry written with ZIP64 sizes keeps them here too.
    const bool sizes64 = entry.zip64 || entry.size >= kMax32 || entry.compressedSize >= kMax32;
    TRecord zip64;
    if (sizes64) {
      zip64.U64(entry.size).U64(entry.compressedSize);
    }
    // A header offset of 4 GiB − 1 or more goes into the ZIP64 field after any sizes, and its own
    // field holds 0xFFFFFFFF.
    if (entry.headerOffset >= kMax32) {
      zip64.U64(entry.headerOffset);
    }
    QByteArray extra;
    if (!zip64.Data().isEmpty()) {
      extra += TRecord().U16(0x0001).U16(static_cast<quint32>(zip64.Data().size())).Data() +
               zip64.Data();
    }
    if (encrypted) {
      extra += AesExtraField(entry.size);
    }
    TRecord record;
    record.U32(0x02014b50)
        .U16(kMadeByUnix)
        .Bytes(EntryFields(entry, sizes64, !zip64.Data().isEmpty(), extra.size()))
        .U16(0)  // comment
        .U16(0)  // disk
        .U16(0)  // internal attributes
        .U32(kPrivateFileAttributes)
        .U32(Clamp32(entry.headerOffset))
        .Bytes(entry.name)
        .Bytes(extra);
    Write(record.Data().constData(), static_cast<size_t>(record.Data().size()));
  }
  const quint64 directorySize = Position() - directoryStart;
  const quint64 count = m_entries.size();
  // 0xFFFF entries or more, or a directory offset or size past 32 bits, need the ZIP64 end record
  // and its locator.
  if (m_alwaysZip64 || directoryStart >= kMax32 || directorySize >= kMax32 || count >= 0xFFFF) {
    const quint64 recordStart = Position();
    // The size field 44 is the record's 56 bytes less the signature and the size field itself, 4 +
    // 8 bytes.
    const QByteArray record = TRecord()
                                  .U32(0x06064b50)
                                  .U64(44)
                                  .U16(kMadeByUnix)
                                  .U16(45)
                                  .U32(0)
                                  .U32(0)
                                  .U64(count)
                                  .U64(count)
                                  .U64(directorySize)
                                  .U64(directoryStart)
                                  .U32(0x07064b50)
                                  .U32(0)
                                  .U64(recordStart)
                                  .U32(1)
                                  .Data();
    Write(record.constData(), static_cast<size_t>(record.size()));
  }
  const QByteArray end = TRecord()
                             .U32(0x06054b50)
                             .U16(0)
                             .U16(0)
                             .U16(std::min<quint64>(count, 0xFFFF))
                             .U16(std::min<quint64>(count, 0xFFFF))
                             .U32(Clamp32(directorySize))
                             .U32(Clamp32(directoryStart))
                             .U16(0)
                             .Data();
  Write(end.constData(), static_cast<size_t>(end.size()));
  // fsync puts the data on disk before the file counts as written. m_file is cleared before
  // failing, so the destructor does not close it a second time.
  const bool flushed = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  if (!flushed || closed != 0) {
    Fail(PathError(m_path));
  }
}

namespace {

// Inflates one block on its own and compares it with what was written.
bool BlockMatches(QByteArray data, qint64 size, unsigned long crc, bool last,
                  const TAesEntryKeys* keys, quint64 offset) {
  // data is a copy, so decrypting it here leaves the caller's bytes alone.
  if (keys) {
    keys->Apply(data.data(), data.size(), offset);
  }
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    return false;
  }
  // One byte more than expected lets an over-long block show up as produced greater than size.
  QByteArray output(size + 1, Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const int rc = inflate(&stream, Z_SYNC_FLUSH);
  // A block other than the last must be used up with Z_OK, since its sync flush ends it; the last
  // block must end the stream.
  const bool complete = last ? rc == Z_STREAM_END : (rc == Z_OK && stream.avail_in == 0);
  const auto produced = static_cast<qint64>(stream.total_out);
  inflateEnd(&stream);
  return complete && produced == size &&
         crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(output.constData()),
               static_cast<uInt>(size)) == crc;
}

}  // namespace

void TZipWriter::VerifyWritten() const {
  // Verification failures use rsbackupverifyfailed, unlike the write failures raised through Fail.
  const auto fail = [](const QString& detail) {
    throw EKuvoError(Fmt(Msg("rsbackupverifyfailed"), {detail}));
  };
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) {
    fail(m_path + QStringLiteral(": ") + file.errorString());
  }
  const auto readAt = [&](quint64 offset, qint64 size) {
    QByteArray data;
    if (file.seek(static_cast<qint64>(offset))) {
      data = file.read(size);
    }
    return data;
  };
  const size_t inFlight = std::max(2u, std::thread::hardware_concurrency()) * 2;
  for (const TEntry& entry : m_entries) {
    const QString name = QString::fromUtf8(entry.name);
    const QByteArray header = LocalHeader(entry, entry.zip64);
    if (readAt(entry.headerOffset, header.size()) != header) {
      fail(name + QStringLiteral(": header differs"));
    }
    std::unique_ptr<TAesEntryKeys> keys;
    if (!m_password.isEmpty()) {
      const QByteArray aes = readAt(entry.dataOffset - kAesHeaderSize, kAesHeaderSize);
      // The keys are rebuilt from the salt stored in the file; a matching password check shows
      // that the salt and the password agree.
      keys = std::make_unique<TAesEntryKeys>(m_password, aes.left(kAesSaltSize));
      if (keys->Header() != aes) {
        fail(name + QStringLiteral(": password check differs"));
      }
    }
    if (!file.seek(static_cast<qint64>(entry.dataOffset))) {
      fail(name + QStringLiteral(": ") + file.errorString());
    }
    // checks is declared after keys, so when fail throws, its futures, which wait for their tasks,
    // are destroyed before the keys those tasks decrypt with.
    std::deque<std::future<bool>> checks;
    const auto checkFront = [&] {
      const bool matches = checks.front().get();
      checks.pop_front();
      if (!matches) {
        fail(name + QStringLiteral(": size or checksum differs"));
      }
    };
    for (size_t i = 0; i < entry.blocks.size(); ++i) {
      const TBlock& block = entry.blocks[i];
      const QByteArray data = file.read(block.compressedSize);
      if (data.size() != block.compressedSize) {
        fail(name + QStringLiteral(": the archive is cut short"));
      }
      if (keys) {
        // The HMAC is fed here on this thread, in file order; the tasks only call the const Apply.
        keys->Authenticate(data.constData(), data.size());
      }
      checks.push_back(std::async(std::launch::async, BlockMatches, data, block.size, block.crc,
                                  i + 1 == entry.blocks.size(), keys.get(), block.offset));
      while (checks.size() >= inFlight) {
        checkFront();
      }
    }
    while (!checks.empty()) {
      checkFront();
    }
    // The authentication code stands right after the last block, where the file position now is.
    if (keys && file.read(kAesAuthSize) != keys->AuthenticationCode()) {
      fail(name + QStringLiteral(": authentication code differs"));
    }
  }
}
