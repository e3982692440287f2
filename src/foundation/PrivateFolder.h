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
