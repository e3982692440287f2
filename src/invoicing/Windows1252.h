#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1252 code page of Finnish spreadsheet and bank files.

// The byte of a character; '?' for a character the code page lacks.
char ToWindows1252(char32_t c);
// The text of Windows-1252 bytes; the five bytes the code page leaves
// unassigned read as the control characters of the same value.
QString FromWindows1252(const QByteArray& bytes);
// Valid UTF-8 (with or without a byte-order mark) as UTF-8, anything else
// as Windows-1252.
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);
