#pragma once

#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// Writes a ZIP archive of whole files as Deflate entries (level 6, Info-ZIP's
// default), compressing each file on every core: the file is cut into
// blocks that are compressed side by side, each on its own (referring to
// nothing before it), and joined into one ordinary Deflate stream that any
// unzip reads. Archives and entries past 4 GiB get the ZIP64 records.
//
// With a password every entry is encrypted in the WinZip AES format
// (AES-256, with an authentication code per entry), as 7-Zip, WinZip and
// libzip read it.
//
// Failures raise EKuvoError with the message "rsbackupwritefailed" filled
// with the reason. The archive is complete only after Close(); a writer
// destroyed before that leaves a partial file, which the caller removes.
class TZipWriter {
public:
  // The size of one entry's data and its CRC-32 (of the uncompressed data).
  struct TWritten {
    qint64 size = 0;
    unsigned long crc = 0;
  };
  // Bytes of the current file read so far.
  using TProgress = std::function<void(qint64 done)>;

  TZipWriter(const QString& path, const QString& password);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Uses the ZIP64 records for every entry and the directory, as for
  // archives past 4 GiB (tests of that path on small files).
  void SetAlwaysZip64(bool always) { m_alwaysZip64 = always; }

  TWritten AddFile(const QString& sourcePath, const QString& entryName, std::time_t modified,
                   const TProgress& progress = {});
  // Writes the central directory and puts the file on the disk.
  void Close();

  // After Close: reads the entries back from the disk, block by block side
  // by side (decrypting them, checking the authentication code), and
  // compares what comes out with what went in, the local headers too.
  // Raises EKuvoError ("rsbackupverifyfailed") naming the first difference.
  void VerifyWritten() const;

private:
  // One independently compressed piece of an entry's data.
  struct TBlock {
    quint64 offset = 0;  // within the entry's (encrypted) data
    qint64 compressedSize = 0;
    qint64 size = 0;
    unsigned long crc = 0;
  };
  struct TEntry {
    QByteArray name;
    std::time_t modified = 0;
    unsigned long crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 headerOffset = 0;
    quint64 dataOffset = 0;  // where the compressed (and encrypted) data begins
    bool zip64 = false;      // sizes in the ZIP64 field of both headers
    std::vector<TBlock> blocks;
  };

  void Write(const void* data, size_t size);
  void WriteAt(quint64 offset, const QByteArray& data);
  quint64 Position() const { return m_position; }
  QByteArray LocalHeader(const TEntry& entry, bool zip64) const;
  // The fields the local and the central header share, from the version
  // needed to the length of the extra fields.
  QByteArray EntryFields(const TEntry& entry, bool sizes64, bool zip64, qsizetype extraSize) const;

  QString m_path;
  QByteArray m_password;
  std::FILE* m_file = nullptr;
  quint64 m_position = 0;
  std::vector<TEntry> m_entries;
  bool m_alwaysZip64 = false;
};
