#pragma once

// The change histories as the user reads them. A stored entry names fields
// by their log names and holds values in their text forms ("status",
// "2" --> "5"); the history windows show each field under the caption its
// page gives it and each value as the pages show it
// ("Tila: 1. huomautus → Maksettu"). The stored entries stay as they are:
// only their display changes.

#include "records/ChangeLog.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

// How a logged value reads.
enum TChangeValueKind {
  cvkText,      // as it is
  cvkFlag,      // "1" Kyllä, "0" Ei
  cvkDate,      // the stored date form in the user's date format
  cvkMoney,     // cents with two decimals
  cvkPercent,   // hundredths of a per cent
  cvkCode,      // a number standing for one of the field's names
  cvkFieldSet,  // a visit's field-set text, as the fields' captions
  cvkRecordId,  // the ID of another record; 0 for none
  cvkPicture,   // Base64 picture data: only whether it was added, removed or changed
};

// How one logged field reads: its caption in the current language, the
// kind of its value and, for codes, the name of each code from 0.
struct TChangeField {
  QString logName;
  QString caption;
  TChangeValueKind kind = cvkText;
  QStringList codeNames;
};

using TChangeFields = std::vector<TChangeField>;

// The fields of the client and the visit, captioned as the client page
// and the visit editor name them. Built on each call, so the captions
// follow the language set up at start.
class TChangeCaptions {
  Q_DECLARE_TR_FUNCTIONS(TChangeCaptions)

public:
  static TChangeFields ClientFields();
  static TChangeFields VisitFields();
};

// The readable lines of one entry, one per changed field in document
// order: "Caption: old → new", an empty value shown as "(tyhjä)", a
// picture as "Caption: (kuva muutettu)" (or added / removed). A field the
// table does not know (an entry from another version) is shown under its
// log name with its values as stored. An entry that cannot be read gives
// the one line saying so with the reason.
QStringList ReadableChangeLines(const TChangeEntry& entry, const TChangeFields& fields);
