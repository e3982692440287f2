#pragma once

#include <QString>

// The program's own folder inside the system's temporary folder, readable
// only by the user: "<temp>/kuvo-<user id>/" (with a trailing slash).
// Health records (opened attachments, invoice PDFs on their way to the mail
// program) are written only there.
//
// Created on first use with mode 0700. An existing path that is not a
// folder, belongs to another user, or is open to others (a folder planted by
// someone else) is refused with EKuvoError.
QString PrivateTempFolder();

// A safe file name from a stored or typed name: its last path component;
// empty, "." and ".." are refused with EKuvoError ("Invalid file name").
QString SafeFileName(const QString& name);

// Health records never lie open to other users of the machine: the data
// folder is 0700, the database, its journals and every archive 0600.

// Creates the folder (and missing parents) and makes the folder itself
// private (0700). True when an existing folder was open to others and has
// been tightened. Raises EKuvoError when it cannot be created.
bool MakePrivateFolder(const QString& path);

// Makes an existing file private (0600) when it is readable or writable by
// others. True when it was tightened; false when it already was private,
// does not exist or belongs to another user (left alone).
bool MakeFilePrivate(const QString& path);

// Creates an empty file readable only by the user; an existing file is
// left as it is. Raises EKuvoError when it can be neither created nor found.
void CreatePrivateFile(const QString& path);

// While it lives, files the process creates are private (umask 077): for
// libraries that create files with their own modes (the archive writer).
class TPrivateFileMask {
public:
  TPrivateFileMask();
  ~TPrivateFileMask();
  TPrivateFileMask(const TPrivateFileMask&) = delete;
  TPrivateFileMask& operator=(const TPrivateFileMask&) = delete;

private:
  unsigned m_previous;
};
